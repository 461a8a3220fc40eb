/*
 * Edits a survey's text table in memory and keeps what depends on it in step: the row numbers in
 * column 0, the variable list indexed by column and the auto-fill marks indexed by row. Row 0
 * holds the headers, so data starts at row 1 and a row or column result of 0 means none.
 * SurveyKeyRule judges keys as they are typed; text already in a cell is normalised later, by
 * ComputeCurrentRow for one row or by PasteIntoSurvey for the sex codes of the whole table, before
 * anything is calculated from it. ComputeCurrentRow and BuildSurveyReport also set the shared
 * ReferenceSelector.
 */
#include "survey/survey_editing.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "common/clock.h"
#include "common/cp1252.h"
#include "common/regional.h"
#include "common/text.h"
#include "engine/indicator_catalog.h"
#include "survey/survey_columns.h"
#include "survey/survey_file.h"
#include "survey/survey_report.h"

using namespace SurveyColumn;

namespace {

SurveyKey Replace(QChar c) { return {SurveyKey::Kind::Replace, QString(c), 0}; }
SurveyKey Refuse(int entry) { return {SurveyKey::Kind::Refuse, QStringLiteral(" "), entry}; }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsDecimalColumn(int column) {
  return column == Months || column == Weight || column == Height ||
         IsMeasurementSurveyColumn(column) || column == WeightFactor;
}

// Only the first character of the regional setting counts; with an empty setting a point is used,
// so callers can insert the result without a check.
QChar DateSeparator() {
  return RegionalDateSeparator.isEmpty() ? QLatin1Char('.') : RegionalDateSeparator.front();
}

// Row 0 is copied too, so the header travels with the cells.
void CopyColumn(TextTable& table, int from, int to) {
  for (int r = 0; r < table.rowCount(); ++r) table.setCell(to, r, table.cell(from, r));
}

// Nothing of a child in the row: at most a survey date.
bool FreeRow(const TextTable& table, int row) {
  // Starting at Cluster leaves out the row number in column 0 as well as the survey date.
  for (int c = Cluster; c < table.columnCount(); ++c)
    if (!table.textView(c, row).isEmpty()) return false;
  return true;
}

void EmptyColumn(TextTable& table, int column) {
  for (int r = 0; r < table.rowCount(); ++r) table.setCell(column, r, TextCell{});
}

}  // namespace

bool TrimmedBeforeKeyCheck(int column) {
  return column == Cluster || column == Sex || column == Oedema || column == Measure;
}

SurveyKey SurveyKeyRule(int column, const QString& typed) {
  // The default SurveyKey is Pass, so a key that types nothing printable goes through untouched.
  if (typed.isEmpty() || !typed.front().isPrint()) return {};
  const QChar c = typed.front();
  const QChar lower = c.toLower();
  switch (column) {
    case Cluster:
      return IsDigit(c) ? SurveyKey{} : Refuse(858);
    case Sex:
      // Capitals are stored in lower case, the only form ComputeCurrentRow accepts without
      // rewriting the cell.
      if (lower == u'm' || lower == u'f') return Replace(lower);
      if (c == u'1') return Replace(QLatin1Char('m'));
      if (c == u'2') return Replace(QLatin1Char('f'));
      return Refuse(859);
    case Oedema:
      if (lower == u'n' || lower == u'y') return Replace(lower);
      return Refuse(826);
    case Measure:
      if (lower == u'l' || lower == u'h') return Replace(lower);
      if (c == u'1') return Replace(QLatin1Char('l'));
      if (c == u'2') return Replace(QLatin1Char('h'));
      return Refuse(827);
    case SurveyDate:
    case BirthDate:
      // Any printable character from "!" up that is no digit becomes the separator, so "/" or "-"
      // gives "." where that is the regional one. A space lies below "!" and passes.
      if (c.unicode() >= '!' && !IsDigit(c)) return Replace(DateSeparator());
      return {};
    default:
      break;
  }
  if (IsDecimalColumn(column)) {
    // Only digits and the two decimal signs get through, so a minus sign is refused in these
    // columns.
    if (IsDigit(c)) return {};
    if (c == u'.' || c == u',') return Replace(RegionalDecimalSeparator);
    return Refuse(825);
  }
  if (column >= WalkAlone && column <= StandAlone) {
    if ((c >= u'0' && c <= u'3') || c == u' ') return {};
    return Refuse(820);
  }
  return {};
}

