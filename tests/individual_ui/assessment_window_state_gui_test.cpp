// What the assessment window shows of its own state: the unsaved mark that
// follows the content, cells that cannot be read, the indicator panel that
// follows the current row, and editors that are closed through their own
// grid only.
#include <QComboBox>
#include <QTabWidget>

#include "assessment_gui_support.h"
#include "charts/growth_chart_window.h"
#include "common/language_entries.h"
#include "widgets/form_kit.h"

namespace assessment_test {
namespace {

// A stored girl with three visits, loaded from the child list.
class AssessmentStateTest : public AssessmentTest {
 protected:
  void SetUp() override {
    AssessmentTest::SetUp();
    ChildRecord child;
    child.family_name = QStringLiteral("Okafor");
    child.first_name = QStringLiteral("Ada");
    child.id = QStringLiteral("7");
    child.sex = QStringLiteral("f");
    child.birth_date = QStringLiteral("01.06.2004");
    const char* visits[][3] = {
        {"01.07.2004", "4.8", "55"}, {"01.12.2004", "7.4", "66"}, {"01.06.2005", "9.1", "74"}};
    for (const auto& [date, kg, cm] : visits) {
      VisitRecord visit;
      visit.field(VisitColumn::kDate) = date;
      visit.field(VisitColumn::kWeight) = kg;
      visit.field(VisitColumn::kOedema) = "n";
      visit.field(VisitColumn::kMeasure) = "l";
      visit.field(VisitColumn::kLength) = cm;
      child.visits.push_back(visit);
    }
    {
      ChildDatabase db;
      ASSERT_TRUE(db.OpenChildDatabase());
      ASSERT_TRUE(db.SaveChild(child));
    }
    open();
    list()->setCurrentRow(0);
    window->loadSelectedChild();
    Settle();
    ASSERT_EQ(cell(VisitColumn::kDate, 3), "01.06.2005");
    ASSERT_FALSE(saveEnabled());
  }
  // The panel's weight-for-age z-score is the one of the table's row.
  bool panelShowsRow(int row) const {
    return label("WaZ")->text().trimmed() == cell(VisitColumn::kWaz, row).trimmed();
  }
  void backToTheWindow() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    Settle();
  }
};

TEST_F(AssessmentStateTest, TheUnsavedMarkFollowsTheContent) {
  // Clicking visit cells changes nothing.
  for (const auto& [column, row] : {std::pair{VisitColumn::kDate, 2},
                                    {VisitColumn::kWeight, 3},
                                    {VisitColumn::kLength, 1},
                                    {VisitColumn::kWaz, 2}}) {
    clickCell(column, row);
    EXPECT_FALSE(saveEnabled()) << column << "," << row;
  }
  // Nor does coming back from a growth chart.
  clickCell(VisitColumn::kDate, 2);
  get<QPushButton>("WaGraph")->click();
  GrowthChartWindow* chart = VisibleTopLevel<GrowthChartWindow>();
  ASSERT_NE(chart, nullptr);
  chart->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(chart));
  chart->close();
  backToTheWindow();
  EXPECT_FALSE(saveEnabled()) << "back from the chart";

  // An edit sets the mark, undoing it takes the mark away again.
  commitCell(VisitColumn::kWeight, 2, "7.6");
  EXPECT_TRUE(saveEnabled());
  commitCell(VisitColumn::kWeight, 2, "7.4");
  EXPECT_FALSE(saveEnabled());
  // Typing into a cell's editor counts before the editor is left.
  window->setCurrentVisitCell(VisitColumn::kWeight, 2);
  grid()->setFocus();
  grid()->edit(grid()->textModel()->cellIndex(VisitColumn::kWeight, 2));
  Settle();
  ASSERT_NE(grid()->gridDelegate()->openEditor(), nullptr);
  EXPECT_FALSE(saveEnabled()) << "an editor opened is no change";
  typeKeys("5");
  Settle();
  EXPECT_TRUE(saveEnabled()) << "typed into the open editor";
  pressKey(Qt::Key_Escape);
  Settle();
  EXPECT_EQ(cell(VisitColumn::kWeight, 2), "7.4");
  clickCell(VisitColumn::kDate, 1);
  EXPECT_FALSE(saveEnabled());
  typeInto(edit("FirstName"), "Adaeze");
  EXPECT_TRUE(saveEnabled());
  SaveScreenshot(window, "assessment_changed_child");
  typeInto(edit("FirstName"), "Ada");
  EXPECT_FALSE(saveEnabled());

