/*
 * Selects the survey rows whose cell in one column meets a set of conditions, and swaps the
 * survey's table for one holding just those rows. Both row tests run through one template and
 * differ in where the number for the bounds comes from: the cell's text or the row's state.
 * SurveyFilter keeps the full table with its marks, reference selector and file name, plus a
 * snapshot of the filtered result. Later edits are found by comparison with that snapshot, so it
 * is taken after numbering and coloring, whose writes then do not count as edits.
 */
#include "survey/survey_filter.h"

#include <algorithm>

#include "common/text.h"
#include "survey/survey_columns.h"

namespace {

// The number of a ">=" or "<=" field; false when the field is not a number.
bool ReadBound(const QString& field, double* value) {
  // A blank field, or one ParseReal answers with MISSING_VALUE, switches its bound off instead of
  // rejecting rows.
  if (field.trimmed().isEmpty()) return false;
  *value = ParseReal(field);
  return *value != MISSING_VALUE;
}

// The texts are not trimmed, unlike the bounds: a single blank counts as filled and makes its
// condition active.
bool AnyFilled(const std::array<QString, 3>& texts) {
  return std::any_of(texts.begin(), texts.end(), [](const QString& t) { return !t.isEmpty(); });
}

// Empty texts are skipped, so an empty cell equals nothing here.
bool EqualsFilled(QStringView cell, const std::array<QString, 3>& texts) {
  return std::any_of(texts.begin(), texts.end(),
                     [cell](const QString& t) { return !t.isEmpty() && cell == t; });
}

// Columns a row computation writes from the other cells.
bool IsComputedColumn(int column) {
  using namespace SurveyColumn;
  return (column >= Whz && column <= Flag);
}

// The number a cell reads as for ">=" and "<=": MISSING_VALUE when empty or
// none.
double CellNumber(const TextTable& table, int column, int row) {
  const QStringView cell = table.textView(column, row);
  return cell.isEmpty() ? MISSING_VALUE : ParseReal(cell);
}

// The same from the row's state where it holds the column's number.
double StateNumber(const SurveyRowState& state, const TextTable& table, int column, int row) {
  using namespace SurveyColumn;
  if (column == Months) return state.months;
  if (column == WeightFactor) return state.weightFactor;
  if (column == Muac) return state.muac;
  // A negative index means the column has no z-score in the state; its number is then read from
  // the cell.
  const int k = RowStateZIndex(column);
  if (k >= 0) return RowStateZ(state, table, row, k);
  return CellNumber(table, column, row);
}

// The number comes as a callable, so it is worked out just when a bound takes part.
template <typename Number>
bool Meets(const TextTable& table, int column, int row, const FilterConditions& c,
           const Number& number) {
  const QStringView cell = table.textView(column, row);
  // The three texts are alternatives: with "a" and "b" filled, a cell "b" passes while "c" fails.
  if (AnyFilled(c.equal) && (cell.isEmpty() || !EqualsFilled(cell, c.equal))) return false;
  if (AnyFilled(c.notEqual) && EqualsFilled(cell, c.notEqual)) return false;
  double low = 0;
  double high = 0;
  const bool hasLow = ReadBound(c.atLeast, &low);
  const bool hasHigh = ReadBound(c.atMost, &high);
  if (hasLow || hasHigh) {
    const double value = number();
    // Tested before the bounds, since MISSING_VALUE is itself a number and could satisfy one of
    // them.
    if (value == MISSING_VALUE) return false;
    // Both ends are included: with 5 and 10 as bounds, 5 and 10 pass and 10.1 fails. The negated
    // form also rejects NaN, which "value < low" would let through.
    if (hasLow && !(value >= low)) return false;
    if (hasHigh && !(value <= high)) return false;
  }
  return true;
}

}  // namespace

// Uses the same checks as Meets, so a condition counts as active exactly when Meets would test it.
bool HasActiveCondition(const FilterConditions& c) {
  double bound = 0;
  return AnyFilled(c.equal) || AnyFilled(c.notEqual) || ReadBound(c.atLeast, &bound) ||
         ReadBound(c.atMost, &bound);
}

bool RowMeetsConditions(const TextTable& table, int column, int row, const FilterConditions& c) {
  return Meets(table, column, row, c, [&] { return CellNumber(table, column, row); });
}

bool RowMeetsConditions(const Survey& survey, int column, int row, const FilterConditions& c) {
  const SurveyRowState* state = CurrentRowState(survey, row);
  if (state == nullptr) return RowMeetsConditions(survey.table, column, row, c);
  return Meets(survey.table, column, row, c,
               [&] { return StateNumber(*state, survey.table, column, row); });
}

