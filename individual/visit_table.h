// The visit table and the clinical note table of the assessment window as
// tables of texts, and everything done to them below the window: the row
// computation of the indicator columns, the typed-date rules, copying from
// the row above, and the row commands (insert, delete, sort, remove empty).
// No widgets here; the window shows these tables and calls these functions.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/engine_inputs.h"
#include "common/regional.h"
#include "common/text_table.h"
#include "engine/indicator_catalog.h"
#include "individual/child_record.h"

// Columns of the visit table: column k holds field k of a visit.
namespace VisitColumn {
inline constexpr int kNumber = 0;
inline constexpr int kDate = VisitInputColumn::kDate;
inline constexpr int kObserver = 2;
inline constexpr int kWeight = VisitInputColumn::kWeight;
inline constexpr int kOedema = VisitInputColumn::kOedema;
inline constexpr int kMeasure = VisitInputColumn::kMeasure;
inline constexpr int kLength = VisitInputColumn::kLength;
// The further indicators' measurements, 7 .. 10, where the catalog puts
// them: arm circumference first, subscapular skinfold last.
inline constexpr int kMuac = Info(BodyMeasurement::Muac).visit_column;
inline constexpr int kSsf = Info(BodyMeasurement::Ssf).visit_column;
inline constexpr int kMilestones = 11;
// The z-scores, 12 .. 19, where the indicator catalog puts them.
inline constexpr int kWaz = Info(Indicator::Waz).visit_column;
inline constexpr int kHaz = Info(Indicator::Haz).visit_column;
inline constexpr int kWhz = Info(Indicator::Whz).visit_column;
inline constexpr int kBaz = Info(Indicator::Baz).visit_column;
inline constexpr int kHcz = Info(Indicator::Hcz).visit_column;
inline constexpr int kMuacz = Info(Indicator::Muacz).visit_column;
inline constexpr int kTsfz = Info(Indicator::Tsfz).visit_column;
inline constexpr int kSsfz = Info(Indicator::Ssfz).visit_column;
inline constexpr int kFirstMilestone = 20;  // M1ass; M1obs .. M6obs follow
inline constexpr int kLastMilestone = 31;
inline constexpr int kUnused = 32;  // holds nothing
}  // namespace VisitColumn

// Whether a visit table column holds the measurement of a further indicator.
constexpr bool IsMeasurementVisitColumn(int column) {
  for (const MeasurementInfo& m : kMeasurementCatalog)
    if (m.visit_column == column) return true;
  return false;
}

// The catalog's columns lie between length/height and the milestones and
// share none: those are the visit fields the child file stores for them.
static_assert(
    [] {
      std::array<bool, VisitColumn::kFirstMilestone> taken{};
      auto place = [&taken](int column) {
        if (column <= VisitColumn::kLength || column >= VisitColumn::kFirstMilestone ||
            column == VisitColumn::kMilestones || taken[column])
          return false;
        taken[column] = true;
        return true;
      };
      for (const MeasurementInfo& m : kMeasurementCatalog)
        if (!place(m.visit_column)) return false;
      for (const IndicatorInfo& info : kIndicatorCatalog)
        if (!place(info.visit_column)) return false;
      return true;
    }(),
    "a new indicator's visit columns need their place in the child file's visit fields");

inline constexpr int kVisitTableColumns = 33;  // 0 .. 32
inline constexpr int kVisitTableRows = 100;    // header + 99 visits
inline constexpr int kNoteTableColumns = 11;   // 0 .. 10
inline constexpr int kNoteColumn = 1;
// Shows the date of the note's visit; never stored with the note.
inline constexpr int kNoteDateColumn = 2;

// Headers, row numbers and right-aligned cells; the tables get their
// standard size.
void SetUpVisitTable(TextTable& visits);
void SetUpNoteTable(TextTable& notes);
// Pixel widths of the columns as the window shows them.
int VisitColumnWidth(int column);
int NoteColumnWidth(int column);
// Column 0 shows 1, 2, 3 ... and every cell below the header is
// right-aligned (also in rows the table grew by).
void NumberRows(TextTable& visits);
// The same for the note table, whose notes are left-aligned.
void NumberNoteRows(TextTable& notes);

// --- Dates -----------------------------------------------------------------

// Visit dates are read with ReadVisitDate (regional.h).

// Why the text of a visit cell cannot be read, for the date and the
// measurement columns; empty when it can (an empty cell is a missing value,
// not an unreadable one).
QString UnreadableVisitCell(int column, const QString& text);

