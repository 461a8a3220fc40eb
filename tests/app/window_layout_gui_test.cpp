// Every window of the program as it opens, page by page: no control
// overlaps another one or its group's title and frame, and no caption is
// cut by its control, with the designed texts and with a language file
// whose texts are 40 % longer. The test runs at the scale factors 1, 1.5
// and 2 (QT_SCALE_FACTOR, tests/CMakeLists.txt); screenshots carry the texts
// and the factor.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <utility>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "calculator/calculator_window.h"
#include "charts/growth_chart_window.h"
#include "common/dialogs.h"
#include "common/handover.h"
#include "common/ui/handheld_user_window.h"
#include "engine/indicators.h"
#include "gui_support.h"
#include "individual/ui/assessment_window.h"
#include "layout_checks.h"
#include "survey/import_ui/import_mapping_window.h"
#include "survey/ui/survey_window.h"
#include "widgets/form_kit.h"

namespace {

QString Scale() {
  const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
  return QStringLiteral("_x") + (factor.isEmpty() ? QStringLiteral("1") : QString(factor));
}

// The language file with every text 40 % longer: the text, then as much of
// it again as makes up the length (without mnemonics and placeholders, so
// that a text keeps its key and its arguments).
QByteArray LongerTexts(const QByteArray& file) {
  QByteArray longer;
  for (QByteArray line : file.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty()) continue;
    QByteArray text = line.mid(5);
    QByteArray filler = text;
    filler.replace('&', QByteArray()).replace('%', QByteArray());
    const qsizetype length = (text.size() * 14 + 9) / 10;
    while (text.size() < length && !filler.trimmed().isEmpty()) text += ' ' + filler;
    text.truncate(length);
    longer += line.left(5) + text + "\r\n";
  }
  return longer;
}

class WindowLayout : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      QFile file(folder.file("language.dat"));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray longer = LongerTexts(file.readAll());
      file.close();
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(file.write(longer), longer.size());
    }
    ASSERT_TRUE(StartProgram("/nonexistent").ok);
  }
  void TearDown() override { CloseAllWindows(); }

  // The faults of the window, shown as a user sees it first.
  void Expect(QWidget* window, const char* name) {
    ASSERT_NE(window, nullptr) << name;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name;
    const QString texts = GetParam() ? QStringLiteral("_long") : QString();
    const QStringList faults =
        layout_checks::LayoutFaults(window, QStringLiteral("layout_") + name + texts + Scale());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
  }

  TestProgramFolder folder;
};

TEST_P(WindowLayout, MainMenuAndCalculator) {
  Expect(new MainMenu, "main_menu");
  Expect(new CalculatorWindow, "calculator");
  Expect(new HandheldUserWindow, "user_data");
}

// The About panel lies over the menu's buttons; a menu widened for longer
// captions must not leave a strip of them showing beside it.
TEST_P(WindowLayout, TheAboutPanelCoversTheMenuButtons) {
  auto* menu = new MainMenu;
  menu->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseClick(FindChild<QPushButton>(menu, "about"), Qt::LeftButton);
  auto* panel = FindChild<QFrame>(menu, "Panel1");
  ASSERT_TRUE(panel->isVisible());
  SaveScreenshot(menu, QStringLiteral("layout_main_menu_about") +
                           (GetParam() ? QStringLiteral("_long") : QString()) + Scale());
  const QRect covered(panel->mapTo(menu, QPoint(0, 0)), panel->size());
  for (const char* name : {"Calculator", "Indassess", "survey", "about"}) {
    auto* button = FindChild<QPushButton>(menu, name);
    const QRect shown(button->mapTo(menu, QPoint(0, 0)), button->size());
    EXPECT_LE(covered.left(), shown.left()) << name;
    EXPECT_GE(covered.right(), shown.right()) << name;
  }
}

TEST_P(WindowLayout, GrowthChartOfTheCalculatorAndOfAllVisits) {
  for (const char reference : {kReferenceGrowthStandard, kReferenceNchs}) {
    SCOPED_TRACE(reference);
    const QString suffix = reference == kReferenceNchs ? "_nchs" : "";
    ChartRequest request;
    request.reference = reference;
    request.record = CalcRecord;
    request.activeModule = ActiveModule;
    request.code = QStringLiteral("WA");
    request.mode = QStringLiteral("calc");
    Expect(new GrowthChartWindow(request), ("growth_chart_calc" + suffix).toLatin1().constData());
    request.mode = QStringLiteral("multi");
    Expect(new GrowthChartWindow(request), ("growth_chart_multi" + suffix).toLatin1().constData());
  }
}

// The calculator (both pages) and the growth chart window (the groups and
// buttons below the chart, for either reference and opener) are laid out
// by their forms throughout, so that texts and fonts find room.
TEST_P(WindowLayout, CalculatorAndGrowthChartPlaceNothingByHand) {
  std::vector<std::pair<QWidget*, QString>> windows = {{new CalculatorWindow, "calculator"}};
  for (const char reference : {kReferenceGrowthStandard, kReferenceNchs}) {
    for (const char* mode : {"calc", "multi"}) {
      ChartRequest request;
      request.reference = reference;
      request.record = CalcRecord;
      request.activeModule = ActiveModule;
      request.code = QStringLiteral("WA");
      request.mode = QString::fromLatin1(mode);
      windows.emplace_back(
          new GrowthChartWindow(request),
          QStringLiteral("growth chart %1 %2").arg(QChar::fromLatin1(reference)).arg(mode));
    }
  }
  for (const auto& [window, name] : windows) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name.toStdString();
    const QStringList faults = layout_checks::PlacedByHand(window, name);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
  }
}

