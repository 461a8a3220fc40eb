#include <gtest/gtest.h>

#include <QDateEdit>
#include <QWidget>
#include <utility>

#include "common/qstring_print.h"
#include "regional.h"
#include "widgets/form_kit.h"

namespace {

TEST(QtDateFormatTest, FromStrftimePatterns) {
  const std::pair<const char*, const char*> cases[] = {
      {"%d.%m.%Y", "dd.MM.yyyy"},  {"%m/%d/%y", "MM/dd/yy"},
      {"%Y-%m-%d", "yyyy-MM-dd"},  {"%e. %B %Y", "d. MMMM yyyy"},
      {"%d/%b/%Y", "dd/MMM/yyyy"}, {"%Y年%m月%d日", "yyyy'年'MM'月'dd'日'"},
      {"%H:%M", "yyyy-MM-dd"},     {"%d.%m.", "yyyy-MM-dd"},
  };
  for (const auto& [pattern, format] : cases)
    EXPECT_EQ(QtDateFormat(QString::fromUtf8(pattern)), QString::fromUtf8(format)) << pattern;
}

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
  DetectRegionalFormatsFrom(QLatin1Char('.'), "%Y-%m-%d");
}

}  // namespace
