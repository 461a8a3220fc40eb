// What the growth chart reads from the window that opened it in "multi"
// mode: the visit table as it is at the moment of drawing, its current row
// and the date of birth on screen. The assessment window implements it.
#pragma once

#include <QDate>

#include "common/engine_inputs.h"
#include "common/text_table.h"

// The visit table's columns the chart reads, numbered as on screen; the
// z-scores are in each indicator's visit_column.
namespace ChartVisitColumn {
inline constexpr int kDate = VisitInputColumn::kDate;
inline constexpr int kWeight = VisitInputColumn::kWeight;
inline constexpr int kOedema = VisitInputColumn::kOedema;
inline constexpr int kMeasure = VisitInputColumn::kMeasure;
inline constexpr int kLength = VisitInputColumn::kLength;
}  // namespace ChartVisitColumn

class ChartVisitSource {
 public:
  virtual ~ChartVisitSource() = default;
  // Row 0 holds the headers, visits start at row 1; columns as on screen
  // (ChartVisitColumn).
  virtual const TextTable& visitTable() const = 0;
  virtual int currentRow() const = 0;
  // The date in the date-of-birth field; an invalid date when there is none.
  virtual QDate birthDate() const = 0;
};