  // After a save, what is on screen is what is stored: Exit asks nothing
  // (an unexpected question would fail the test).
  commitCell(VisitColumn::kLength, 3, "74.5");
  ASSERT_TRUE(saveEnabled());
  action("FileSave")->trigger();
  EXPECT_FALSE(saveEnabled());
  EXPECT_EQ(stored("Okafor Ada 7")->visits[2].field(VisitColumn::kLength), "74.5");
  clickCell(VisitColumn::kDate, 1);
  action("FileExit")->trigger();
  EXPECT_TRUE(WaitUntil([this] { return window.isNull(); }));
}

TEST_F(AssessmentStateTest, CellsThatCannotBeReadAreMarkedAndKeptAsTyped) {
  const auto shownAsUnreadable = [this](int column, int row) {
    TextTableModel* model = grid()->textModel();
    const QModelIndex index = model->cellIndex(column, row);
    return model->data(index, Qt::BackgroundRole).value<QBrush>().color() == kUnreadableColour &&
           !model->data(index, Qt::ToolTipRole).toString().isEmpty();
  };
  struct Case {
    int column;
    const char* text;
    bool unreadable;
  };
  const Case cases[] = {
      {VisitColumn::kDate, "15.13.2023", true},  {VisitColumn::kDate, "yesterday", true},
      {VisitColumn::kDate, "01.12.2004", false}, {VisitColumn::kWeight, "abc", true},
      {VisitColumn::kWeight, "7,4", false},      {VisitColumn::kLength, "6x6", true},
      {VisitColumn::kLength, "", false},         {VisitColumn::kMuac, "1..2", true},
      {VisitColumn::kObserver, "abc", false},  // a name, not a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << " " << c.text);
    commitCell(c.column, 2, c.text);
    EXPECT_EQ(cell(c.column, 2), c.text) << "nothing typed is changed";
    EXPECT_EQ(shownAsUnreadable(c.column, 2), c.unreadable);
  }
  // The rows below an unreadable date get no z-scores, and the date says
  // why.
  commitCell(VisitColumn::kDate, 2, "15.13.2023");
  commitCell(VisitColumn::kWeight, 3, "9.3");
  EXPECT_TRUE(shownAsUnreadable(VisitColumn::kDate, 2));
  EXPECT_FALSE(shownAsUnreadable(VisitColumn::kDate, 3));
  commitCell(VisitColumn::kWeight, 2, "abc");
  SaveScreenshot(window, "assessment_unreadable_cells");
}

// Below a visit whose date cannot be read the table computes no z-scores,
// and the panel, showing such a row, shows none either; once the date can
// be read, both show the row's z-scores again.
TEST_F(AssessmentStateTest, BelowAnUnreadableDateThePanelShowsWhatTheRowShows) {
  commitCell(VisitColumn::kDate, 2, "15.13.2004");
  window->setCurrentVisitCell(VisitColumn::kWeight, 3);
  commitCell(VisitColumn::kWeight, 3, "9.3");
  window->showCurrentVisit();
  ASSERT_EQ(window->currentVisitRow(), 3);
  for (const int column : {VisitColumn::kWaz, VisitColumn::kHaz, VisitColumn::kWhz})
    EXPECT_TRUE(cell(column, 3).trimmed().isEmpty()) << column;
  for (const char* z : {"WaZ", "HaZ", "WhZ", "BmiZ"}) EXPECT_EQ(label(z)->text(), "NA") << z;
  get<QTabWidget>("LowerTabs")->setCurrentIndex(0);
  SaveScreenshot(window, "assessment_panel_below_unreadable_date");

  commitCell(VisitColumn::kDate, 2, "15.12.2004");
  window->setCurrentVisitCell(VisitColumn::kWeight, 3);
  window->showCurrentVisit();
  EXPECT_FALSE(cell(VisitColumn::kWaz, 3).trimmed().isEmpty());
  EXPECT_TRUE(panelShowsRow(3));
  EXPECT_NE(label("WaZ")->text(), "NA");
}

