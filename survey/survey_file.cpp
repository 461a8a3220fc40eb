#include "survey/survey_file.h"

#include <QFile>
#include <QStringView>
#include <algorithm>
#include <climits>

#include "common/cp1252.h"
#include "common/file_replacement.h"
#include "common/files.h"
#include "common/regional.h"
#include "common/survey_texts.h"
#include "common/text.h"
#include "common/text_form.h"
#include "engine/indicator_catalog.h"
#include "survey/row_tasks.h"
#include "survey/survey_columns.h"

using namespace SurveyColumn;

namespace {

constexpr char16_t kMarker = 0xA5;

// The file's lines without their line ends (CR LF or LF).
std::vector<QStringView> SplitLines(const QString& text) {
  std::vector<QStringView> lines;
  const QStringView all(text);
  qsizetype start = 0;
  while (start < all.size()) {
    qsizetype end = all.indexOf(QLatin1Char('\n'), start);
    const bool last = end < 0;
    if (last) end = all.size();
    QStringView line = all.sliced(start, end - start);
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The lines of a file as bytes (without their line ends), decoded one by
// one when they are needed: the lines of a large table are decoded on the
// row threads.
//
// Lines end in CR LF or LF; a file without any LF ends its lines in CR
// alone. A file whose bytes are UTF-8 (another program re-saved it so, its
// block marker now the two bytes C2 A5) is read as UTF-8; the program's own
// files never are, as their marker byte alone is not UTF-8. A byte-order
// mark at the start is skipped.
class ByteLines {
 public:
  explicit ByteLines(const QByteArray& bytes) {
    const TextForm form = DetectTextForm(bytes);
    utf8_ = form.utf8;
    marker_ = utf8_ ? QByteArrayView("\xC2\xA5") : QByteArrayView("\xA5");
    const char* data = form.text.data();
    const qsizetype size = form.text.size();
    const char lineEnd = form.lineEnd;
    qsizetype start = 0;
    while (start < size) {
      const void* found = std::memchr(data + start, lineEnd, static_cast<size_t>(size - start));
      qsizetype end = found ? static_cast<const char*>(found) - data : size;
      qsizetype stop = end;
      if (lineEnd == '\n' && stop > start && data[stop - 1] == '\r') --stop;
      lines_.emplace_back(data + start, stop - start);
      start = end + 1;
    }
  }
  bool utf8() const { return utf8_; }
  int size() const { return static_cast<int>(lines_.size()); }
  bool isEmpty(int i) const { return lines_[static_cast<size_t>(i)].isEmpty(); }
  // A line that begins a block: the marker first, and no field after the
  // first but empty ones (a spreadsheet that re-saves the file pads its
  // lines with TABs). Every table line the program writes has a value
  // after its first field, so a cell beginning with the marker's character
  // is never taken for one.
  bool isMarkerLine(int i) const {
    QByteArrayView line = lines_[static_cast<size_t>(i)];
    if (!line.startsWith(marker_)) return false;
    while (line.endsWith('\t')) line.chop(1);
    return !line.contains('\t');
  }
  // The marker line of the block `name`.
  bool isBlock(int i, const char* name) const {
    return isMarkerLine(i) &&
           lines_[static_cast<size_t>(i)].sliced(marker_.size()).startsWith(QByteArrayView(name));
  }
  QString text(int i) const {
    const QByteArrayView line = lines_[static_cast<size_t>(i)];
    if (utf8_) return QString::fromUtf8(line);
    return FromCp1252(std::span<const char>(line.data(), static_cast<size_t>(line.size())));
  }

 private:
  std::vector<QByteArrayView> lines_;
  QByteArrayView marker_;
  bool utf8_ = false;
};

// Fields of a line split at TABs; the TAB after the last field is optional.
void SplitFieldsInto(QStringView line, std::vector<QStringView>& fields) {
  fields.clear();
  if (line.endsWith(QLatin1Char('\t'))) line.chop(1);
  qsizetype start = 0;
  const qsizetype n = line.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (line[i] != QLatin1Char('\t')) continue;
    fields.push_back(line.sliced(start, i - start));
    start = i + 1;
  }
  fields.push_back(line.sliced(start));
}

std::vector<QStringView> SplitFields(QStringView line) {
  std::vector<QStringView> fields;
  SplitFieldsInto(line, fields);
  return fields;
}

// Numbers take the regional decimal separator; any other text (a date, a
// name) stays as it is.
QString RegionalNumber(QStringView text) {
  const QChar foreign =
      RegionalDecimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
  if (!text.contains(foreign) || ParseReal(text) == MISSING_VALUE) return text.toString();
  return ToRegionalDecimal(text);
}

QString NormalisedSex(QStringView value) {
  // Blanks around the code would hide it from the row computation.
  while (!value.isEmpty() && value.front().unicode() <= ' ') value = value.sliced(1);
  while (!value.isEmpty() && value.back().unicode() <= ' ') value.chop(1);
  QString sex = value.toString().toLower();
  if (sex == QLatin1String("f") || sex == QLatin1String("m")) return sex;
  if (sex == QLatin1String("0") || sex == QLatin1String("2")) return QStringLiteral("f");
  if (sex == QLatin1String("1")) return QStringLiteral("m");
  return sex;
}

QString CellValue(int column, QStringView value) {
  if (column == Sex) return NormalisedSex(value);
  if (column == SurveyDate || column == BirthDate) return ConvertDateOrder(value);
  if (column >= Months) return RegionalNumber(value);
  return value.toString();
}

// A date already in the regional layout: digits and the regional
// separator only, the separator in it (ConvertDateOrder keeps it as it is
// when the file's date order is the regional one).
bool IsRegionalDateText(QStringView value) {
  if (FileDateOrder != RegionalDateOrder || RegionalDateSeparator.size() != 1) return false;
  const QChar separator = RegionalDateSeparator.front();
  bool digit = false, separated = false;
  for (const QChar c : value) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      digit = true;
    else if (c == separator)
      separated = true;
    else
      return false;
  }
  return digit && separated;
}

// CellValue without a copy where the text stays as it stands; a converted
// text is kept in `scratch`.
QStringView CellView(int column, QStringView value, QString& scratch) {
  const bool plain =
      column == Sex ? value == QLatin1String("m") || value == QLatin1String("f")
      : column == SurveyDate || column == BirthDate
          ? IsRegionalDateText(value)
          : column < Months ||
                !value.contains(RegionalDecimalSeparator == QLatin1Char(',') ? QLatin1Char('.')
                                                                             : QLatin1Char(','));
  if (plain) return value;
  scratch = CellValue(column, value);
  return scratch;
}

bool IsInteger(QStringView text) {
  text = text.trimmed();
  if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) text = text.sliced(1);
  if (text.isEmpty()) return false;
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
}