// The same two windows, as they show, with their font half as large
// again: fitted again (as when they are created), their layouts make room.
TEST_P(WindowLayout, CalculatorAndGrowthChartMakeRoomForALargerFont) {
  ChartRequest request;
  request.reference = kReferenceGrowthStandard;
  request.record = CalcRecord;
  request.activeModule = ActiveModule;
  request.code = QStringLiteral("WA");
  request.mode = QStringLiteral("multi");
  const std::pair<QWidget*, const char*> windows[] = {
      {new CalculatorWindow, "calculator"}, {new GrowthChartWindow(request), "growth_chart_multi"}};
  for (const auto& [window, name] : windows) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name;
    const QSize before = window->size();
    QFont larger = window->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setFont(larger);
    FixLaidOutSize(window);
    EXPECT_GT(window->height(), before.height()) << name << ": the window grows with its font";
    Expect(window, (std::string(name) + "_larger_font").c_str());
  }
}

TEST_P(WindowLayout, AssessmentWindowAndItsCompanions) {
  auto* window = new AssessmentWindow;
  Expect(window, "assessment");
  auto trigger = [window](const char* name) {
    return [window, name] {
      if (auto* a = window->findChild<QAction*>(QLatin1String(name))) a->trigger();
    };
  };
  Expect(OpenedWindow("ArchiveWindow", trigger("RestoreFromArchive")), "archive");
  Expect(
      OpenedWindow("SearchWindow", [window] { FindChild<QPushButton>(window, "Search")->click(); }),
      "search");
  Expect(OpenedWindow("AssessmentOptionsWindow", trigger("Options1")), "assessment_options");
  QWidget* milestones = OpenedWindow("MilestonesWindow", trigger("MotorMilestones1"));
  Expect(milestones, "motor_milestones");
  if (milestones)
    Expect(OpenedWindow("MilestoneChartWindow",
                        [milestones] { FindChild<QPushButton>(milestones, "BitBtn2")->click(); }),
           "milestone_chart");
}

TEST_P(WindowLayout, SurveyWindowAndItsCompanions) {
  auto* window = new SurveyWindow;
  // The results page of an empty survey says that there is nothing to draw.
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform(QStringLiteral("Too few children"));
  Expect(window, "survey");
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join(u'\n').toStdString();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  Expect(OpenedWindow("SurveyFilterWindow",
                      [window] { FindChild<QPushButton>(window, "buttonFilter")->click(); }),
         "survey_filter");
  Expect(OpenedWindow("SurveyOptionsWindow",
                      [window] { FindChild<QAction>(window, "actionOptions")->trigger(); }),
         "survey_options");
  std::vector<ImportField> fields;
  for (const char* name : {"SURVDATE", "CLUSTER", "SEX", "BIRTHDAT", "WEIGHT"})
    fields.push_back({QString::fromLatin1(name), 1, 6});
  Expect(new ImportMappingWindow(fields, QStringLiteral("KIDS.REC")), "import_mapping");
}

// The survey window's form grows with a larger font too (10 points
// against its 8): captions stay whole and controls apart.
TEST_P(WindowLayout, SurveyWindowWithALargerFont) {
  auto* window = new SurveyWindow;
  window->setFont(QFont(QStringLiteral("Liberation Sans"), 10));
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform(QStringLiteral("Too few children"));
  Expect(window, "survey_10pt");
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join(u'\n').toStdString();
}

// Every entry of every menu has a mnemonic of its own within its menu, so
// that the whole program can be worked from the keyboard.
TEST_P(WindowLayout, EveryMenuEntryHasItsOwnMnemonic) {
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform(QStringLiteral("Too few children"));
  for (QWidget* window :
       {static_cast<QWidget*>(new AssessmentWindow), static_cast<QWidget*>(new SurveyWindow)}) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<QList<QAction*>> menus = {bar->actions()};
    for (QAction* title : bar->actions())
      if (title->menu() != nullptr) menus.push_back(title->menu()->actions());
    for (const QList<QAction*>& entries : menus) {
      QStringList seen;
      for (const QAction* action : entries) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty()) continue;
        const QString text = action->text();
        const qsizetype mark = text.indexOf(QRegularExpression("&[^&]"));
        ASSERT_GE(mark, 0) << window->metaObject()->className() << ": " << text.toStdString();
        const QString key = text.mid(mark + 1, 1).toLower();
        EXPECT_FALSE(seen.contains(key)) << text.toStdString();
        seen << key;
      }
    }
    QMenu* first = bar->actions().front()->menu();
    first->popup(window->mapToGlobal(QPoint(0, bar->height())));
    Settle();
    SaveScreenshot(first, QStringLiteral("menu_mnemonics_") + window->metaObject()->className() +
                              (GetParam() ? QStringLiteral("_long") : QString()) + Scale());
    first->hide();
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, WindowLayout, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& texts) {
                           return texts.param ? "FortyPercentLonger" : "Designed";
                         });

}  // namespace
