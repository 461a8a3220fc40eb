// The motor milestones window opened from the assessment window: the visit
// list, loading and storing visits, confirming and resetting a milestone,
// the refused visits, and what the assessment window learns of the stores.
#include <QComboBox>
#include <QImage>
#include <QPushButton>

#include "individual_ui/assessment_gui_support.h"
#include "milestones/ui/milestone_chart_window.h"
#include "milestones/ui/milestones_window.h"

namespace assessment_test {
namespace {

class MotorMilestonesTest : public AssessmentTest {
 protected:
  void SetUp() override {
    AssessmentTest::SetUp();
    SetMilestonePrinterForTesting(nullptr);
    open();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<MilestoneChartWindow*>(w)) delete w;
    SetMilestonePrinterForTesting(std::nullopt);
    AssessmentTest::TearDown();
  }

  // The child and its visits; the cells as given, nothing unsaved.
  void putVisits(const QDate& birth, const std::vector<QString>& dates) {
    setBirth(birth);
    TextTable& visits = window->visitTable();
    for (size_t i = 0; i < dates.size(); ++i)
      visits.setText(VisitColumn::kDate, static_cast<int>(i) + 1, dates[i]);
    window->visitTableChanged();
    window->setUnsavedChanges(false);
  }
  void setCell(int column, int row, const QString& text) {
    window->visitTable().setText(column, row, text);
    window->visitTableChanged();
  }
  MilestonesWindow* openAt(int row) {
    window->setCurrentVisitCell(VisitColumn::kDate, row);
    action("MotorMilestones1")->trigger();
    Settle();
    return window->findChild<MilestonesWindow*>();
  }
  // A pick in the visit list, as the keyboard makes it.
  static void pick(MilestonesWindow* form, int entry) {
    auto* list = FindChild<QComboBox>(form, "ComboBox1");
    list->setFocus();
    // One key per step: a refused pick puts the list back.
    const int steps = entry - list->currentIndex();
    for (int i = 0; i < std::abs(steps); ++i)
      QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    Settle();
  }
  static QCheckBox* box(MilestonesWindow* form, const char* prefix, int n) {
    return FindChild<QCheckBox>(
        form, qPrintable(prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))));
  }
  static QPushButton* reset(MilestonesWindow* form, int k) {
    return FindChild<QPushButton>(form, qPrintable(QStringLiteral("rb0%1").arg(k)));
  }
  // Every criterion box 1..19 that is enabled.
  static std::vector<int> enabledCriteria(MilestonesWindow* form) {
    std::vector<int> on;
    for (int n = 1; n <= kMilestoneCriteria; ++n)
      if (box(form, "mc", n)->isEnabled()) on.push_back(n);
    return on;
  }
  QStringList column(int c, int rows) const {
    QStringList texts;
    for (int r = 1; r <= rows; ++r) texts << cell(c, r);
    return texts;
  }
};

// Born 1 January 2005; visits at 3, 6, 9 and 12 months.
const std::vector<QString> kFourVisits = {"01.04.2005", "01.07.2005", "01.10.2005", "01.01.2006"};