QString Quoted(QStringView text) { return QLatin1Char('"') + text.toString() + QLatin1Char('"'); }

// A problem of the line with the index `lineIndex`.
void Add(std::vector<SurveyProblem>& problems, int lineIndex, const QString& text) {
  problems.push_back({lineIndex + 1, text});
}

void SortProblems(std::vector<SurveyProblem>& problems) {
  std::stable_sort(problems.begin(), problems.end(),
                   [](const SurveyProblem& a, const SurveyProblem& b) { return a.line < b.line; });
}

}  // namespace

bool IsHandheldExportName(const QString& path) {
  return path.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive) ||
         path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
}

SurveyReadResult ParseSurveyFile(const QByteArray& bytes, Survey& survey) {
  SurveyReadResult result;
  const ByteLines lines(bytes);
  const int n = lines.size();
  std::vector<char> used(static_cast<size_t>(n), 0);

  // Date order, then the header line: the first that names a weight, a
  // height or the sex.
  int i = 0;
  FileDateOrder = QStringLiteral("dmy");
  if (n > 0) {
    const QString first = lines.text(0);
    for (const char* order : {"dmy", "ymd", "mdy"}) {
      if (first.startsWith(QLatin1String(order))) {
        FileDateOrder = first.first(3);
        used[0] = 1;
        i = 1;
        break;
      }
    }
  }
  auto namesAMeasurement = [&](int line) {
    const QString text = lines.text(line);
    return text.contains(QLatin1String("WEIGHT"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("HEIGHT"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("SEX"), Qt::CaseInsensitive);
  };
  while (i < n && !namesAMeasurement(i)) ++i;
  if (i >= n) {
    result.error = QStringLiteral("no header line: no line names a weight, a height or the sex");
    return result;
  }
  const int headerLine = i;
  used[headerLine] = 1;

  // Standard names go to their own column wherever they stand; every other
  // field takes the next column from the first user column on.
  const QString headerText = lines.text(headerLine);
  const std::vector<QStringView> headers = SplitFields(headerText);
  std::vector<int> fieldColumn(headers.size());
  std::array<bool, kStandardCount + 1> taken{};
  int nextUser = kFirstUserColumn;
  int lastColumn = kStandardCount;
  bool tooWide = false;
  for (size_t f = 0; f < headers.size(); ++f) {
    int column = 0;
    for (int p = 1; p <= kStandardCount && column == 0; ++p) {
      if (!taken[p] && headers[f].compare(QLatin1String(Header(p)), Qt::CaseInsensitive) == 0) {
        taken[p] = true;
        column = p;
      }
    }
    if (column == 0) column = nextUser++;
    fieldColumn[f] = column;
    lastColumn = std::max(lastColumn, column);
    if (column > kMaxSurveyColumns && !headers[f].isEmpty()) tooWide = true;
  }
  if (tooWide) {
    result.error =
        QStringLiteral("the header line has %1 fields; a survey holds at most %2 columns")
            .arg(headers.size())
            .arg(kMaxSurveyColumns);
    return result;
  }

  // The table block ends at an empty line or a marker line.
  int end = headerLine + 1;
  while (end < n && !lines.isEmpty(end) && !lines.isMarkerLine(end)) ++end;
  const int rows = end - headerLine - 1;

  TextTable& table = survey.table;
  table = TextTable(lastColumn + 10, kNewSurveyRows + rows);
  for (size_t f = 0; f < headers.size(); ++f) {
    const int column = fieldColumn[f];
    table.setText(
        column, 0,
        column <= kStandardCount ? QString::fromLatin1(Header(column)) : headers[f].toString());
  }

  // Lines are independent: they fill their own rows of the sized table.
  std::vector<int> fieldCounts(static_cast<size_t>(std::max(rows, 0)), 0);
  survey_detail::ForEachRow(headerLine + 1, end, [&](int line) {
    const int row = line - headerLine;
    const QString text = lines.text(line);
    // Kept between the lines a thread reads.
    thread_local std::vector<QStringView> fields, cells;
    thread_local std::vector<QString> converted;
    SplitFieldsInto(text, fields);
    const size_t count = std::min(fields.size(), headers.size());
    // The row's cells in column order, set at once.
    cells.assign(static_cast<size_t>(table.columnCount()), QStringView());
    if (converted.size() < count) converted.resize(count);
    for (size_t f = 0; f < count; ++f) {
      if (fields[f].isEmpty()) continue;
      const int column = fieldColumn[f];
      cells[static_cast<size_t>(column)] = CellView(column, fields[f], converted[f]);
    }
    // The row number too, so that numbering the rows moves no row's texts.
    char16_t number[12];
    cells[0] = QStringView(number, DigitsInto(row, number));
    // The row computation writes months, z-scores and the flag next.
    table.setRowTexts(row, cells.data(), static_cast<int>(cells.size()), 48);
    for (size_t f = headers.size(); f < fields.size(); ++f) {
      if (!fields[f].isEmpty()) {
        fieldCounts[static_cast<size_t>(row - 1)] = static_cast<int>(fields.size());
        break;
      }
    }
  });
  for (int line = headerLine + 1; line < end; ++line) {
    used[line] = 1;
    const int fields = fieldCounts[static_cast<size_t>(line - headerLine - 1)];
    if (fields > 0)
      Add(result.problems, line,
          QStringLiteral("%1 fields but the header has %2; the values after field %2 are not read")
              .arg(fields)
              .arg(headers.size()));
  }

  // Options: five switches, then the lower bounds of the six age groups and
  // the upper bound of the last.
  for (int o = 0; o < n; ++o) {
    if (!lines.isBlock(o, "Options")) continue;
    used[o] = 1;
    SurveyOptions& opt = survey.options;
    bool* flags[] = {&opt.auto_id, &opt.auto_household, &opt.auto_cluster, &opt.auto_team,
                     &opt.auto_survey_date};
    static constexpr int kBoundIndex[] = {0, 2, 4, 6, 8, 10, 11};
    int line = o + 1;
    for (bool* flag : flags) {
      if (line >= n) break;
      used[line] = 1;
      const QString value = lines.text(line);
      *flag = value.contains(QLatin1String("yes"));
      if (!*flag && !value.contains(QLatin1String("no")))
        Add(result.problems, line,
            QStringLiteral("option %1 is neither \"yes\" nor \"no\"; read as \"no\"")
                .arg(Quoted(value)));
      ++line;
    }
    for (int b : kBoundIndex) {
      if (line >= n) break;
      used[line] = 1;
      const QString text = lines.text(line);
      QStringView value = text;
      const qsizetype tab = value.indexOf(QLatin1Char('\t'));
      if (tab >= 0) value = value.first(tab);
      opt.age_group_bounds[b] = StrToIntOrZero(value);
      if (!IsInteger(value))
        Add(result.problems, line,
            QStringLiteral("age-group bound %1 is not a whole number; read as 0")
                .arg(Quoted(value)));
      ++line;
    }
    if (line - o - 1 < 12)
      Add(result.problems, o,
          QStringLiteral("the options end after %1 of 12 lines").arg(line - o - 1));
    // A group ends below the next one's start; the file's lowest possible
    // start has no number below it.
    for (int k = 1; k < 11; k += 2)
      opt.age_group_bounds[k] = std::max(opt.age_group_bounds[k + 1], INT_MIN + 1) - 1;
    break;
  }

  // Variables: one line per column description, up to the first empty line.
  for (int v = 0; v < n; ++v) {
    if (!lines.isBlock(v, "Variables")) continue;
    used[v] = 1;
    survey.variables.resize(kVariableListSize);
    size_t entry = 1;
    for (int line = v + 1; line < n && !lines.isEmpty(line); ++line, ++entry) {
      used[line] = 1;
      if (entry >= kVariableListSize) {
        Add(result.problems, line,
            QStringLiteral("more than %1 variables; this one is not read")
                .arg(kVariableListSize - 1));
        continue;
      }
      const QString text = lines.text(line);
      const std::vector<QStringView> f = SplitFields(text);
      VariableEntry& e = survey.variables[entry];
      QString* fields[] = {&e.name, &e.type, &e.label, &e.note, &e.min, &e.max};
      for (size_t k = 0; k < 6; ++k) *fields[k] = k < f.size() ? f[k].toString() : QString();
    }
    break;
  }

  // Whatever no block took is said, not silently dropped.
  for (int line = 0; line < n; ++line) {
    if (used[line] || lines.isEmpty(line)) continue;
    if (line < headerLine) {
      Add(result.problems, line, QStringLiteral("before the header line; not read"));
    } else if (!lines.isMarkerLine(line)) {
      Add(result.problems, line,
          QStringLiteral("after the empty line that ends the table; not read"));
    } else {
      Add(result.problems, line, QStringLiteral("not a block this program knows; not read"));
    }
  }
  SortProblems(result.problems);
  result.utf8 = lines.utf8();
  result.ok = true;
  return result;
}

SurveyReadResult ParseHandheldExport(const QByteArray& bytes, Survey& survey) {
  SurveyReadResult result;
  const QString text = FromCp1252(bytes);
  const std::vector<QStringView> lines = SplitLines(text);
  const int n = static_cast<int>(lines.size());
  FileDateOrder = QStringLiteral("ymd");

  int i = 0;
  while (i < n && lines[i].trimmed() != QLatin1String("<SurveyTable>")) ++i;
  if (i >= n) {
    result.error = QStringLiteral("not a survey export: it has no <SurveyTable> line");
    return result;
  }
  ++i;

  // Element names of the export and the columns they go to.
  static const struct {
    const char* element;
    int column;
  } kElements[] = {{"ChildID", Id},          {"Sex", Sex},       {"VisitDate", SurveyDate},
                   {"BirthDate", BirthDate}, {"Weight", Weight}, {"Recumbent", Measure},
                   {"Height", Height}};
  const int lastHeader = LastHeaderColumn(survey.table);

  struct Element {
    int column;
    QString value;
  };
  std::vector<std::vector<Element>> records(1);
  int recordStart = i;
  for (; i < n; ++i) {
    const QStringView line = lines[i];
    if (line.contains(QLatin1String("</SurveyData>"))) break;
    const QStringView trimmed = line.trimmed();
    if (trimmed == QLatin1String("</SurveyTable>")) {
      if (!records.back().empty()) records.emplace_back();
      recordStart = i + 1;
      continue;
    }
    if (trimmed.isEmpty() || trimmed == QLatin1String("<SurveyTable>")) continue;

    QStringView element = line;
    while (!element.isEmpty() && element.front() == QLatin1Char(' ')) element = element.sliced(1);
    const qsizetype close = element.indexOf(QLatin1Char('>'));
    const qsizetype valueEnd = close < 0 ? -1 : element.indexOf(QLatin1String("</"), close + 1);
    if (!element.startsWith(QLatin1Char('<')) || close < 0 || valueEnd < 0) {
      Add(result.problems, i, QStringLiteral("not an element <name>value</name>; not read"));
      continue;
    }
    const QStringView name = element.sliced(1, close - 1);
    const QStringView value = element.sliced(close + 1, valueEnd - close - 1);

    int column = 0;
    QString cell;
    for (const auto& e : kElements) {
      if (name == QLatin1String(e.element)) column = e.column;
    }
    for (const MeasurementInfo& m : kMeasurementCatalog)
      if (name == QLatin1String(m.survey_element)) column = m.survey_column;
    if (column == Sex) {
      cell = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("m")
                                                                            : QStringLiteral("f");
    } else if (column == Measure) {
      cell = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("l")
                                                                            : QStringLiteral("h");
    } else if (column == SurveyDate || column == BirthDate) {
      cell = ConvertDateOrder(value.first(std::min<qsizetype>(value.size(), 10)));
    } else {
      cell = value.toString();
    }
    // A TAB would split the value into two fields of the survey file.
    cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (column == 0) {
      for (int c = 1; c <= lastHeader && column == 0; ++c)
        if (survey.table.text(c, 0) == name) column = c;
    }
    if (column == 0) {
      Add(result.problems, i,
          QStringLiteral("element <%1> has no column in the survey; not read").arg(name));
      continue;
    }
    records.back().push_back({column, cell});
  }
  if (!records.back().empty()) {
    Add(result.problems, recordStart - 1,
        QStringLiteral("the record after this line is not closed by </SurveyTable>; read as it "
                       "stands"));
  } else {
    records.pop_back();
  }

  // The export's children only: none of the defaults a new survey's first
  // row gets.
  TextTable& table = survey.table;
  const int rows = static_cast<int>(records.size());
  TextTable fresh(std::max(table.columnCount(), kNewSurveyColumns), kNewSurveyRows + rows);
  for (int c = 0; c < table.columnCount(); ++c) fresh.setText(c, 0, table.text(c, 0));
  for (int r = 0; r < rows; ++r)
    for (const Element& e : records[static_cast<size_t>(r)])
      fresh.setText(e.column, r + 1, e.value);
  table = std::move(fresh);
  SortProblems(result.problems);
  result.ok = true;
  return result;
}

SurveyReadResult ReadSurvey(const QString& path, Survey& survey, const SurveyReference& reference,
                            const std::function<void(int row)>& progress) {
  SurveyReadResult result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
    return result;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    result.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return result;
  }
  file.close();

  Survey work = survey;
  result =
      IsHandheldExportName(path) ? ParseHandheldExport(bytes, work) : ParseSurveyFile(bytes, work);
  if (!result.ok) return result;
  ApplyColumnDefinition(work);
  // Numbered first: the numbers go in front of each row's texts, which the
  // computation then squeezes to their size.
  NumberSurveyRows(work.table);
  SwitchReference(work, reference, progress);
  // Counted after the computation: a row whose two dates give its age in
  // months is kept.
  result.rowsWithoutEntryColumn = CountRowsWithoutEntryColumn(work.table);
  survey = std::move(work);
  return result;
}

QString RowsWithoutEntryColumnText(int rows) {
  return (rows == 1
              ? QStringLiteral("1 row holds no entry column and cannot be saved")
              : QStringLiteral("%1 rows hold no entry column and cannot be saved").arg(rows)) +
         QStringLiteral(
             " (a row is saved when it has a value under \"Cluster\", \"Team\", \"ID\", "
             "\"Household\", \"Sex\", \"Months\", \"Weight (kg)\", \"Oedema\", \"Measure\" "
             "or \"Height (cm)\"; a file's headers must be spelt so to fill these columns).");
}

QStringList SurveyReadNotes(const SurveyReadResult& result) {
  QStringList notes;
  if (result.utf8)
    notes << QStringLiteral(
        "This file is UTF-8 text, as another program saved it, and was read as such. Saving "
        "writes it in this program's own form (Windows-1252).");
  if (result.rowsWithoutEntryColumn > 0)
    notes << RowsWithoutEntryColumnText(result.rowsWithoutEntryColumn);
  return notes;
}

bool IsSurveyMarkerLine(QStringView line) {
  if (!line.startsWith(QChar(kMarker))) return false;
  while (line.endsWith(QLatin1Char('\t'))) line.chop(1);
  return !line.contains(QLatin1Char('\t'));
}

void MarkRepeatedHeaders(Survey& survey) {
  TextTable& table = survey.table;
  for (int c = 2; c <= table.columnCount() - 2; ++c) {
    QString header = table.text(c, 0);
    if (header.isEmpty()) continue;
    const QString original = header;
    for (bool repeated = true; repeated;) {
      repeated = false;
      for (int left = 1; left < c && !repeated; ++left)
        repeated = table.text(left, 0).compare(header, Qt::CaseInsensitive) == 0;
      if (repeated) header.prepend(QLatin1Char('_'));
    }
    if (header == original) continue;
    table.setText(c, 0, header);
    if (static_cast<size_t>(c) < survey.variables.size() &&
        survey.variables[static_cast<size_t>(c)].name == original)
      survey.variables[static_cast<size_t>(c)].name = header;
  }
}

QByteArray EncodeSurveyFile(const Survey& survey) {
  const TextTable& table = survey.table;
  const int fields = LastHeaderColumn(table) + 1;
  const QLatin1String crlf("\r\n");
  QString out;
  out.reserve(static_cast<qsizetype>(table.rowCount()) * fields * 4 + 4096);
  // A TAB inside a text would split it into two fields and shift every
  // field after it, a line break (from an import or a paste) would split
  // the line: each is written as a blank.
  auto appendField = [&](const QString& text) {
    const qsizetype at = out.size();
    out += text;
    for (auto it = out.begin() + at; it != out.end(); ++it)
      if (*it == u'\t' || *it == u'\r' || *it == u'\n') *it = u' ';
    out += QLatin1Char('\t');
  };

  auto appendRow = [&](int row) {
    for (int c = 1; c <= fields; ++c) {
      const QString& cell = table.text(c, row);
      // Headers are names, written as they stand like the variable list's.
      appendField(c < Months || row == 0 ? cell : RegionalNumber(cell));
    }
    out += crlf;
  };

  out += RegionalDateOrder;
  out += crlf;
  appendRow(0);
  for (int r = 1; r < table.rowCount(); ++r)
    if (IsSurveyRecord(survey, r)) appendRow(r);

  const SurveyOptions& opt = survey.options;
  out += QChar(kMarker);
  out += QLatin1String("Options");
  out += crlf;
  for (bool flag :
       {opt.auto_id, opt.auto_household, opt.auto_cluster, opt.auto_team, opt.auto_survey_date}) {
    out += flag ? QLatin1String("yes") : QLatin1String("no");
    out += crlf;
  }
  for (int b : {0, 2, 4, 6, 8, 10, 11}) {
    out += QString::number(opt.age_group_bounds[static_cast<size_t>(b)]);
    out += crlf;
  }

  out += QChar(kMarker);
  out += QLatin1String("Variables");
  out += crlf;
  for (size_t r = 1; r < survey.variables.size() && !survey.variables[r].name.isEmpty(); ++r) {
    const VariableEntry& e = survey.variables[r];
    for (const QString* f : {&e.name, &e.type, &e.label, &e.note, &e.min, &e.max}) appendField(*f);
    out += QLatin1String("\t\t\t\t\t");
    out += crlf;
  }
  return ToCp1252(out);
}

std::vector<UnstorableCharacter> SurveyUnstorableCharacters(const Survey& survey) {
  QString all;
  const TextTable& table = survey.table;
  for (int r = 0; r < table.rowCount(); ++r)
    for (int c = 1; c < table.columnCount(); ++c) {
      const QString& t = table.text(c, r);
      if (std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.unicode() >= 0x80; })) all += t;
    }
  for (const VariableEntry& e : survey.variables)
    for (const QString* f : {&e.name, &e.type, &e.label, &e.note, &e.min, &e.max}) all += *f;
  return Cp1252Unstorable(all);
}

