/*
 * Checks the conversion between dates and day numbers, and the translation of strftime patterns
 * into Qt date formats. Both tests walk a table of cases, and the day numbers are checked in both
 * directions.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/qstring_print.h"

namespace {

// Day 0 is 30 December 1899 and earlier dates are negative. 1 March 1900 is 61, that is 2 for 1
// January plus 31 and 28 days, since 1900 was no leap year.
TEST(DateSerial, CountsDaysFromTheLastDaysOf1899) {
  struct Case {
    QDate date;
    qint64 serial;
  };
  const Case cases[] = {
      {QDate(1899, 12, 30), 0},   {QDate(1899, 12, 31), 1},    {QDate(1900, 1, 1), 2},
      {QDate(1899, 12, 29), -1},  {QDate(1900, 3, 1), 61},     {QDate(2000, 1, 1), 36526},
      {QDate(2020, 1, 1), 43831}, {QDate(2006, 2, 17), 38765}, {QDate(1800, 1, 1), -36522},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateSerialDays(c.date), c.serial) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(DateFromSerialDays(c.serial), c.date) << c.serial;
  }
}

// Literal text such as 年 comes out in quotes. A pattern that lacks the day, month or year, like
// "%H:%M" or "%d.%m.", falls back to the ISO format.
TEST(QtDateFormatTest, FromStrftimePatterns) {
  const std::pair<const char*, const char*> cases[] = {
      // The four regional formats of C (taken as ISO), en_US, en_GB and
      // de_DE; a two-digit year shows four digits.
      {"%Y-%m-%d", "yyyy-MM-dd"},
      {"%m/%d/%Y", "MM/dd/yyyy"},
      {"%d/%m/%y", "dd/MM/yyyy"},
      {"%d.%m.%Y", "dd.MM.yyyy"},
      {"%m/%d/%y", "MM/dd/yyyy"},
      {"%D", "MM/dd/yyyy"},
      {"%e. %B %Y", "d. MMMM yyyy"},
      {"%d/%b/%Y", "dd/MMM/yyyy"},
      {"%Y年%m月%d日", "yyyy'年'MM'月'dd'日'"},
      {"%H:%M", "yyyy-MM-dd"},
      {"%d.%m.", "yyyy-MM-dd"},
  };
  for (const auto& [pattern, format] : cases)
    EXPECT_EQ(QtDateFormat(QString::fromUtf8(pattern)), QString::fromUtf8(format)) << pattern;
}

}  // namespace