// The match is exact, including case and blanks: "Male" or " m" comes back unchanged.
QString NormalizedSex(const QString& text) {
  for (const char* male : {"1", "m", "M", "male"})
    if (text == QLatin1String(male)) return QStringLiteral("m");
  for (const char* female : {"2", "0", "f", "F", "female"})
    if (text == QLatin1String(female)) return QStringLiteral("f");
  return text;
}

QString DateWithSeparators(const QString& text) {
  // A text with any non-digit returns here, so a date that already has its separators is not
  // changed by a second call.
  if (text.isEmpty() || !std::all_of(text.begin(), text.end(), IsDigit)) return text;
  // The zero goes in front whatever the date order: 10524 becomes 010524, the first of May under a
  // day-first order, while under a year-first order it completes the year.
  QString digits = text.size() == 5 ? QLatin1Char('0') + text : text;
  if (digits.size() != 6 && digits.size() != 8) return digits;
  const bool yearFirst = RegionalDateOrder == QLatin1String("ymd");
  if (digits.size() == 6) {
    // A two-digit year: this century up to this year, else the last one.
    const int yy = (yearFirst ? digits.left(2) : digits.right(2)).toInt();
    // With 2024 as the current year, 24 gives 2024 and 25 gives 1925.
    const QString century =
        yy <= Today().year() % 100 ? QStringLiteral("20") : QStringLiteral("19");
    digits.insert(yearFirst ? 0 : 4, century);
  }
  const QChar sep = DateSeparator();
  if (yearFirst) {
    // The second position allows for the separator just inserted: 20240501 becomes 2024.0501, then
    // 2024.05.01. The other branch serves day-first and month-first orders alike, as both have the
    // year last.
    digits.insert(4, sep);
    digits.insert(7, sep);
  } else {
    digits.insert(2, sep);
    digits.insert(5, sep);
  }
  return digits;
}

CalcRecordData ComputeCurrentRow(Survey& survey, int row, const SurveyReference& reference) {
  TextTable& t = survey.table;

  const QString sex = t.text(Sex, row);
  if (!sex.isEmpty() && sex != u"m" && sex != u"f") {
    const QString normal = NormalizedSex(sex);
    // An unknown code stays in the cell as typed instead of being cleared.
    if (normal == u"m" || normal == u"f") t.setText(Sex, row, normal);
  }
  const QString surveyDate = DateWithSeparators(t.text(SurveyDate, row));
  if (surveyDate != t.text(SurveyDate, row)) t.setText(SurveyDate, row, surveyDate);
  QString birthDate = t.text(BirthDate, row);
  if (birthDate.size() > 4) {
    birthDate = DateWithSeparators(birthDate);
    if (birthDate != t.text(BirthDate, row)) t.setText(BirthDate, row, birthDate);
  }
  // Then the row as every recompute computes it: the age from the two dates
  // (unknown when one cannot be read), else from "Months".
  ReferenceSelector = reference.selector;
  return CalculateRowRecord(survey, row, reference);
}

int NewSurveyRow(Survey& survey) {
  TextTable& t = survey.table;
  int target = 1;
  while (target < t.rowCount() && !FreeRow(t, target)) ++target;
  // When no row is free, target equals the old row count, and the added row is the one that gets
  // filled.
  t.resize(std::max(t.columnCount(), kStandardCount + 1), t.rowCount() + 1);
  if (target > 1) {
    const int above = target - 1;
    const SurveyOptions& o = survey.options;
    auto next = [&](int column) {
      const QString previous = t.text(column, above);
      if (!previous.isEmpty())
        t.setText(column, target, QString::number(StrToIntOrZero(previous) + 1));
    };
    if (o.auto_id) next(Id);
    if (o.auto_household) next(Household);
    if (o.auto_cluster) t.setText(Cluster, target, t.text(Cluster, above));
    if (o.auto_team) t.setText(Team, target, t.text(Team, above));
    // FreeRow lets a row with a survey date through, so a date already standing there is replaced
    // by the one above.
    if (o.auto_survey_date) t.setText(SurveyDate, target, t.text(SurveyDate, above));
    // What was written is no child until something is typed there.
    std::erase_if(survey.autoFilled, [&](const AutoFilledRow& m) { return m.row == target; });
    if (IsSurveyRow(t, target)) {
      AutoFilledRow mark;
      mark.row = target;
      // The texts are read back after the filling, and slot 0 is the survey date. A later
      // comparison with these texts tells whether the user has changed the row.
      for (int c = SurveyDate; c <= Household; ++c)
        mark.texts[static_cast<size_t>(c - SurveyDate)] = t.text(c, target);
      survey.autoFilled.push_back(std::move(mark));
    }
  }
  NumberSurveyRows(t);
  return target;
}