// The repair of a 9-character visit date that cannot be read. The text is
// split into its runs of digits; with three runs, the day and the month
// each get the leading "0" they lack and the parts are joined with the
// regional separator in the order they were typed (so "1/03/2005" and
// "01-3-2005" become 01.03.2005 with "." as separator: separators as third
// and sixth character in day-month-year and month-day-year orders). Any
// other text gets a leading "0" and the separator as its third and sixth
// character. nullopt when the rebuilt text is not a readable date: the
// caller then keeps the typed text.
std::optional<QString> RepairNineCharacterDate(const QString& text);

// The normalisation of a typed visit date: a text of 5 characters gets a
// leading "0"; a text without the regional separator gets it inserted
// before its third and before its sixth character (010105 becomes
// 01.01.05). Only texts of digits alone are changed: anything else the
// user typed stays as it is.
QString NormaliseVisitDate(const QString& text);
// The same for the visit date of every row.
void NormaliseVisitDates(TextTable& visits);

// --- Indicators --------------------------------------------------------------

// What a visit row's age and the engine's sex come from: the window's
// date-of-birth picker, its check box and radio buttons.
struct VisitContext {
  char sex = 'w';  // 'w' girl, 'm' boy
  QDate birth;
  bool birth_unknown = false;
};

bool HasVisitDate(const TextTable& visits, int row);

// The date of birth a visit's age counts from: none when it is unknown.
QDate BirthOf(const VisitContext& context);

// The engine's inputs of one row besides its age: measurements (also the
// four further ones), oedema ("n" when empty) and position (blank when
// empty).
void FillMeasurements(const VisitRowInputs& inputs);

// Column 11: "a ass., o obs." from the "y" cells of the milestone columns.
QString MilestoneSummary(const TextTable& visits, int row);

// Writes the computed columns 11 to 19 of every row with a visit date,
// from the top, through the engine's shared record (which afterwards holds
// the last computed row). An unreadable visit date ends the computation at
// that row; it and the rows below lose their z-scores (columns 12 to 19),
// which would be those of measurements changed since. The birth and visit
// date fields of the record are not touched.
void ComputeIndicatorColumns(TextTable& visits, const VisitContext& context);

// --- Row commands ------------------------------------------------------------
// A visit's clinical note travels with its visit: every command that moves,
// removes or orders visit rows does the same to the note rows, and the note
// table keeps the visit table's number of rows.

// The last row with a visit date, searching upward; 0 when none has one.
int LastRowWithDate(const TextTable& visits);

// The current row and those below it, down to the last row with a visit
// date (or with any typed cell or note, so that nothing typed is
// overwritten), move one row down with their notes; the current row keeps
// only its visit date, which below row 1 becomes that of the row above, and
// gets an empty note. A full table grows by a row rather than lose the
// visit at the bottom.
void InsertVisitRow(TextTable& visits, TextTable& notes, int row);

// Removes the row and its note; the rows below move up and both tables are
// one row shorter.
void DeleteVisitRow(TextTable& visits, TextTable& notes, int row);

// Below row 1, an empty visit date takes the one of the row above, and in
// column 3 or 6 an empty weight or length/height takes the one above.
void CopyFromRowAbove(TextTable& visits, int column, int row);

// Removes every row without visit date, weight and length/height, with its
// note; the rows below move up with theirs (the tables keep their size).
void RemoveEmptyVisitRows(TextTable& visits, TextTable& notes);

struct SortOutcome {
  bool sorted = false;
  QString unreadable;  // the visit date that stopped the sort
  // For each row before the sort, its row after it; 0 for a row dropped.
  std::vector<int> movedTo;
};
// Orders the visits by date, each with its note; visits of the same date
// keep their order. Rows with something typed but no date follow, in their
// order; only empty rows are dropped. A date that cannot be read stops the
// command before anything is changed. The computed columns are not
// recomputed here.
SortOutcome SortString(TextTable& visits, TextTable& notes);

// Why the visit date of the row is implausible: another visit has the same
// date (the message names its row); empty when none has.
QString RepeatedVisitDate(const TextTable& visits, int row);
// Why a cell cannot be read (UnreadableVisitCell) or, for a visit date,
// why it is implausible; empty when neither.
QString ImplausibleVisitCell(const TextTable& visits, int column, int row);

// --- The tables and the stored visits ------------------------------------------

// Rows 1 .. the last row with a visit date, weight or length/height; fields
// 1 to 31 from the visit table, field 32 from the note table's row of the
// same number.
std::vector<VisitRecord> VisitsOfTables(const TextTable& visits, const TextTable& notes);
// Every visit into its row, in order; the tables grow when needed.
void FillTables(const std::vector<VisitRecord>& stored, TextTable& visits, TextTable& notes);
// Columns 1 and following of rows 1 .. end emptied.
void EmptyRows(TextTable& table);
