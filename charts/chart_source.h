// What the growth chart reads from the window that opened it in "multi"
// mode: the visit table as it is at the moment of drawing, its current row
// and the date of birth on screen. The assessment window implements it.
#pragma once

#include <QDate>

#include "text_table.h"

class ChartVisitSource {
 public:
  virtual ~ChartVisitSource() = default;
  // Row 0 holds the headers, visits start at row 1; columns as on screen
  // (1 visit date as regional text, 3 weight kg, 4 oedema "y"/"n",
  // 5 measure "l"/"h", 6 length/height cm, 12 WAZ, 13 HAZ, 14 WHZ).
  virtual const TextTable& visitTable() const = 0;
  virtual int currentRow() const = 0;
  // The date in the date-of-birth field; an invalid date when there is none.
  virtual QDate birthDate() const = 0;
};