void InsertSurveyRow(Survey& survey, int row) {
  TextTable& t = survey.table;
  // A row equal to the row count is allowed and adds the new row at the end; the header row cannot
  // be displaced.
  if (row < 1 || row > t.rowCount()) return;
  t.insertRow(row);
  for (AutoFilledRow& mark : survey.autoFilled)
    if (mark.row >= row) ++mark.row;
  NumberSurveyRows(t);
}

void DeleteSurveyRows(Survey& survey, int top, int bottom) {
  TextTable& t = survey.table;
  top = std::max(top, 1);
  bottom = std::min(bottom, t.rowCount() - 1);
  if (bottom < top) return;
  // Each removal moves the next row up to top, so deleting rows 3 to 5 removes row 3 three times.
  for (int k = top; k <= bottom; ++k) t.removeRow(top);
  // Marks of deleted rows must go before the others are shifted. After deleting 3 to 5, a mark at
  // 6 moves to 3 and would be erased if the order were reversed.
  std::erase_if(survey.autoFilled,
                [&](const AutoFilledRow& m) { return m.row >= top && m.row <= bottom; });
  for (AutoFilledRow& mark : survey.autoFilled)
    if (mark.row > bottom) mark.row -= bottom - top + 1;
  NumberSurveyRows(t);
}

// The texts are compared exactly, so "7" does not find "07", and an empty id finds the first row
// without an ID.
int FindIdRow(const TextTable& table, const QString& id) {
  for (int r = 1; r <= table.rowCount() - 3; ++r)
    if (table.textView(Id, r) == id) return r;
  return 0;
}

int LastDataRow(const TextTable& table) {
  int r = 1;
  // The search stops at the first gap, so rows filled in below it are not seen.
  while (r < table.rowCount() &&
         !(table.textView(SurveyDate, r).isEmpty() && table.textView(Cluster, r).isEmpty()))
    ++r;
  return std::max(r - 1, 1);
}

// This is a row number and not a tally: with a sex in rows 1, 2 and 5 the result is 5.
int RecordCount(const TextTable& table) {
  for (int r = table.rowCount() - 2; r >= 1; --r)
    if (!table.textView(Sex, r).isEmpty()) return r;
  return 0;
}

void EnsureRowsAfterDates(TextTable& table) {
  int count = 0;
  while (count + 1 < table.rowCount() && !table.textView(SurveyDate, count + 1).isEmpty()) ++count;
  // The row count includes the header. With 31 rows of which 15 are dated, 15 follow, so the table
  // grows to 36 and rows 16 to 35 are free.
  if (table.rowCount() - 1 - count < 21) {
    table.resize(table.columnCount(), std::max(table.rowCount(), count + 21));
    NumberSurveyRows(table);
  }
}

// Upper case comes before the cut because it can lengthen a text ("ß" becomes "SS").
QString VariableName(const QString& typed) { return typed.toUpper().left(8); }

int AddSurveyVariable(Survey& survey, int column, const QString& name) {
  TextTable& t = survey.table;
  if (column < kFirstUserColumn || name.isEmpty() || column > kMaxSurveyColumns) return 0;
  if (t.text(column, 0).isEmpty()) column = LastHeaderColumn(t) + 1;
  // Checked again because the column may just have been replaced by the one after the last header.
  if (column < kFirstUserColumn || column > kMaxSurveyColumns) return 0;
  int end = column;
  while (end < t.columnCount() && !t.text(end, 0).isEmpty()) ++end;
  if (end > kMaxSurveyColumns) return 0;  // every column named: no room to move them
  t.resize(std::max(t.columnCount() + 1, end + 1), t.rowCount());
  // Copying runs from right to left so that no column is overwritten before it has been copied.
  // With 20 and 21 named and 20 current, 21 goes to 22, then 20 to 21.
  for (int c = end; c > column; --c) CopyColumn(t, c - 1, c);
  EmptyColumn(t, column);
  t.setText(column, 0, name);

  VariableList& v = survey.variables;
  // The variable list must have its full kVariableListSize entries here; its last entry drops off.
  for (int e = kVariableListSize - 1; e > column; --e) v[e] = v[e - 1];
  // The slot still holds the entry that moved right; without the reset the new variable would
  // inherit its label and limits.
  v[column] = VariableEntry{};
  v[column].name = name;
  v[column].type = QStringLiteral("numeric");
  return column;
}

