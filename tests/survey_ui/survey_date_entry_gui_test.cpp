// Dates typed into the survey grid under the four regional formats, into
// the plain cell and into the pull-down date editor: both give exactly the
// date typed.
#include <QCalendarWidget>
#include <QLineEdit>

#include "common/text.h"
#include "survey_window_support.h"
#include "widgets/date_text_editor.h"

namespace survey_ui_test {
namespace {

struct Regional {
  const char* name;
  char decimal;
  const char* dateFormat;
  const char* today;  // how 21 December 2026 is shown
};
// As the C library gives them (C taken as ISO).
constexpr Regional kFour[] = {{"C", '.', "%Y-%m-%d", "2026-12-21"},
                              {"en_US", '.', "%m/%d/%Y", "12/21/2026"},
                              {"en_GB", '.', "%d/%m/%y", "21/12/2026"},
                              {"de_DE", ',', "%d.%m.%Y", "21.12.2026"}};

const QDate kDay(2026, 12, 21);

// Day, month and year put in the regional order with `separator` between.
QString InOrder(const char* day, const char* month, const char* year, const char* separator) {
  QString text;
  for (const QChar part : RegionalDateOrder) {
    if (!text.isEmpty()) text += QLatin1String(separator);
    text += QLatin1String(part == u'd' ? day : part == u'm' ? month : year);
  }
  return text;
}

class SurveyDateEntry : public SurveyWindowTest {
 protected:
  void SetUp() override {
    SurveyWindowTest::SetUp();
    SetTodayForTesting(kDay);
  }
};

TEST_F(SurveyDateEntry, TypedDatesAreTheDatesTypedInThePlainCellAndThePullDownEditor) {
  const struct Case {
    const char* day;
    const char* month;
    const char* year;
    const char* separator;
    QDate date;
  } cases[] = {
      {"10", "05", "22", "/", QDate(2022, 5, 10)},   {"15", "03", "24", "/", QDate(2024, 3, 15)},
      {"10", "05", "2022", ".", QDate(2022, 5, 10)}, {"1", "2", "2023", "-", QDate(2023, 2, 1)},
      {"10", "05", "22", "", QDate(2022, 5, 10)},    {"10", "05", "2022", "", QDate(2022, 5, 10)},
  };
  for (const Regional& regional : kFour) {
    SCOPED_TRACE(regional.name);
    DetectRegionalFormatsFrom(QLatin1Char(regional.decimal), regional.dateFormat);
    open();
    // A new survey's first survey date is today, with its four-digit year.
    EXPECT_EQ(cell(SurveyDate, 1), regional.today);
    const QString other = InOrder("01", "06", "2020", RegionalDateSeparator.toLatin1().constData());
    int row = 2;
    for (const Case& c : cases) {
      const QString typed = InOrder(c.day, c.month, c.year, c.separator);
      SCOPED_TRACE(typed.toStdString());
      // The typed date in either date column; the other column holds a
      // date of its own, so that the row has an age.
      for (const int column : {BirthDate, SurveyDate}) {
        SCOPED_TRACE(column);
        QString shown[2];
        for (const bool pullDown : {false, true}) {
          SCOPED_TRACE(pullDown ? "pull-down editor" : "plain cell");
          Settings.pull_down_editors = pullDown;
          const QDate measured = column == SurveyDate ? c.date : kDay;
          const QDate born = column == BirthDate ? c.date : QDate(2020, 6, 1);
          enter(SurveyDate, row, column == SurveyDate ? typed : InOrder("21", "12", "2026", "/"));
          enter(BirthDate, row, column == BirthDate ? typed : other);
          grid()->commitEditing();
          Settle();
          EXPECT_EQ(ParseRegionalDate(cell(SurveyDate, row)), measured)
              << cell(SurveyDate, row).toStdString();
          EXPECT_EQ(ParseRegionalDate(cell(BirthDate, row)), born)
              << cell(BirthDate, row).toStdString();
          EXPECT_NEAR(ParseReal(cell(Months, row)), born.daysTo(measured) / 30.4375, 0.006);
          shown[pullDown ? 1 : 0] = cell(column, row);
          ++row;
        }
        EXPECT_EQ(shown[1], shown[0]);
      }
    }
    if (regional.name == std::string("en_GB")) SaveScreenshot(window, "survey_en_GB_typed_dates");
    delete window.data();
    Settle();
  }
}

// The calendar of the pull-down editor starts at the survey's first date
// and writes a four-digit year in the regional form.
TEST_F(SurveyDateEntry, ADatePickedInThePullDownEditorIsARegionalDate) {
  Settings.pull_down_editors = true;
  const char* const picked[] = {"2026-12-20", "12/20/2026", "20/12/2026", "20.12.2026"};
  for (size_t k = 0; k < std::size(kFour); ++k) {
    SCOPED_TRACE(kFour[k].name);
    DetectRegionalFormatsFrom(QLatin1Char(kFour[k].decimal), kFour[k].dateFormat);
    open();
    go(SurveyDate, 2);
    grid()->edit(grid()->currentIndex());
    Settle();
    auto* editor = qobject_cast<DateTextEditor*>(grid()->gridDelegate()->openEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->text().isEmpty()) << "opening writes no date";
    editor->showCalendar();
    auto* calendar = FindChild<QCalendarWidget>(editor, "dateCalendar");
    EXPECT_EQ(calendar->selectedDate(), kDay);
    if (k == 2) SaveScreenshot(calendar, "survey_en_GB_date_calendar");
    editor->pickDate(QDate(2026, 12, 20));
    Settle();
    EXPECT_EQ(cell(SurveyDate, 2), picked[k]);
    grid()->commitEditing();
    delete window.data();
    Settle();
  }
}

}  // namespace
}  // namespace survey_ui_test
