// What a user meets around the calculator's numbers: a typed date of birth
// that cannot be read, the date fields' years, the captions a language file
// gives, and where a further calculator opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <memory>
#include <vector>

#include "calculator/calculator_window.h"
#include "common/clock.h"
#include "common/handover.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "engine/reference_table.h"
#include "gui_support.h"
#include "widgets/form_kit.h"

namespace {

// Ages are counted back from this day. A birth on 17.01.2005 is 13 months before it, which gives
// the "1 yr, 1 mo (13 mo)" of the first test.
const QDate kToday(2006, 2, 17);

class CalculatorEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTodayForTesting(kToday);
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    // A wrong record count is a fatal failure, so googletest skips the test body instead of
    // comparing results from a partly loaded table.
    ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, ReferenceTable), kReferenceRecordCount);
    ChartCode.clear();
  }
  void TearDown() override { windows.clear(); }

  // The returned pointer stays owned by the windows list and is valid until that entry is reset or
  // the list cleared. EXPECT is used because ASSERT cannot be used in a function that returns a
  // value.
  CalculatorWindow* open() {
    windows.push_back(std::make_unique<CalculatorWindow>());
    CalculatorWindow* window = windows.back().get();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    // A filled Label55 is the sign that the first calculation has finished.
    EXPECT_TRUE(WaitUntil([&] { return !label(window, "Label55")->text().isEmpty(); }));
    Settle();
    return window;
  }
  static QLabel* label(QWidget* window, const char* name) {
    return FindChild<QLabel>(window, name);
  }
  static QLineEdit* field(QWidget* window, const char* name) {
    return FindChild<QLineEdit>(window, name);
  }
  // Selecting first makes the first key replace the old text. The window sees each text on the
  // way, so "20" typed as a year passes through "2".
  static void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // Both signs are required: the background colour and a tooltip that is not empty.
  static bool marked(const QWidget* w) {
    return w->palette().color(QPalette::Base) == kUnreadableColour && !w->toolTip().isEmpty();
  }

  // Owns the windows in opening order. A test may reset one entry to close that window; the null
  // stays in the list and back() is still the newest.
  std::vector<std::unique_ptr<CalculatorWindow>> windows;
};

TEST_F(CalculatorEntryTest, AnUnreadableTypedBirthDateIsMarkedAndKeptAsTyped) {
  CalculatorWindow* window = open();
  QLineEdit* month = field(window, "b_month");
  type(month, "1");  // born 17.01.2005
  const QString age = label(window, "Label7")->text();
  ASSERT_EQ(age, "Age: 1 yr, 1 mo (13 mo)");
  // Sent without selecting, so the 3 is appended to the 1 and the field holds month 13.
  QTest::keyClicks(month, "3");
  EXPECT_EQ(month->text(), "13");
  EXPECT_TRUE(marked(month)) << "the results use the last date that could be read";
  EXPECT_FALSE(marked(field(window, "b_day")));
  EXPECT_FALSE(marked(field(window, "b_year")));
  EXPECT_EQ(label(window, "Label7")->text(), age);
  SaveScreenshot(window, "calculator_unreadable_birth_month");

  // A year half typed is marked too; finishing it reads the date.
  type(month, "2");
  EXPECT_FALSE(marked(month));
  QLineEdit* year = field(window, "b_year");
  type(year, "20");
  EXPECT_TRUE(marked(year));
  QTest::keyClicks(year, "04");
  EXPECT_FALSE(marked(year));
  // Day 17 and month 2 were already in the fields, so completing the year yields 17.02.2004,
  // exactly two years before the fixed today.
  EXPECT_EQ(FindChild<QDateEdit>(window, "birthdate")->date(), QDate(2004, 2, 17));
  EXPECT_EQ(label(window, "Label7")->text(), "Age: 2 yr, 0 mo (24 mo)");
}

TEST_F(CalculatorEntryTest, DateFieldsShowFourDigitYearsInTheRegionalOrder) {
  struct Case {
    const char* format;
    const char* shown;
  };
  // The first two formats ask for two-digit years and must still show 2006 in full.
  const Case cases[] = {{"%d/%m/%y", "17/02/2006"},
                        {"%m/%d/%y", "02/17/2006"},
                        {"%d.%m.%Y", "17.02.2006"},
                        {"%Y-%m-%d", "2006-02-17"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    DetectRegionalFormatsFrom(QLatin1Char('.'), c.format);
    CalculatorWindow* window = open();
    EXPECT_EQ(FindChild<QDateEdit>(window, "examdate")->text(), c.shown);
    if (QString(c.format) == "%d/%m/%y") SaveScreenshot(window, "calculator_en_GB_dates");
    // Closes the window so that the next case has just its own, built under its own format.
    windows.clear();
  }
}

TEST_F(CalculatorEntryTest, ALanguageLineOfOnlyItsNumberEmptiesTheCaption) {
  TestProgramFolder folder;
  QFile file(folder.file("language.dat"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The first line has a number and no text, the second a number and a caption. The file is closed
  // before loading so that these bytes are on disk.
  file.write("0822\r\n0839 Weight-for-age\r\n");
  file.close();
  ASSERT_TRUE(LoadLanguageTable(folder.file("language.dat")));
  CalculatorWindow* window = open();
  EXPECT_EQ(label(window, "Label2")->text(), "") << "entry 822 is there, and empty";
  EXPECT_EQ(label(window, "Label39")->text(), "Weight-for-age");
  EXPECT_EQ(label(window, "Label1")->text(), "QOR standards") << "entry 1076 has no line";
  EXPECT_EQ(window->windowTitle(), "Anthropometric calculator");
  SaveScreenshot(window, "calculator_empty_language_line");
  // The table is global, so its captions would otherwise reach the tests that run later.
  for (QString& entry : LanguageTable) entry.clear();
}

TEST_F(CalculatorEntryTest, ASecondCalculatorOpensATitleBarFurtherDownAndRight) {
  CalculatorWindow* first = open();
  const QRect screen = first->screen()->availableGeometry();
  // The distance is the horizontal plus the vertical offset of the two centres, with up to 8
  // pixels allowed.
  EXPECT_LE((first->geometry().center() - screen.center()).manhattanLength(), 8)
      << "the first one is centred";
  CalculatorWindow* second = open();
  const int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
  ASSERT_GT(step, 0);
  EXPECT_EQ(second->pos(), first->pos() + QPoint(step, step));
  EXPECT_TRUE(screen.contains(second->geometry()));
  // Closing the first frees its place for the next one.
  windows.front().reset();
  // The second window is still open here, so the place depends on which positions are taken and
  // not on how many windows were opened before.
  CalculatorWindow* third = open();
  EXPECT_LE((third->geometry().center() - screen.center()).manhattanLength(), 8);
  SaveScreenshot(second, "calculator_second_window");
}

}  // namespace