// ---------------------------------------------------------------------------
// Replacing the file on disk: the child database's way (common/
// file_replacement.h), with the one backup a survey file has.

namespace {

FileReplacement SurveyReplacement(const QString& path) {
  return FileReplacement::ForFile(path, FileReplacement::Backup::CopyToBak);
}

}  // namespace

QString SurveyBackupName(const QString& path) { return SurveyReplacement(path).backupPath(); }

bool ReplaceSurveyFile(const QString& path, const QByteArray& bytes, QString* error) {
  try {
    FileReplacement replacement = SurveyReplacement(path);
    replacement.write(bytes);
    replacement.commit();
    return true;
  } catch (const IoError& e) {
    if (error != nullptr) *error = QString::fromStdString(e.what());
    return false;
  }
}

std::vector<QString> FinishInterruptedSurveySave(const QString& path) {
  std::vector<QString> notices;
  try {
    const ReplacementRecovery done =
        FinishInterruptedReplacementOf(path, FileReplacement::Backup::CopyToBak);
    if (!done.setAside.isEmpty())
      notices.push_back(LangOr(SurveyText::SurveySaveCutOff).arg(path, done.setAside));
  } catch (const IoError& e) {
    notices.push_back(
        LangOr(SurveyText::SurveySaveCutOffUnresolved).arg(path, QString::fromStdString(e.what())));
  }
  return notices;
}

