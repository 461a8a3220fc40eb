/*
 * Checks that the date picker turns the regional date pattern into its own display format and
 * accepts the years 100 to 9999.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QWidget>

#include "common/qstring_print.h"
#include "common/regional.h"
#include "widgets/form_kit.h"

namespace {

TEST(FormKitTest, DatePickerShowsTheRegionalDateFromYear100) {
  DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
  QWidget parent;
  QDateEdit* picker = MakeDatePicker(&parent, "picker", QRect(8, 23, 110, 22));
  EXPECT_EQ(picker->objectName(), "picker");
  EXPECT_EQ(picker->geometry(), QRect(8, 23, 110, 22));
  EXPECT_TRUE(picker->calendarPopup());
  EXPECT_EQ(picker->displayFormat(), "dd.MM.yyyy");
  EXPECT_EQ(picker->minimumDate(), QDate(100, 1, 1));
  EXPECT_EQ(picker->maximumDate(), QDate(9999, 12, 31));
  // The formats outlive this test, so a year-first pattern replaces the day-first one.
  DetectRegionalFormatsFrom(QLatin1Char('.'), "%Y-%m-%d");
}

}  // namespace
