/*
 * Checks the main menu as a shown window: how it opens, which windows its buttons open, its About
 * panel and what closing it does. The fixture starts the program, then shows a new menu, and the
 * tests reach its controls by object name through Child. They hold no pointer to the windows a
 * click opens, so they find those by scanning the application's top-level widgets, waiting with
 * WaitUntil because a window may appear or go only after more events. The test of the application
 * title needs no menu and stands outside the fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/main_menu.h"
#include "app/startup.h"
#include "calculator/calculator_window.h"
#include "common/handover.h"
#include "common/help.h"
#include "gui_support.h"
#include "survey/ui/survey_window.h"

namespace {

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start loads the language table and the settings, so it comes before any window is built.
    // A failed ASSERT here skips the test body but still runs TearDown, which copes with a null
    // menu.
    ASSERT_TRUE(StartProgram("/nonexistent").ok);
    menu = std::make_unique<MainMenu>();
    menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  }
  void TearDown() override {
    // The loop runs over a list made beforehand, so deleting a window does not disturb it.
    for (CalculatorWindow* c : Calculators()) delete c;
    menu.reset();
    // The About test installs a lambda that refers to its own local vector, gone by now, so it
    // must not stay installed.
    SetUrlOpenerForTesting(nullptr);
  }
  static std::vector<CalculatorWindow*> Calculators() {
    std::vector<CalculatorWindow*> found;
    // A closed window can stay among the top-level widgets until it is deleted, so only visible
    // ones count.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* c = qobject_cast<CalculatorWindow*>(w); c && c->isVisible()) found.push_back(c);
    return found;
  }
  template <typename T>
  T* Child(const char* name) {
    return FindChild<T>(menu.get(), name);
  }

  // Made before SetUp runs, so the program folder is there when the start looks for it.
  TestProgramFolder folder;
  std::unique_ptr<MainMenu> menu;
};

TEST_F(MainMenuTest, OpeningState) {
  EXPECT_EQ(menu->size(), QSize(489, 507));
  // The comparison is exact: the five trailing blanks belong to the expected caption.
  EXPECT_EQ(Child<QPushButton>("Calculator")->text(), "Anthropometric calculator     ");
  EXPECT_EQ(Child<QPushButton>("Indassess")->text(), "Individual assessment");
  EXPECT_EQ(Child<QPushButton>("survey")->text(), "Nutritional survey (cross-sectional)");
  EXPECT_EQ(Child<QPushButton>("about")->text(), "About");
  EXPECT_EQ(Child<QLabel>("Betaversion")->text(), "Beta version (Feb 17th, 2006)");
  for (const char* name : {"Label1", "Label14"}) {
    QLabel* label = Child<QLabel>(name);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(20, 127, 184)) << name;
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pointSize(), 21);
  }
  EXPECT_TRUE(Child<QPushButton>("Calculator")->isEnabled());
  EXPECT_TRUE(Child<QPushButton>("Indassess")->isEnabled());
  EXPECT_TRUE(Child<QPushButton>("survey")->isEnabled());
  EXPECT_FALSE(Child<QFrame>("Panel1")->isVisible());
  EXPECT_TRUE(ChartMode.isEmpty());
  const QImage shot = SaveScreenshot(menu.get(), "main_menu");
  EXPECT_EQ(shot.pixelColor(5, 300), QColor(Qt::white));
}

TEST_F(MainMenuTest, EscapeAndTheButtonOpenIndependentCalculators) {
  QTest::keyClick(menu.get(), Qt::Key_Escape);
  ASSERT_TRUE(WaitUntil([] { return Calculators().size() == 1; }));
  QTest::mouseClick(Child<QPushButton>("Calculator"), Qt::LeftButton);
  // Must hold before open[0] and open[1] are read, hence ASSERT and not EXPECT.
  ASSERT_TRUE(WaitUntil([] { return Calculators().size() == 2; }));
  const auto open = Calculators();
  EXPECT_NE(open[0], open[1]);
  EXPECT_TRUE(menu->isVisible());
  SaveScreenshot(open[1], "calculator_from_menu");  // with the shipped texts
  // Closing one leaves the other.
  open[0]->close();
  EXPECT_TRUE(WaitUntil([] { return Calculators().size() == 1; }));
}

TEST_F(MainMenuTest, TheSurveyButtonOpensIndependentSurveyWindows) {
  auto surveys = [] {
    std::vector<SurveyWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<SurveyWindow*>(w); s && s->isVisible()) found.push_back(s);
    return found;
  };
  QTest::mouseClick(Child<QPushButton>("survey"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return surveys().size() == 1; }));
  QTest::mouseClick(Child<QPushButton>("survey"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return surveys().size() == 2; }));
  EXPECT_EQ(ActiveModule, "ns");
  const auto open = surveys();
  // Two empty surveys could hold equal contents, so the addresses are compared: each window has a
  // document of its own.
  EXPECT_NE(&open[0]->document(), &open[1]->document());
  // TearDown deletes calculators only, so this test closes its surveys itself and waits until they
  // are gone.
  for (SurveyWindow* s : open) s->close();
  ASSERT_TRUE(WaitUntil([&] { return surveys().empty(); }));
}

TEST_F(MainMenuTest, AboutPanelAndItsLink) {
  std::vector<QUrl> opened;
  // Records the address and answers true, as if a browser had opened it.
  SetUrlOpenerForTesting([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  QTest::mouseClick(Child<QPushButton>("about"), Qt::LeftButton);
  QFrame* panel = Child<QFrame>("Panel1");
  ASSERT_TRUE(panel->isVisible());
  SaveScreenshot(menu.get(), "main_menu_about");

  QLabel* link = Child<QLabel>("Label8");
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_TRUE(link->font().underline());
  QTest::mouseClick(link, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl("http://" + MainMenu::WebAddress()));

  QTest::mouseClick(FindChild<QPushButton>(panel, "BitBtn1"), Qt::LeftButton);
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(MainMenuTest, ClosingTheMenuClosesTheOtherWindows) {
  bool ended = false;
  QObject::connect(menu.get(), &MainMenu::menuClosed, [&] { ended = true; });
  QTest::mouseClick(Child<QPushButton>("Calculator"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([] { return Calculators().size() == 1; }));
  menu->close();
  // Checked without waiting: the signal must come during close(), while the calculators may go a
  // little later.
  EXPECT_TRUE(ended);
  EXPECT_TRUE(WaitUntil([] { return Calculators().empty(); }));
}

}  // namespace

namespace {

TEST_F(MainMenuTest, OpensCentredOnTheScreen) {
  const QRect screen = menu->screen()->availableGeometry();
  // The length is |dx| + |dy|: a centre off by 5 and 3 pixels passes, one off by 5 and 4 does not.
  EXPECT_LE((menu->geometry().center() - screen.center()).manhattanLength(), 8);
  SaveScreenshot(menu.get(), "main_menu_centred");
}

// The title is the application's name only: Qt appends a display name set
// apart to every caption, which would make "Growth chart" read
// "Growth chart — MENSOR-2005".
TEST(ApplicationTitleTest, IsTheNameAndNoSeparateDisplayName) {
  // The name belongs to the whole process, so it is put back for the tests that follow.
  const QString before = QCoreApplication::applicationName();
  SetApplicationTitle();
  EXPECT_EQ(QCoreApplication::applicationName(), "MENSOR-2005");
  // Qt falls back to the application name while no display name is set. This line alone would also
  // pass with the same text set apart; the probe below tells the two cases apart.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "MENSOR-2005");
  // A display name of its own would not follow a change of the name.
  QCoreApplication::setApplicationName(QStringLiteral("probe"));
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
  QCoreApplication::setApplicationName(before);
}

}  // namespace