int NameSurveyColumn(Survey& survey, int column, const QString& name) {
  TextTable& t = survey.table;
  if (column < kFirstUserColumn || name.isEmpty() || column >= t.columnCount()) return 0;
  const int target = std::max(LastHeaderColumn(t) + 1, kFirstUserColumn);
  // A target to the right of the column means that named columns reach it or lie beyond it, so
  // nothing is moved.
  if (target > kMaxSurveyColumns || target > column) return 0;
  if (target != column) {
    CopyColumn(t, column, target);
    EmptyColumn(t, column);
  }
  // Written after the copy, which brings row 0 along and would overwrite the name.
  t.setText(target, 0, name);
  VariableEntry& entry = survey.variables[static_cast<size_t>(target)];
  entry = VariableEntry{};
  entry.name = name;
  entry.type = QStringLiteral("numeric");
  return target;
}

bool DeleteSurveyVariable(Survey& survey, int column) {
  TextTable& t = survey.table;
  if (column < kFirstUserColumn || column >= t.columnCount()) return false;
  for (int c = column; c + 1 < t.columnCount(); ++c) CopyColumn(t, c + 1, c);
  EmptyColumn(t, t.columnCount() - 1);
  VariableList& v = survey.variables;
  if (column < kVariableListSize) {
    v.erase(v.begin() + column);
    // The blank entry keeps the list at its length, which AddSurveyVariable relies on when it
    // indexes up to the end.
    v.push_back(VariableEntry{});
  }
  return true;
}

int LastSortedRow(const Survey& survey) {
  for (int r = survey.table.rowCount() - 1; r >= 1; --r)
    if (IsSurveyRecord(survey, r)) return r;
  return 0;
}

void SortSurveyRows(Survey& survey, int column) {
  TextTable& t = survey.table;
  const int n = LastSortedRow(survey);
  if (n < 2 || column < 1 || column >= t.columnCount()) return;

  // A row holding only what New row wrote takes no part: it keeps its place
  // and the records are ordered into the rows around it.
  std::vector<int> places;
  places.reserve(static_cast<size_t>(n));
  for (int r = 1; r <= n; ++r)
    if (!IsUntouchedAutoFill(survey, r)) places.push_back(r);

  // One non-empty cell that is no number switches the whole column to text order, where "10" comes
  // before "9".
  bool numeric = true;
  for (size_t i = 0; i < places.size() && numeric; ++i) {
    const QStringView text = t.textView(column, places[i]);
    if (!text.isEmpty() && ParseReal(text) == MISSING_VALUE) numeric = false;
  }
  std::vector<int> order = places;
  if (numeric) {
    // Keys are indexed by table row, not by position in places, hence n + 1 slots. Each cell is
    // parsed once here and not at every comparison.
    std::vector<double> keys(static_cast<size_t>(n + 1));
    for (int r : places) keys[static_cast<size_t>(r)] = ParseReal(t.textView(column, r));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
  } else {
    std::vector<QString> keys(static_cast<size_t>(n + 1));
    for (int r : places) keys[static_cast<size_t>(r)] = t.text(column, r).toLower();
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
  }
  // Rows are overwritten while they are being placed, so the sources are read from a copy. With
  // places 1, 2, 4 and order 4, 1, 2, old row 4 goes to 1, 1 to 2 and 2 to 4, while row 3 stays.
  const TextTable before = t;
  for (size_t i = 0; i < places.size(); ++i) {
    const int from = order[i];
    const int to = places[i];
    if (from == to) continue;
    // Column 0 is left out, so the row numbers stay in sequence without renumbering.
    for (int c = 1; c < t.columnCount(); ++c) t.setCell(c, to, before.cell(c, from));
  }
}