std::vector<int> SelectRows(const TextTable& table, int column, const FilterConditions& c) {
  std::vector<int> rows;
  // Meets passes every row when nothing is active, so without this return an empty form would
  // select the entire table.
  if (!HasActiveCondition(c)) return rows;
  for (int r = 1; r < table.rowCount(); ++r)
    if (RowMeetsConditions(table, column, r, c)) rows.push_back(r);
  return rows;
}

std::vector<int> SelectRows(const Survey& survey, int column, const FilterConditions& c) {
  std::vector<int> rows;
  if (!HasActiveCondition(c)) return rows;
  for (int r = 1; r < survey.table.rowCount(); ++r)
    if (RowMeetsConditions(survey, column, r, c)) rows.push_back(r);
  return rows;
}

bool SurveyFilter::apply(SurveyDocument& document, int column, const FilterConditions& c) {
  if (!HasActiveCondition(c)) return false;
  TextTable& current = document.survey.table;
  // Without a backup there would be nothing to bring back, whatever the
  // flag says.
  if (!document.filterActive || !hasBackup_) {
    // A second filter skips this block: after 900 rows were narrowed to 50 and then to 20, the
    // backup still holds the 900.
    backup_ = current;
    backupAutoFilled_ = document.survey.autoFilled;
    hasBackup_ = true;
    backupSelector_ = document.selector;
    backupFileName_ = document.fileName;
    document.filterActive = true;
  }
  const std::vector<int> rows = SelectRows(document.survey, column, c);
  // The size of the table as it stands, so that nothing typed into the
  // filtered table (a row, a variable) can fall outside it.
  TextTable result(current.columnCount(), current.rowCount());
  for (int col = 1; col < current.columnCount(); ++col)
    result.setText(col, 0, current.text(col, 0));
  std::vector<AutoFilledRow> marks;
  int target = 1;
  // Rows 3 and 7 become rows 1 and 2, and a mark on row 7 moves to row 2 with it.
  for (int r : rows) {
    for (int col = 1; col < current.columnCount(); ++col)
      result.setText(col, target, current.text(col, r));
    for (const AutoFilledRow& mark : document.survey.autoFilled) {
      if (mark.row != r) continue;
      marks.push_back(mark);
      marks.back().row = target;
    }
    ++target;
  }
  current = std::move(result);
  document.survey.autoFilled = std::move(marks);
  NumberSurveyRows(current);
  Coloring(document.survey, document.selector);
  filtered_ = current;
  return true;
}

bool SurveyFilter::editedSinceFilter(const SurveyDocument& document) const {
  if (!hasBackup_) return false;
  // Cells outside a table read as empty: spare rows a save appended are no
  // change, a row or variable typed beyond the old size is.
  const TextTable& t = document.survey.table;
  const int rows = std::max(t.rowCount(), filtered_.rowCount());
  const int columns = std::max(t.columnCount(), filtered_.columnCount());
  for (int r = 0; r < rows; ++r)
    for (int col = 1; col < columns; ++col) {
      if (r > 0 && IsComputedColumn(col)) continue;
      if (t.textView(col, r) != filtered_.textView(col, r)) return true;
    }
  return false;
}

void SurveyFilter::noteSaved(const SurveyDocument& document) {
  if (hasBackup_) filtered_ = document.survey.table;
}

bool SurveyFilter::restoreDiffersFromFile(const SurveyDocument& document) const {
  return hasBackup_ && document.fileName != backupFileName_;
}

bool SurveyFilter::remove(SurveyDocument& document, const ReferenceTableData* table,
                          const AdditionalReferenceTableData* more) {
  if (!hasBackup_) return false;
  document.survey.table = std::move(backup_);
  document.survey.autoFilled = std::move(backupAutoFilled_);
  // Must come before forget(), which clears the name.
  document.fileName = backupFileName_;
  const bool referenceChanged = backupSelector_ != document.selector;
  forget();
  document.filterActive = false;
  // The backup's computed cells belong to the reference in use when it was taken, so after a
  // switch new colors alone would not do.
  if (referenceChanged)
    SwitchReference(document.survey, {document.selector, table, more});
  else
    Coloring(document.survey, document.selector);
  return true;
}

// Also gives the members remove() has moved from a defined empty state. backupSelector_ keeps its
// old value, which is not read again until apply() has set it anew.
void SurveyFilter::forget() {
  backup_ = TextTable();
  backupAutoFilled_.clear();
  filtered_ = TextTable();
  hasBackup_ = false;
  backupFileName_.clear();
}