// ---------------------------------------------------------------------------
// File commands.

void NewSurvey(SurveyDocument& document, const QDate& today) {
  document.fileName.clear();
  document.filterActive = false;
  document.selector = kReferenceGrowthStandard;
  Survey& s = document.survey;
  s.options = SurveyOptions{};
  const SurveyOptions stored = SurveyOptionsFrom(Settings);
  s.options.flagExclusion = stored.flagExclusion;
  s.options.intervals = stored.intervals;
  s.table = TextTable(kNewSurveyColumns, kNewSurveyRows);
  s.autoFilled.clear();
  s.table.setText(SurveyDate, 1, FormatRegionalDate(today.year(), today.month(), today.day()));
  for (int c : {Cluster, Team, Id, Household}) s.table.setText(c, 1, QStringLiteral("1"));
  s.variables.assign(kVariableListSize, VariableEntry{});
  ApplyColumnDefinition(s);
  NumberSurveyRows(s.table);
}

SurveyReadResult OpenSurvey(SurveyDocument& document, const QString& path,
                            const ReferenceTableData* table, const QDate& today,
                            const AdditionalReferenceTableData* more,
                            const std::function<void(int row)>& progress) {
  NewSurvey(document, today);
  // A pipe or a device would never end (or never start) being read.
  if (QString problem = InputFileProblem(path, true); !problem.isEmpty()) {
    SurveyReadResult refused;
    refused.error = std::move(problem);
    return refused;
  }
  std::vector<QString> notices = FinishInterruptedSurveySave(path);
  SurveyReadResult result =
      ReadSurvey(path, document.survey, {document.selector, table, more}, progress);
  result.notices = std::move(notices);
  if (result.ok) document.fileName = path;
  return result;
}