TEST_F(MotorMilestonesTest, AVisitAtATimeWithConfirmResetAndStoring) {
  putVisits(QDate(2005, 1, 1), kFourVisits);
  // Sitting achieved at visit 2.
  setCell(AssessedColumn(1), 2, "y");
  setCell(ObservedColumn(1), 2, "y");
  window->setUnsavedChanges(false);

  MilestonesWindow* form = openAt(2);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowModality(), Qt::WindowModal);
  EXPECT_EQ(form->parentWidget(), window.data());
  auto* list = FindChild<QComboBox>(form, "ComboBox1");
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->itemText(3), "01.01.2006");
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_EQ(FindChild<QLabel>(form, "Label4")->text(), " 5.9");  // 181 days
  EXPECT_EQ(form->MilestoneVisitRow, 2);
  // Opening carried the achievement forward, and the window knows.
  EXPECT_EQ(column(ObservedColumn(1), 4), (QStringList{"", "y", "y", "y"}));
  EXPECT_EQ(column(AssessedColumn(1), 4), (QStringList{"", "y", "", ""}));
  EXPECT_EQ(cell(VisitColumn::kMilestones, 3), "0 ass., 1 obs.");
  EXPECT_TRUE(saveEnabled());

  // Visits 3 and 4 show it observed, with no question while they load.
  for (const int entry : {2, 3}) {
    pick(form, entry);
    EXPECT_EQ(form->MilestoneVisitRow, entry + 1);
    EXPECT_TRUE(box(form, "co", 1)->isChecked()) << entry;
    EXPECT_TRUE(box(form, "mc", 1)->isChecked() && box(form, "mc", 2)->isChecked()) << entry;
    EXPECT_TRUE(reset(form, 1)->isEnabled()) << entry;
    EXPECT_FALSE(box(form, "ca", 1)->isEnabled()) << entry;
    EXPECT_FALSE(box(form, "co", 2)->isChecked()) << entry;
    EXPECT_TRUE(box(form, "ca", 2)->isEnabled()) << entry;
    EXPECT_TRUE(enabledCriteria(form).empty()) << entry;
  }
  EXPECT_TRUE(dialogs.calls().empty());

  // At visit 3: standing with assistance ticked through and confirmed.
  pick(form, 2);
  click(box(form, "ca", 2));
  EXPECT_EQ(enabledCriteria(form), (std::vector<int>{3, 4, 5}));
  click(box(form, "mc", 3));
  click(box(form, "mc", 4));
  EXPECT_TRUE(dialogs.calls().empty()) << "not all ticked yet";
  dialogs.expectAsk(Lang(819), Dialogs::Answer::Yes);
  click(box(form, "mc", 5));
  EXPECT_TRUE(box(form, "co", 2)->isChecked());
  EXPECT_TRUE(box(form, "ca", 2)->isChecked());
  EXPECT_FALSE(box(form, "ca", 2)->isEnabled());
  EXPECT_TRUE(reset(form, 2)->isEnabled());
  EXPECT_TRUE(enabledCriteria(form).empty());
  // Another milestone's Assessed brings its own boxes back.
  click(box(form, "ca", 3));
  EXPECT_EQ(enabledCriteria(form), (std::vector<int>{6, 7, 8}));
  // Crawling ticked through and declined: not observed, criteria stay.
  click(box(form, "mc", 6));
  click(box(form, "mc", 7));
  dialogs.expectAsk(Lang(819), Dialogs::Answer::No);
  click(box(form, "mc", 8));
  EXPECT_FALSE(box(form, "co", 3)->isChecked());
  EXPECT_TRUE(box(form, "mc", 8)->isChecked());

  // Picking visit 4 stores visit 3 and carries forward (visits 2 and 4
  // were stored as shown when they were left before).
  window->setUnsavedChanges(false);
  pick(form, 3);
  EXPECT_EQ(column(AssessedColumn(2), 4), (QStringList{"", "n", "y", "n"}));
  EXPECT_EQ(column(ObservedColumn(2), 4), (QStringList{"", "n", "y", "y"}));
  EXPECT_EQ(column(AssessedColumn(3), 4), (QStringList{"", "n", "y", "n"}));
  EXPECT_EQ(column(ObservedColumn(3), 4), (QStringList{"", "n", "n", "n"}));
  // Sitting shows as observed at visit 3 but was never ticked "Assessed" there.
  EXPECT_EQ(cell(VisitColumn::kMilestones, 3), "2 ass., 2 obs.");
  EXPECT_TRUE(saveEnabled());

  // Reset of sitting at visit 3: visits 1 to 3 not observed, visit 4 kept.
  pick(form, 2);
  dialogs.expectAsk(Lang(821), Dialogs::Answer::Yes);
  click(reset(form, 1));
  EXPECT_EQ(column(ObservedColumn(1), 4), (QStringList{"n", "n", "n", "y"}));
  EXPECT_FALSE(box(form, "co", 1)->isChecked());
  EXPECT_FALSE(box(form, "ca", 1)->isChecked());
  EXPECT_TRUE(box(form, "ca", 1)->isEnabled());
  EXPECT_FALSE(box(form, "mc", 1)->isChecked() || box(form, "mc", 1)->isEnabled());
  // A declined Reset changes nothing.
  dialogs.expectAsk(Lang(821), Dialogs::Answer::No);
  click(reset(form, 2));
  EXPECT_TRUE(box(form, "co", 2)->isChecked());

  SaveScreenshot(form, "motor_milestones");
  const QPointer<MilestonesWindow> guard(form);
  form->close();
  Settle();
  EXPECT_TRUE(guard.isNull()) << "frees itself";
  EXPECT_EQ(column(AssessedColumn(1), 4), (QStringList{"", "y", "n", "n"}));
}

TEST_F(MotorMilestonesTest, AVisitOverTwoYearsIsRefusedAndTheShownOneStoredOnClose) {
  // Born 1 January 2004: visits at 10, 20 and 30 months.
  putVisits(QDate(2004, 1, 1), {"01.11.2004", "01.09.2005", "01.07.2006"});
  MilestonesWindow* form = openAt(2);
  ASSERT_NE(form, nullptr);
  auto* list = FindChild<QComboBox>(form, "ComboBox1");
  EXPECT_EQ(list->count(), 3);
  EXPECT_FALSE(saveEnabled()) << "nothing to carry forward";
  click(box(form, "ca", 1));  // ticked at the 20-month visit

  dialogs.expectInform(Lang(893));
  pick(form, 2);
  EXPECT_EQ(form->MilestoneVisitRow, 2);
  EXPECT_EQ(list->currentIndex(), 1) << "the list shows the visit on screen";
  EXPECT_EQ(FindChild<QLabel>(form, "Label4")->text(), "20.0");
  EXPECT_EQ(CalcRecord.age_days, 609);
  EXPECT_TRUE(box(form, "ca", 1)->isChecked()) << "the boxes keep the shown visit";

  form->close();
  Settle();
  EXPECT_EQ(cell(AssessedColumn(1), 2), "y");
  EXPECT_EQ(cell(ObservedColumn(1), 2), "n");
  EXPECT_EQ(cell(AssessedColumn(1), 3), "") << "the refused visit is not written";
  EXPECT_EQ(cell(VisitColumn::kMilestones, 2), "1 ass., 0 obs.");
  EXPECT_TRUE(saveEnabled()) << "the ticks are a change to save";
  EXPECT_EQ(window->currentVisitRow(), 2) << "the visit table keeps its place";
}

