/*
 * Keeps the rules of the visit table and its companion note table: layout, date repair, indicator
 * scores, moving and sorting rows, plausibility checks and the exchange with stored visit records.
 * In both tables row 0 is the header and column 0 the running number, so data loops start at 1.
 * Row r of the notes belongs to row r of the visits; functions that insert, delete or sort rows
 * first bring both to the same length. Scores are computed through the shared CalcRecord, which is
 * filled for one row, evaluated and read back before the next row is begun.
 */
#include "individual/visit_table.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "common/language_entries.h"
#include "common/regional.h"
#include "common/text.h"
#include "engine/indicators.h"

namespace {

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

bool AllDigits(const QString& text) {
  // all_of is true for an empty range, so the empty text is excluded first.
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QStringList DigitRuns(const QString& text) {
  static const QRegularExpression kRuns(QStringLiteral("[0-9]+"));
  QStringList runs;
  for (auto it = kRuns.globalMatch(text); it.hasNext();) runs << it.next().captured();
  return runs;
}

// "5" becomes "05"; an empty part or one of two or more characters is returned unchanged.
QString TwoDigits(const QString& part) { return part.size() == 1 ? u'0' + part : part; }

// Column 0 is left out, since its running number would make every row look used.
bool RowHasText(const TextTable& table, int row, int lastColumn) {
  for (int c = 1; c <= lastColumn; ++c)
    if (!table.text(c, row).isEmpty()) return true;
  return false;
}

// The last row holding anything in the visit columns: an insert moves
// everything down to it, so that no typed cell is overwritten.
int LastRowWithText(const TextTable& visits) {
  for (int r = visits.rowCount() - 1; r > 0; --r)
    if (RowHasText(visits, r, VisitColumn::kLastMilestone)) return r;
  return 0;
}

int LastRowWithNote(const TextTable& notes) {
  for (int r = notes.rowCount() - 1; r > 0; --r)
    if (!notes.text(kNoteColumn, r).isEmpty()) return r;
  return 0;
}

// Anything typed into the row or its note; the computed columns do not
// count (they may still hold what an earlier date gave).
bool HoldsTypedVisitData(const TextTable& visits, const TextTable& notes, int row) {
  for (int c = 1; c < visits.columnCount() && c <= VisitColumn::kLastMilestone; ++c) {
    const bool computed = c >= VisitColumn::kMilestones && c < VisitColumn::kFirstMilestone;
    if (!computed && !visits.text(c, row).isEmpty()) return true;
  }
  return row < notes.rowCount() && !notes.text(kNoteColumn, row).isEmpty();
}

// Overwrites the row below, which must exist, and leaves the source row as it was. The running
// number in column 0 stays in place.
void MoveRowDown(TextTable& table, int row) {
  for (int c = 1; c < table.columnCount(); ++c) table.setText(c, row + 1, table.text(c, row));
}

// The note table has the visit table's rows, so that the note of row r is
// always the note of visit r.
void MatchNoteRows(const TextTable& visits, TextTable& notes) {
  if (notes.rowCount() == visits.rowCount()) return;
  // This also cuts notes when the visit table is the shorter one.
  notes.resize(notes.columnCount(), visits.rowCount());
  NumberNoteRows(notes);
}

QString ZCell(double z, bool blank) {
  // Written as a negated comparison so that NaN is blanked too. A score of -2.5 is shown; 98 or
  // more in either direction gives an empty cell.
  if (blank || !(std::fabs(z) < 98)) return {};
  return FormatPadded(5, 2, z);
}

}  // namespace

// Needed after each resize that adds rows. It also right-aligns every column, which is why the
// note table goes through NumberNoteRows instead.
void NumberRows(TextTable& table) {
  for (int r = 1; r < table.rowCount(); ++r) {
    table.setText(VisitColumn::kNumber, r, QString::number(r));
    for (int c = 0; c < table.columnCount(); ++c) table.setAlignment(c, r, kRight);
  }
}

void NumberNoteRows(TextTable& notes) {
  NumberRows(notes);
  // A note reads from the left.
  for (int r = 1; r < notes.rowCount(); ++r)
    notes.setAlignment(kNoteColumn, r, Qt::AlignLeft | Qt::AlignVCenter);
}

void SetUpVisitTable(TextTable& visits) {
  visits.resize(kVisitTableColumns, kVisitTableRows);
  static const struct {
    int column;
    const char* text;
  } kHeaders[] = {{VisitColumn::kNumber, "No."},
                  {VisitColumn::kObserver, "Observer ID"},
                  {VisitColumn::kWeight, "Wt (kg)"},
                  {VisitColumn::kOedema, "Oedema (y/n)"},
                  {VisitColumn::kMeasure, "Measure (l/h)"},
                  {VisitColumn::kLength, "Ln/Ht (cm)"}};
  // Titles left from an earlier set-up are blanked first. The steps below write in turn, so a
  // later one wins where two name the same column.
  for (int c = 0; c < kVisitTableColumns; ++c) visits.setText(c, 0, {});
  for (const auto& h : kHeaders) visits.setText(h.column, 0, QString::fromLatin1(h.text));
  for (int m = 1; m <= 6; ++m) {
    // Each milestone takes two neighbouring columns: number 1 starts at kFirstMilestone, number 6
    // ten columns further on.
    const int assessed = VisitColumn::kFirstMilestone + 2 * (m - 1);
    visits.setText(assessed, 0, QStringLiteral("M%1ass").arg(m));
    visits.setText(assessed + 1, 0, QStringLiteral("M%1obs").arg(m));
  }
  // The catalog's columns are named by the catalog.
  for (const MeasurementInfo& m : kMeasurementCatalog)
    visits.setText(m.visit_column, 0, QString::fromLatin1(m.visit_header));
  for (const IndicatorInfo& info : kIndicatorCatalog)
    visits.setText(info.visit_column, 0, QString::fromLatin1(info.code));
  visits.setText(VisitColumn::kDate, 0, LangOr(LangText::ExaminationDay));
  visits.setText(VisitColumn::kMilestones, 0, LangOr(LangText::MilestoneHeader));
  NumberRows(visits);
}

void SetUpNoteTable(TextTable& notes) {
  notes.resize(kNoteTableColumns, kVisitTableRows);
  notes.setText(0, 0, QStringLiteral("No."));
  notes.setText(kNoteColumn, 0, LangOr(LangText::NoteHeader));
  notes.setText(kNoteDateColumn, 0, LangOr(LangText::ExaminationDay));
  NumberNoteRows(notes);
}

int VisitColumnWidth(int column) {
  // The list covers columns 0 to 11; column 12 and later ones, as well as a negative index, get
  // 64.
  static constexpr int kWidths[] = {25, 80, 73, 60, 60, 60, 60, 60, 65, 60, 60, 89};
  if (column >= 0 && column < static_cast<int>(std::size(kWidths))) return kWidths[column];
  return 64;
}

int NoteColumnWidth(int column) {
  if (column == 0) return 25;
  if (column == kNoteColumn) return 730;
  return 90;
}

// Rebuilds a date and returns it only if ReadVisitDate can read the result. With "/" as separator
// and the year last, "1/12/2020" becomes "01/12/2020"; with the order "ymd", "2020/1/12" becomes
// "2020/01/12". The length of the text is not checked here, so that is up to the caller.
std::optional<QString> RepairNineCharacterDate(const QString& text) {
  const QString& separator = RegionalDateSeparator;
  if (separator.isEmpty()) return std::nullopt;
  QString rebuilt;
  const QStringList runs = DigitRuns(text);
  if (runs.size() == 3) {
    const bool yearFirst = RegionalDateOrder == QLatin1String("ymd");
    rebuilt = yearFirst ? runs[0] + separator + TwoDigits(runs[1]) + separator + TwoDigits(runs[2])
                        : TwoDigits(runs[0]) + separator + TwoDigits(runs[1]) + separator + runs[2];
  } else {
    // Without three runs of digits the text is taken by position: "1/1202020" becomes
    // "01/1202020", and putting the separator at positions 2 and 5 gives "01/12/2020".
    rebuilt = u'0' + text;
    rebuilt.replace(2, 1, separator);
    rebuilt.replace(5, 1, separator);
  }
  if (!ReadVisitDate(rebuilt)) return std::nullopt;
  return rebuilt;
}

// Splits a date typed as bare digits; a text with any other character is returned as it is. With
// "/" as separator, "50320" is first padded to "050320" and then becomes "05/03/20".
QString NormaliseVisitDate(const QString& text) {
  if (!AllDigits(text)) return text;
  QString result = text.size() == 5 ? u'0' + text : text;
  const QString& separator = RegionalDateSeparator;
  if (separator.isEmpty()) return result;
  if (result.size() >= 3) result.insert(2, separator);
  // This length includes the separator just inserted: "0503" is now "05/03", five characters, and
  // gets no second one.
  if (result.size() >= 6) result.insert(5, separator);
  return result;
}

void NormaliseVisitDates(TextTable& visits) {
  for (int r = 1; r < visits.rowCount(); ++r) {
    const QString& date = visits.text(VisitColumn::kDate, r);
    if (date.isEmpty()) continue;
    const QString normal = NormaliseVisitDate(date);
    if (normal != date) visits.setText(VisitColumn::kDate, r, normal);
  }
}

// An unknown birth date is passed on as a null QDate, whatever context.birth holds.
QDate BirthOf(const VisitContext& context) {
  return context.birth_unknown ? QDate() : context.birth;
}

// Any text counts, readable or not. Code that needs a real date must still call ReadVisitDate and
// handle its failure.
bool HasVisitDate(const TextTable& visits, int row) {
  return !visits.text(VisitColumn::kDate, row).isEmpty();
}

// Age and sex are not set here; ComputeIndicatorColumns puts them into CalcRecord itself.
void FillMeasurements(const VisitRowInputs& inputs) {
  CalcRecord.weight_g = inputs.weight_g;
  CalcRecord.height_x1000 = inputs.height_x1000;
  CalcRecord.oedema = inputs.oedema;
  CalcRecord.position = inputs.measure == 0 ? ' ' : inputs.measure;
  CalcRecord.measured = inputs.measured;
}

// Walks the column pairs, assessed then observed, and counts exact lower-case "y" only. One
// milestone assessed and observed plus another only assessed gives "2 ass., 1 obs.".
QString MilestoneSummary(const TextTable& visits, int row) {
  int assessed = 0;
  int observed = 0;
  for (int c = VisitColumn::kFirstMilestone; c <= VisitColumn::kLastMilestone; c += 2) {
    if (visits.text(c, row) == QLatin1String("y")) ++assessed;
    if (visits.text(c + 1, row) == QLatin1String("y")) ++observed;
  }
  return QStringLiteral("%1 ass., %2 obs.").arg(assessed).arg(observed);
}

void ComputeIndicatorColumns(TextTable& visits, const VisitContext& context) {
  CalcRecord.sex = context.sex;
  for (int r = 1; r < visits.rowCount(); ++r) {
    // A row without a date is passed over, and its computed cells keep what they held.
    if (!HasVisitDate(visits, r)) continue;
    const VisitRowInputs inputs = EngineInputsFromVisitRow(visits, r, BirthOf(context));
    if (!inputs.visit) {
      // The computation ends here. Scores left from before would belong to
      // measurements that may have changed since: from here down the rows
      // show none.
      for (int below = r; below < visits.rowCount(); ++below)
        for (const IndicatorInfo& info : kIndicatorCatalog)
          visits.setText(info.visit_column, below, {});
      return;
    }
    // CalcRecord still holds the previous row's values, so age and measurements must both be
    // replaced before CalculateIndicators runs.
    CalcRecord.age_days = inputs.age_days;
    FillMeasurements(inputs);
    CalculateIndicators();

    // With oedema the weight-based scores are left blank, while the other indicators of the row
    // are still shown.
    const bool oedema = visits.text(VisitColumn::kOedema, r) == QLatin1String("y");
    for (const IndicatorInfo& info : kIndicatorCatalog)
      visits.setText(info.visit_column, r,
                     ZCell(CalcRecord.z[info.indicator], info.weight_based && oedema));
    visits.setText(VisitColumn::kMilestones, r, MilestoneSummary(visits, r));
  }
}

int LastRowWithDate(const TextTable& visits) {
  for (int r = visits.rowCount() - 1; r > 0; --r)
    if (HasVisitDate(visits, r)) return r;
  return 0;
}

// Opens an empty row at the given position in both tables and moves the used rows from there on
// down by one. A row below 1 is ignored, which protects the header.
void InsertVisitRow(TextTable& visits, TextTable& notes, int row) {
  if (row < 1) return;
  MatchNoteRows(visits, notes);
  const int last =
      std::max({LastRowWithDate(visits), LastRowWithText(visits), LastRowWithNote(notes)});
  // Grows the tables only when the bottom row is in use and has to move: with 20 rows and row 19
  // filled, inserting at 5 makes 21. If all used rows lie above the insertion point, nothing
  // moves.
  if (last >= row && last == visits.rowCount() - 1) {
    visits.resize(visits.columnCount(), visits.rowCount() + 1);
    NumberRows(visits);
    MatchNoteRows(visits, notes);
  }
  // Must run from the bottom up, since each step overwrites the row below. With last 4 and row 2,
  // the copies are 4 to 5, 3 to 4 and 2 to 3.
  for (int r = last; r >= row; --r) {
    MoveRowDown(visits, r);
    MoveRowDown(notes, r);
  }
  // The moves left the old contents in this row, so they are cleared here. From row 2 on, the date
  // is then taken from the row above.
  for (int c = VisitColumn::kObserver; c < visits.columnCount(); ++c) visits.setText(c, row, {});
  for (int c = 1; c < notes.columnCount(); ++c) notes.setText(c, row, {});
  if (row > 1) visits.setText(VisitColumn::kDate, row, visits.text(VisitColumn::kDate, row - 1));
}

void DeleteVisitRow(TextTable& visits, TextTable& notes, int row) {
  if (row < 1 || row >= visits.rowCount()) return;
  MatchNoteRows(visits, notes);
  visits.removeRow(row);
  visits.resize(visits.columnCount(), visits.rowCount() - 1);
  NumberRows(visits);
  notes.removeRow(row);
  // Called again after the visits have been shortened, so that both tables end with the same
  // number of rows.
  MatchNoteRows(visits, notes);
}

// Fills empty cells only, so typed values are never overwritten. Entering the weight cell of an
// empty row 3 copies date and weight from row 2; entering the oedema cell copies just the date.
// Row 1 is excluded because the header lies above it.
void CopyFromRowAbove(TextTable& visits, int column, int row) {
  if (row <= 1 || row >= visits.rowCount()) return;
  auto copy = [&](int c) {
    if (visits.text(c, row).isEmpty()) visits.setText(c, row, visits.text(c, row - 1));
  };
  copy(VisitColumn::kDate);
  if (column == VisitColumn::kWeight || column == VisitColumn::kLength) copy(column);
}

void RemoveEmptyVisitRows(TextTable& visits, TextTable& notes) {
  MatchNoteRows(visits, notes);
  // Only date, weight and length decide. A row holding just an observer, an oedema entry or a note
  // counts as empty and is removed together with its note.
  auto empty = [&](int r) {
    return visits.text(VisitColumn::kDate, r).isEmpty() &&
           visits.text(VisitColumn::kWeight, r).isEmpty() &&
           visits.text(VisitColumn::kLength, r).isEmpty();
  };
  // Up from the bottom, so that a removed row never skips the next one.
  // Blank rows below the last visit stay where they are: removing them
  // would change nothing.
  int last = visits.rowCount() - 1;
  while (last >= 1 && empty(last)) --last;
  for (int r = visits.rowCount() - 1; r >= 1; --r) {
    // An empty row goes if it lies above the last visit, or below it but with text in some other
    // column. With visits in rows 1 and 3, row 2 is removed and the third visit becomes the
    // second.
    if (empty(r) && (r < last || RowHasText(visits, r, visits.columnCount() - 1))) {
      visits.removeRow(r);
      notes.removeRow(r);
    }
  }
  NumberRows(visits);
  NumberNoteRows(notes);
}

// Returns the message to show, or an empty string when there is nothing to object to. A blank cell
// is accepted in every column, and columns that are neither date nor number are not examined.
QString UnreadableVisitCell(int column, const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  if (column == VisitColumn::kDate) {
    if (ReadVisitDate(text)) return {};
    return LangOr(LangText::VisitDateUnreadable);
  }
  const bool measurement = column == VisitColumn::kWeight || column == VisitColumn::kLength ||
                           IsMeasurementVisitColumn(column);
  if (!measurement || ParseReal(text) != MISSING_VALUE) return {};
  return LangOr(LangText::VisitNumberUnreadable);
}

// Puts dated visits in date order, then undated rows with typed data, and drops the others. All
// dates are read before any cell is rewritten, so an unreadable one ends the sort with the visits
// as they were. If row 1 is dated 5 March, row 2 empty, row 3 dated 1 February and row 4 has only
// a weight, the order is 3, 1, 4.
SortOutcome SortString(TextTable& visits, TextTable& notes) {
  const int rows = visits.rowCount();
  MatchNoteRows(visits, notes);
  struct Kept {
    int row;
    QDate date;
  };
  std::vector<Kept> dated;
  for (int r = 1; r < rows; ++r) {
    if (!HasVisitDate(visits, r)) continue;
    const QString& text = visits.text(VisitColumn::kDate, r);
    const std::optional<QDate> date = ReadVisitDate(text);
    if (!date) return {false, text, {}};
    dated.push_back({r, *date});
  }
  // Two visits on one day stay in the order they were typed; the window
  // marks the repeated date.
  std::stable_sort(dated.begin(), dated.end(),
                   [](const Kept& a, const Kept& b) { return a.date < b.date; });
  std::vector<int> order;
  order.reserve(static_cast<size_t>(rows));
  for (const Kept& k : dated) order.push_back(k.row);
  // A row with measurements or a note but no date is a visit too: it
  // follows the dated ones.
  for (int r = 1; r < rows; ++r)
    if (!HasVisitDate(visits, r) && HoldsTypedVisitData(visits, notes, r)) order.push_back(r);

  // Indexed by old row, giving the new one; 0 means the row was dropped. In the example above,
  // rows 1, 3 and 4 map to 2, 1 and 3, and row 2 maps to 0.
  std::vector<int> movedTo(static_cast<size_t>(rows), 0);
  // The rows are written back over the same tables, so the sources have to be read from copies.
  const TextTable work = visits;
  const TextTable workNotes = notes;
  EmptyRows(visits);
  EmptyRows(notes);
  for (size_t i = 0; i < order.size(); ++i) {
    const int from = order[i];
    const int to = static_cast<int>(i) + 1;
    for (int c = 1; c < visits.columnCount(); ++c) visits.setText(c, to, work.text(c, from));
    for (int c = 1; c < notes.columnCount(); ++c) notes.setText(c, to, workNotes.text(c, from));
    movedTo[static_cast<size_t>(from)] = to;
  }
  return {true, {}, std::move(movedTo)};
}

QString RepeatedVisitDate(const TextTable& visits, int row) {
  if (row < 1 || row >= visits.rowCount() || !HasVisitDate(visits, row)) return {};
  const std::optional<QDate> date = ReadVisitDate(visits.text(VisitColumn::kDate, row));
  if (!date) return {};
  QStringList others;
  for (int r = 1; r < visits.rowCount(); ++r) {
    if (r == row || !HasVisitDate(visits, r)) continue;
    // Dates are compared after reading, so two spellings of one day count as equal. An unreadable
    // date in another row never matches.
    if (ReadVisitDate(visits.text(VisitColumn::kDate, r)) == date) others << QString::number(r);
  }
  if (others.isEmpty()) return {};
  const QString which = others.size() == 1
                            ? QStringLiteral("Visit %1 has").arg(others.front())
                            : QStringLiteral("Visits %1 have").arg(others.join(u", "));
  return which + QStringLiteral(
                     " the same date: two visits on one day are implausible. Please check the "
                     "dates.");
}

QString ImplausibleVisitCell(const TextTable& visits, int column, int row) {
  if (row < 1 || row >= visits.rowCount()) return {};
  const QString unreadable = UnreadableVisitCell(column, visits.text(column, row));
  // A date that cannot be read is reported as such and not compared with the others; only the date
  // column has the check for repeats.
  if (!unreadable.isEmpty() || column != VisitColumn::kDate) return unreadable;
  return RepeatedVisitDate(visits, row);
}

// Records run up to the last row with a date, weight or length. Blank rows before it are kept as
// blank records: with dates in rows 1 and 3, three records result and the third visit stays third.
// Rows after it are left out, even if they hold a note.
std::vector<VisitRecord> VisitsOfTables(const TextTable& visits, const TextTable& notes) {
  int last = 0;
  for (int r = 1; r < visits.rowCount(); ++r) {
    if (!visits.text(VisitColumn::kDate, r).isEmpty() ||
        !visits.text(VisitColumn::kWeight, r).isEmpty() ||
        !visits.text(VisitColumn::kLength, r).isEmpty())
      last = r;
  }
  std::vector<VisitRecord> result;
  result.reserve(static_cast<size_t>(last));
  for (int r = 1; r <= last; ++r) {
    VisitRecord visit;
    // Field f is column f, so the field order of VisitRecord has to follow the visit columns;
    // FillTables relies on the same match.
    for (int f = 1; f <= VisitColumn::kLastMilestone; ++f) visit.field(f) = visits.text(f, r);
    visit[VisitField::clinical_note] = notes.text(kNoteColumn, r);
    result.push_back(std::move(visit));
  }
  return result;
}

// The tables only grow, to one row more than there are visits because of the header: 25 visits
// need 26 rows. Rows beyond the stored visits are not cleared, so old contents have to be removed
// with EmptyRows beforehand.
void FillTables(const std::vector<VisitRecord>& stored, TextTable& visits, TextTable& notes) {
  const int needed = static_cast<int>(stored.size()) + 1;
  if (needed > visits.rowCount()) {
    visits.resize(visits.columnCount(), needed);
    NumberRows(visits);
  }
  if (needed > notes.rowCount()) {
    notes.resize(notes.columnCount(), needed);
    NumberNoteRows(notes);
  }
  for (size_t i = 0; i < stored.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    for (int f = 1; f <= VisitColumn::kLastMilestone; ++f)
      visits.setText(f, row, stored[i].field(f));
    notes.setText(kNoteColumn, row, stored[i][VisitField::clinical_note]);
  }
}

// Header, running numbers, alignment and the number of rows stay; only the data cells that hold
// text are written.
void EmptyRows(TextTable& table) {
  for (int r = 1; r < table.rowCount(); ++r)
    for (int c = 1; c < table.columnCount(); ++c)
      if (!table.text(c, r).isEmpty()) table.setText(c, r, {});
}