SaveDecision DecideSave(const SurveyDocument& document) {
  if (document.filterActive) return {SaveStep::Refuse, {}};
  const QString& name = document.fileName;
  if (name.isEmpty()) return {SaveStep::SaveAs, {}};
  // A text export, or a hand-held export: a survey file written under such
  // a name would no longer read as a survey.
  for (const char* extension : {".txt", ".xml", ".tmp"}) {
    if (name.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
      return {SaveStep::SaveAs, name.left(name.size() - 4) + QLatin1String(".qns")};
  }
  return {SaveStep::Write, name};
}

QString SaveAsName(const QString& typed) {
  if (typed.contains(QLatin1String(".qns"), Qt::CaseInsensitive)) return typed;
  return typed + QLatin1String(".qns");
}

bool SaveSurvey(SurveyDocument& document, QString* error) {
  MarkRepeatedHeaders(document.survey);
  if (!ReplaceSurveyFile(document.fileName, EncodeSurveyFile(document.survey), error)) return false;
  EnsureSpareRows(document.survey.table);
  NumberSurveyRows(document.survey.table);
  return true;
}

bool SaveSurveyAs(SurveyDocument& document, const QString& typed, QString* error) {
  const QString previous = document.fileName;
  document.fileName = SaveAsName(typed);
  document.filterActive = false;
  if (SaveSurvey(document, error)) return true;
  document.fileName = previous;
  return false;
}

void PushRecentFile(std::array<QString, 4>& recent, const QString& name) {
  auto it = std::find(recent.begin(), recent.end(), name);
  if (it == recent.end()) it = recent.end() - 1;
  std::move_backward(recent.begin(), it, it + 1);
  recent[0] = name;
}