TEST_F(MotorMilestonesTest, AnUnreadableVisitDateIsRefusedLikeAnOldVisit) {
  putVisits(QDate(2005, 1, 1), {"01.04.2005", "1.x.2005", "01.10.2005"});
  MilestonesWindow* form = openAt(3);
  ASSERT_NE(form, nullptr);
  dialogs.expectInform("1.x.2005");
  pick(form, 1);
  EXPECT_EQ(form->MilestoneVisitRow, 3);
  EXPECT_EQ(FindChild<QComboBox>(form, "ComboBox1")->currentIndex(), 2);
  EXPECT_EQ(FindChild<QLabel>(form, "Label4")->text(), " 8.9");  // 273 days
  EXPECT_EQ(CalcRecord.age_days, 273);
  form->close();
}

TEST_F(MotorMilestonesTest, OnlyAListedVisitUpToTwoYearsOpensTheWindow) {
  // Born 1 January 2004; row 4 has no date, row 5 lies below that gap.
  putVisits(QDate(2004, 1, 1), {"01.11.2004", "01.09.2005", "01.07.2006", "", "01.10.2005"});
  for (const int row : {3, 4, 5}) {
    dialogs.expectInform(Lang(881));
    EXPECT_EQ(openAt(row), nullptr) << row;
  }
  get<QCheckBox>("DOBunknown")->setChecked(true);
  dialogs.expectInform(Lang(881));
  EXPECT_EQ(openAt(1), nullptr) << "birth unknown";
  get<QCheckBox>("DOBunknown")->setChecked(false);

  // Entering the milestone column opens it as the command does.
  window->setCurrentVisitCell(VisitColumn::kSsf, 1);
  clickCell(VisitColumn::kMilestones, 1);
  MilestonesWindow* form = window->findChild<MilestonesWindow*>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->MilestoneVisitRow, 1);
  form->close();
}

TEST_F(MotorMilestonesTest, TheWindowGoesWithItsAssessmentWindow) {
  putVisits(QDate(2005, 1, 1), kFourVisits);
  const QPointer<MilestonesWindow> form = openAt(1);
  ASSERT_FALSE(form.isNull());
  click(box(form, "ca", 1));
  delete window.data();
  Settle();
  EXPECT_TRUE(form.isNull()) << "nothing left to store into";
}

TEST_F(MotorMilestonesTest, TheChartShowsTheUnsavedBoxesAndOutlivesTheWindow) {
  // Sitting assessed and missed at 10 months, past its window end.
  putVisits(QDate(2005, 1, 1), {"01.04.2005", "01.07.2005", "01.11.2005", "01.01.2006"});
  setCell(AssessedColumn(1), 3, "y");
  setCell(ObservedColumn(1), 3, "n");
  MilestonesWindow* form = openAt(4);
  ASSERT_NE(form, nullptr);
  click(box(form, "ca", 6));  // walking alone assessed, not stored yet
  FindChild<QPushButton>(form, "BitBtn2")->click();
  Settle();
  MilestoneChartWindow* chart = VisibleTopLevel<MilestoneChartWindow>();
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(CalcRecord.age_days, 365);
  EXPECT_EQ(ChartColourOf(chart->data(), 6), MilestoneColour::Blue);
  EXPECT_EQ(ChartColourOf(chart->data(), 1), MilestoneColour::Rose);
  EXPECT_EQ(ChartColourOf(chart->data(), 2), MilestoneColour::Grey);
  SaveScreenshot(chart, "milestone_chart_from_window");

  form->close();
  Settle();
  // Printing afterwards draws what was snapshotted.
  QImage paper = NewMilestoneImage(kMilestonePrintScale);
  SetMilestonePrinterForTesting(&paper);
  FindChild<QPushButton>(chart, "Print")->click();
  const MilestoneBar& walking = kMilestoneBars[5];
  EXPECT_EQ(paper.pixelColor((walking.left + 10) * 7, (walking.top + 3) * 7),
            RgbOf(MilestoneColour::Blue));
  const MilestoneBar& sitting = kMilestoneBars[0];
  EXPECT_EQ(paper.pixelColor((sitting.left + 10) * 7, (sitting.top + 3) * 7),
            RgbOf(MilestoneColour::Rose));
}

}  // namespace
}  // namespace assessment_test