std::vector<QStringList> ParseTabText(const QString& text) {
  QString normal = text;
  // CR LF must be replaced first, or the next step would turn each pair into two line ends.
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = normal.split(QLatin1Char('\n'));
  // Only one empty line is dropped, so blank lines before the final line end still become rows; an
  // empty text gives no rows at all.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  std::vector<QStringList> cells;
  cells.reserve(static_cast<size_t>(lines.size()));
  for (const QString& line : lines) cells.push_back(line.split(QLatin1Char('\t')));
  return cells;
}

void PasteIntoSurvey(Survey& survey, int column, int row, const std::vector<QStringList>& cells,
                     const SurveyReference& reference) {
  TextTable& t = survey.table;
  column = std::max(column, 1);
  row = std::max(row, 1);
  int width = 0;
  for (const QStringList& line : cells) width = std::max(width, static_cast<int>(line.size()));
  // A column beyond the last that can be named could never be saved.
  const int lastColumn = std::min(column + width - 1, kMaxSurveyColumns);
  t.resize(std::max(t.columnCount(), lastColumn + 1),
           std::max(t.rowCount(), row + static_cast<int>(cells.size())));
  // Lines may differ in length: a short one leaves the cells to its right as they were, while an
  // empty field clears its cell.
  for (size_t i = 0; i < cells.size(); ++i)
    for (int j = 0; j < cells[i].size() && column + j <= lastColumn; ++j)
      t.setText(column + j, row + static_cast<int>(i), cells[i][j]);

  const int columns = t.columnCount() > 244 ? kVariableListSize : t.columnCount() + 10;
  t.resize(std::max(columns, t.columnCount()), t.rowCount() + 20);
  NumberSurveyRows(t);
  // Every row is gone through, not just the pasted ones, and before RecalculateAll, so that the
  // calculation meets the normalised codes.
  for (int r = 1; r < t.rowCount(); ++r) {
    const QString sex = t.text(Sex, r);
    if (sex.isEmpty()) continue;
    const QString normal = NormalizedSex(sex);
    if (normal != sex) t.setText(Sex, r, normal);
  }
  RecalculateAll(survey, reference);
  // Pasted into, an auto-filled row is the user's.
  std::erase_if(survey.autoFilled, [&](const AutoFilledRow& m) {
    return m.row >= row && m.row < row + static_cast<int>(cells.size());
  });
}

QString SpreadsheetExport(const Survey& survey, const QString& referenceLine) {
  // MarkRepeatedHeaders renames headers and variables, so it works on a copy and the open survey
  // keeps its names.
  Survey copy = survey;
  MarkRepeatedHeaders(copy);
  // Encoding and decoding again gives the text as the file would hold it, limited to Windows-1252
  // characters. Line breaks inside cells have become blanks there, so the split below yields whole
  // table lines.
  const QString file = FromCp1252(EncodeSurveyFile(copy));
  const QStringList lines = file.split(QLatin1String("\r\n"));
  QString text;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    // The options block ends the table; a cell may hold the marker's "¥".
    if (IsSurveyMarkerLine(lines[i])) break;
    text += lines[i];
    text += QLatin1Char('\n');
  }
  text += referenceLine;
  text += QLatin1Char('\n');
  return text;
}

QString BuildSurveyReport(const Survey& survey, char selector, bool database, bool flagZeroOnly,
                          const std::function<void(const QString&)>& progress) {
  SurveyReportInput input;
  input.ageGroups = AgeGroupsFromBounds(survey.options.age_group_bounds);
  input.statistics.reference = selector;
  input.statistics.flagZeroOnly = !database && flagZeroOnly;
  input.statistics.exclusion = survey.options.flagExclusion;
  input.design = ReportDesign(survey.options.intervals);
  for (const Indicator k : {Indicator::Whz, Indicator::Haz, Indicator::Waz, Indicator::Baz}) {
    // The variable list is indexed by table column, so it must reach the columns of these four
    // indicators.
    const VariableEntry& e = survey.variables[static_cast<size_t>(Info(k).survey_column)];
    input.statistics.limits[k] = {ParseReal(e.min), ParseReal(e.max)};
  }
  input.progress = progress;
  // The selector goes both into the input and into the shared variable; a change to one must be
  // made to the other.
  ReferenceSelector = selector;
  return database ? BuildDatabaseReport(survey, input) : BuildStandardReport(survey, input);
}