TEST_F(AssessmentStateTest, ThePanelShowsTheCurrentRowAfterSortDeleteInsertAndNew) {
  // Sort: the cursor goes with its visit.
  commitCell(VisitColumn::kDate, 1, "01.08.2005");  // the first visit is now the last
  window->setCurrentVisitCell(VisitColumn::kWeight, 1);
  window->showCurrentVisit();
  action("SortTable")->trigger();
  EXPECT_EQ(cell(VisitColumn::kDate, 3), "01.08.2005");
  EXPECT_EQ(window->currentVisitRow(), 3);
  EXPECT_EQ(window->currentVisitColumn(), VisitColumn::kWeight);
  EXPECT_TRUE(panelShowsRow(3));
  SaveScreenshot(window, "assessment_sorted_cursor_follows");

  // Delete: the visit that moves up is shown.
  window->setCurrentVisitCell(VisitColumn::kDate, 1);
  window->showCurrentVisit();
  action("DeleteLine")->trigger();
  EXPECT_EQ(window->currentVisitRow(), 1);
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "01.06.2005");
  EXPECT_TRUE(panelShowsRow(1));

  // Insert: the new row, which has no measurements yet.
  action("InsertLine")->trigger();
  EXPECT_EQ(window->currentVisitRow(), 1);
  EXPECT_EQ(label("WaZ")->text(), "NA");

  // New: its one visit in row 1 is current and shown.
  window->setCurrentVisitCell(VisitColumn::kDate, 2);
  dialogs.expectAsk(LangOr(LangText::SaveChanges), Dialogs::Answer::No);
  action("FileNew")->trigger();
  EXPECT_EQ(window->currentVisitRow(), 1);
  EXPECT_TRUE(panelShowsRow(1));
  EXPECT_FALSE(label("WaZ")->text().isEmpty());
}

// Editors hand their text over and close through the grid that shows them:
// a step of a spin field or a picked date right after the table was shown
// anew gives no Qt warning (which fails any window test).
TEST_F(AssessmentStateTest, EditorsAreCommittedAndClosedThroughTheirOwnGrid) {
  window->setCurrentVisitCell(VisitColumn::kWeight, 2);
  grid()->edit(grid()->textModel()->cellIndex(VisitColumn::kWeight, 2));
  Settle();
  auto* spin = qobject_cast<DecimalSpinField*>(grid()->gridDelegate()->openEditor());
  ASSERT_NE(spin, nullptr);
  QPointer<DecimalSpinField> open = spin;
  // The table is shown anew under the open editor (a sort), then the editor
  // is stepped and left.
  action("SortTable")->trigger();
  Settle();
  if (open) emit open->buttons()->upClicked();
  Settle();
  grid()->setFocus();
  clickCell(VisitColumn::kDate, 3);
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "01.07.2004");

  window->setCurrentVisitCell(VisitColumn::kDate, 3);
  grid()->edit(grid()->textModel()->cellIndex(VisitColumn::kDate, 3));
  Settle();
  auto* date = qobject_cast<VisitDateEditor*>(grid()->gridDelegate()->openEditor());
  ASSERT_NE(date, nullptr);
  date->pickDate(QDate(2005, 7, 1));
  Settle();
  EXPECT_EQ(cell(VisitColumn::kDate, 3), "01.07.2005");
  clickCell(VisitColumn::kWeight, 1);
  SaveScreenshot(window, "assessment_editors_closed");
}

}  // namespace
}  // namespace assessment_test
