// The assessment window's children: creation, new child, saving, deleting,
// the date of birth, the parental BMI and the unsaved-changes question.
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>

#include "assessment_gui_support.h"
#include "charts/growth_chart_window.h"
#include "common/help.h"

namespace assessment_test {
namespace {

// The growth chart a Graph button opened, if one is on screen.
GrowthChartWindow* VisibleChart() { return VisibleTopLevel<GrowthChartWindow>(); }

// The fixture fixes today at 17.02.2006, and a new child is born one year earlier, which makes 365
// days. That is just short of twelve average months (365 / 30.4375 = 11.99), in line with the age
// of 11 months below.
TEST_F(AssessmentTest, ANewWindowShowsOneVisitOfAYearOldGirl) {
  open();
  EXPECT_EQ(ActiveModule, "ia");
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "17.02.2006");
  // Numbers are padded with blanks on the left to line up in the column, so the value is compared
  // after trimming.
  EXPECT_TRUE(cell(VisitColumn::kWeight, 1).startsWith(u' '));
  EXPECT_EQ(cell(VisitColumn::kWeight, 1).trimmed(), "9.00");
  EXPECT_EQ(cell(VisitColumn::kLength, 1).trimmed(), "73.0");
  EXPECT_EQ(cell(VisitColumn::kOedema, 1), "n");
  EXPECT_EQ(cell(VisitColumn::kMeasure, 1), "l");
  EXPECT_EQ(cell(VisitColumn::kDate, 2), "");
  EXPECT_TRUE(get<QRadioButton>("girl")->isChecked());
  EXPECT_EQ(get<QDateEdit>("birthdate")->date(), QDate(2005, 2, 17));
  EXPECT_EQ(edit("b_day")->text(), "17");
  EXPECT_EQ(edit("b_month")->text(), "2");
  EXPECT_EQ(edit("b_year")->text(), "2005");
  // The defaults are filled in by the window, not typed by the user, so they do not count as a
  // change to save.
  EXPECT_FALSE(saveEnabled());
  EXPECT_EQ(window->windowTitle(), "Anthropometry Child ");
  // The panel and the row are computed at once.
  EXPECT_EQ(label("AgeText")->text(), "Age: 0 yr, 11 mo (11 mo)");
  EXPECT_FALSE(cell(VisitColumn::kWaz, 1).isEmpty());
  // A girl of 365 days, 9 kg and 73 cm lying: the z-scores the growth
  // standard's LMS values give (WA 0.049, LA -0.390, WL 0.290, BMI 0.361 at
  // a BMI of 16.89).
  EXPECT_EQ(label("WaZ")->text(), " 0.05");
  // A minus takes the place that is a blank in the positive scores, so the texts keep the same
  // width.
  EXPECT_EQ(label("HaZ")->text(), "-0.39");
  EXPECT_EQ(label("WhZ")->text(), " 0.29");
  EXPECT_EQ(label("BmiZ")->text(), " 0.36");
  // 9 kg / (0.73 m)² = 16.89, shown with one decimal.
  EXPECT_EQ(label("BmiValue")->text(), "(16.9)");
  EXPECT_EQ(label("ReferenceLabel")->text(), Lang(1076));
  // Table rows and columns count from 1, unlike the sections and columns of the Qt model, which
  // count from 0.
  EXPECT_EQ(grid()->currentTableRow(), 1);
  EXPECT_EQ(grid()->currentTableColumn(), 1);
  SaveScreenshot(window, "assessment_new_window");
}

TEST_F(AssessmentTest, TablesCarryTheirHeadersWidthsAndLanguageTexts) {
  open();
  VisitGrid* g = grid();
  // The section numbers here are those of the Qt model, one below the table's own: vertical
  // section 4 carries the title "5".
  EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), Lang(822));
  EXPECT_EQ(g->model()->headerData(10, Qt::Horizontal).toString(), Lang(1085));
  EXPECT_EQ(g->model()->headerData(2, Qt::Horizontal).toString(), "Wt (kg)");
  EXPECT_EQ(g->model()->headerData(4, Qt::Vertical).toString(), "5");
  EXPECT_EQ(g->columnWidth(0), 80);
  EXPECT_EQ(g->columnWidth(10), 89);
  EXPECT_EQ(g->verticalHeader()->width(), 25);
  EXPECT_EQ(g->horizontalHeader()->height(), 30);
  // The grid has a fixed number of rows, so a child can have at most 99 visits on screen.
  EXPECT_EQ(g->model()->rowCount(), 99);
  auto* notes = get<TextGrid>("NoteTable");
  EXPECT_EQ(notes->model()->headerData(0, Qt::Horizontal).toString(), Lang(1086));
  EXPECT_EQ(notes->columnWidth(0), 730);
  EXPECT_EQ(label("Title")->text(), Lang(830));
  EXPECT_EQ(label("Hint1")->text(), Lang(1043));
  EXPECT_EQ(get<QRadioButton>("girl")->text(), Lang(828));
  EXPECT_EQ(label("FirstNameLabel")->text(), Lang(831));
  EXPECT_EQ(label("FamilyNameLabel")->text(), Lang(832));
  EXPECT_EQ(label("MotherBmi")->palette().color(QPalette::Window), QColor(135, 206, 250));
}

TEST_F(AssessmentTest, UnavailableCommandsAreDisabled) {
  open();
  for (const char* name : {"Handheld5", "Handheld6"}) {
    EXPECT_FALSE(action(name)->isEnabled()) << name;
  }
  for (const char* name : {"ArchiveSelected", "RestoreFromArchive", "Options1"})
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  EXPECT_TRUE(get<QPushButton>("Search")->isEnabled());
  for (const char* name : {"WaGraph", "HaGraph", "WhGraph", "BmiGraph"})
    EXPECT_TRUE(get<QPushButton>(name)->isEnabled()) << name;  // the growth chart is here
  // The list already shows all children; this button is enabled only while a search result is
  // shown.
  EXPECT_FALSE(get<QPushButton>("ListAll")->isEnabled());
  // No hand-held program here: its buttons are hidden.
  EXPECT_FALSE(action("Handheld1")->isVisible());
  // Tab 3 is the geographic page, which stays hidden unless its setting is on.
  EXPECT_FALSE(get<QTabWidget>("UpperTabs")->isTabVisible(3));
}

// The panel's Graph buttons hand the current visit to a chart of all visits.
TEST_F(AssessmentTest, GraphButtonsOpenTheChartOfTheCurrentVisit) {
  open();
  click(get<QRadioButton>("boy"));
  // The day is typed last because it is cut to the length of the month that stands in the boxes at
  // that moment.
  typeInto(edit("b_year"), "2005");
  typeInto(edit("b_month"), "1");
  typeInto(edit("b_day"), "10");
  // These texts go straight into the table and not through the grid's model, so the window learns
  // of them only from the visitTableChanged() call at the end.
  TextTable& visits = window->visitTable();
  visits.setText(VisitColumn::kDate, 1, "20.06.2005");
  visits.setText(VisitColumn::kWeight, 1, "7,5");
  visits.setText(VisitColumn::kMeasure, 1, "l");
  visits.setText(VisitColumn::kLength, 1, "66.0");
  visits.setText(VisitColumn::kDate, 2, "17.02.2006");
  visits.setText(VisitColumn::kWeight, 2, "10.2");
  visits.setText(VisitColumn::kMeasure, 2, "h");
  visits.setText(VisitColumn::kLength, 2, "78.5");
  window->visitTableChanged();

  // Under the growth standard a child measured lying (row 1) gets the "WL" chart and one measured
  // standing (row 2) gets "WH". The NCHS reference gives "WH" for the lying child too.
  struct Case {
    int row;
    const char* button;
    char reference;
    const char* code;
  } const cases[] = {
      {1, "WhGraph", kReferenceGrowthStandard, "WL"},
      {2, "WhGraph", kReferenceGrowthStandard, "WH"},
      {1, "WhGraph", kReferenceNchs, "WH"},
      {1, "WaGraph", kReferenceGrowthStandard, "WA"},
      {2, "HaGraph", kReferenceGrowthStandard, "HA"},
      {2, "BmiGraph", kReferenceGrowthStandard, "BMI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The chart takes its values from the current visit, so the row has to be chosen before the
    // button is pressed.
    window->setCurrentVisitCell(VisitColumn::kWeight, c.row);
    window->Reference = c.reference;
    get<QPushButton>(c.button)->click();
    GrowthChartWindow* chart = VisibleChart();
    ASSERT_NE(chart, nullptr);
    // Only the start is compared, because the chart adds an ending to the code, as in "WA_is".
    EXPECT_TRUE(ChartCode.startsWith(c.code)) << ChartCode.toStdString();
    // Opened in "multi" mode: the chart offers all visits.
    QWidget* points = FindChild<QWidget>(chart, "GroupBox5");
    ASSERT_NE(points, nullptr);
    EXPECT_TRUE(points->isVisible());
    const SavedInputs& saved = chart->savedInputs();
    // From 10.01.2005 it is 161 days to 20.06.2005 and 403 days to 17.02.2006. The weight typed as
    // "7,5" arrives as 7500 g, so the decimal comma is accepted although the regional format uses
    // a point.
    EXPECT_EQ(saved.age_days, c.row == 1 ? 161 : 403);
    EXPECT_EQ(saved.weight_g, c.row == 1 ? 7500 : 10200);
    EXPECT_EQ(saved.position, c.row == 1 ? 'l' : 'h');
    EXPECT_EQ(CalcRecord.sex, 'm');
    // The chart has to go before the next round, because VisibleChart() looks for any chart on
    // screen and could find this one again.
    delete chart;
  }
  // The fixture does not reset this global, so the test puts it back for those that follow.
  ReferenceSelector = kReferenceGrowthStandard;
}

// The Graph button hands the chart what the panel computed: a typed
// measurement the engine cannot hold is none.
TEST_F(AssessmentTest, GraphButtonHandsOnlyMeasurementsTheEngineCanHold) {
  open();
  click(get<QRadioButton>("boy"));
  typeInto(edit("b_year"), "2005");
  typeInto(edit("b_month"), "1");
  typeInto(edit("b_day"), "10");
  // Weight is held in grams and height in thousandths of a centimetre, both in 32 bits. 1e10 kg
  // would be 1e13 g, far above the limit of about 2.1e9, so it becomes 0, which means no
  // measurement. Text that is no number ends the same way.
  struct Case {
    const char* kg;
    const char* cm;
    int32_t weight;
    int32_t height;
  } const cases[] = {
      {"7,5", "66.0", 7500, 66000}, {"1e10", "66.0", 0, 66000}, {"7,5", "1e10", 7500, 0},
      {"1e20", "-1e20", 0, 0},      {"abc", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kg << " kg, " << c.cm << " cm");
    // One window serves all the cases, so each round rewrites every cell it depends on.
    commitCell(VisitColumn::kDate, 1, "20.06.2005");
    commitCell(VisitColumn::kWeight, 1, c.kg);
    commitCell(VisitColumn::kMeasure, 1, "l");
    commitCell(VisitColumn::kLength, 1, c.cm);
    clickCell(VisitColumn::kWeight, 1);
    get<QPushButton>("WaGraph")->click();
    GrowthChartWindow* chart = VisibleChart();
    ASSERT_NE(chart, nullptr);
    const SavedInputs& saved = chart->savedInputs();
    EXPECT_EQ(saved.age_days, 161);
    EXPECT_EQ(saved.weight_g, c.weight);
    EXPECT_EQ(saved.height_x1000, c.height);
    // The score is missing exactly when its own measurement is. A bad weight must not take the
    // height score with it, nor the other way round.
    EXPECT_EQ(cell(VisitColumn::kWaz, 1).isEmpty(), c.weight == 0);
    EXPECT_EQ(cell(VisitColumn::kHaz, 1).isEmpty(), c.height == 0);
    delete chart;
  }
}

// Dates typed with a two-digit year ("170505", shown 17.05.05) are the same
// visits for the table, the panel and the chart of all visits.
TEST_F(AssessmentTest, TheChartOfAllVisitsReadsTwoDigitYearsAsTheTableDoes) {
  open();
  commitCell(VisitColumn::kDate, 1, "170505");
  commitCell(VisitColumn::kWeight, 1, "6.5");
  commitCell(VisitColumn::kLength, 1, "62.0");
  commitCell(VisitColumn::kDate, 2, "171105");
  commitCell(VisitColumn::kWeight, 2, "8.2");
  commitCell(VisitColumn::kMeasure, 2, "l");
  commitCell(VisitColumn::kLength, 2, "70.0");
  // The last edits were in row 2. The click makes visit 1 current again, so the panel and the
  // chart start from it.
  clickCell(VisitColumn::kObserver, 1);
  ASSERT_EQ(cell(VisitColumn::kDate, 1), "17.05.05");
  ASSERT_EQ(cell(VisitColumn::kDate, 2), "17.11.05");
  EXPECT_FALSE(cell(VisitColumn::kWaz, 2).isEmpty());
  EXPECT_EQ(label("AgeText")->text(), "Age: 0 yr, 2 mo (2 mo)");  // 89 days

  get<QPushButton>("WaGraph")->click();
  GrowthChartWindow* chart = VisibleChart();
  ASSERT_NE(chart, nullptr);
  // From the default birth date 17.02.2005 to 17.05.2005 it is 89 days. The panel and the chart
  // must agree on that number.
  EXPECT_EQ(chart->savedInputs().age_days, 89);
  // This choice switches the chart from the single visit to all visits, which is why two marks are
  // expected next.
  click(FindChild<QRadioButton>(chart, "g_mp"));
  ASSERT_EQ(ChartCode, "WA_is");
  // A reference into the chart window, so it must not be used once the chart is deleted.
  const GrowthChart& all = chart->lastChart();
  ASSERT_EQ(all.marks.size(), 2u);
  for (const ChartMark& mark : all.marks) EXPECT_TRUE(mark.shown);
  // The visits are 89 and 273 days after birth, so the first has to lie to the left. A year read
  // as 1905 would fall before the birth.
  EXPECT_LT(all.marks[0].at.x(), all.marks[1].at.x());
  EXPECT_EQ(all.outOfRangeMessages, 0);
  SaveScreenshot(chart, "growth_chart_two_digit_years");
  delete chart;
}

TEST_F(AssessmentTest, F1OpensTheHelpOfTheIndividualAssessment) {
  open();
  QList<QUrl> opened;
  // The replacement opener keeps a browser from starting and records the address instead.
  // Returning true reports that opening worked.
  SetUrlOpenerForTesting([&opened](const QUrl& url) {
    opened << url;
    return true;
  });
  QTest::keyClick(window.data(), Qt::Key_F1);
  // Reset before the first ASSERT: a failing one would leave the test with an opener that still
  // refers to the local list.
  SetUrlOpenerForTesting(nullptr);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.front().fragment(), "individual");
}

TEST_F(AssessmentTest, SettingsShowTheGeographicPageAndGiveIds) {
  // An empty file of this name is enough to make the hand-held commands visible. It is created
  // before the window opens, as are the settings below.
  QFile program(folder.file("EpiHandyCmd.exe"));
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.close();
  Settings.automatic_child_id = true;
  Settings.geographic_location_page = true;
  open();
  EXPECT_TRUE(get<QTabWidget>("UpperTabs")->isTabVisible(3));
  EXPECT_TRUE(action("Handheld4")->isVisible());
  // With no child stored the numbering starts at 1, and the box is locked because the program
  // gives the ID.
  EXPECT_EQ(edit("IdNo")->text(), "1");
  EXPECT_FALSE(edit("IdNo")->isEnabled());

  typeInto(edit("FamilyName"), "Abel");
  ASSERT_TRUE(window->saveChild());
  window->newChild();
  // The next number follows from the child just saved.
  EXPECT_EQ(edit("IdNo")->text(), "2");
}

TEST_F(AssessmentTest, NewAsksBeforeItDiscardsChanges) {
  // Both answers end with an empty form. They differ only in whether the child reaches the file.
  const struct {
    Dialogs::Answer answer;
    bool stored;
  } cases[] = {{Dialogs::Answer::No, false}, {Dialogs::Answer::Yes, true}};
  for (const auto& c : cases) {
    open();
    const auto before = FolderContents(folder.path());
    typeInto(edit("FamilyName"), "Brown");
    typeInto(edit("FirstName"), "Cleo");
    EXPECT_TRUE(saveEnabled());
    dialogs.expectAsk(Lang(848), c.answer);
    action("NewSubject")->trigger();
    EXPECT_EQ(edit("FamilyName")->text(), "");
    EXPECT_FALSE(saveEnabled());
    // The key ends with a blank because the ID is empty, and without it the child would not be
    // found.
    EXPECT_EQ(stored("Brown Cleo ").has_value(), c.stored);
    if (!c.stored) {
      EXPECT_EQ(FolderContents(folder.path()), before);
    }
    delete window.data();
    // All rounds share one program folder, so a child stored in one must not be there for the
    // next.
    ChildDatabase().DeleteChild("Brown Cleo ");
  }
}

// The clinical notes: every column that shows is titled, and beside each
// note, in front of it, stands the date of its visit, following the visit
// through typing, sorting and deleting; the date is not stored with the
// note.
TEST_F(AssessmentTest, EachClinicalNoteShowsItsVisitDate) {
  open();
  auto* notes = get<TextGrid>("NoteTable");
  TextTableModel* model = notes->textModel();
  // Reads what the user sees in the date column. The row is the table's row, counted from 1.
  auto noteDate = [&](int row) {
    return model->data(model->cellIndex(kNoteDateColumn, row), Qt::DisplayRole).toString();
  };
  typeInto(edit("FamilyName"), "Doe");
  // This visit is a month older than the one in row 1, so sorting has to swap the two rows.
  commitCell(VisitColumn::kDate, 2, "17.01.2006");
  commitCell(VisitColumn::kWeight, 2, "8.5");
  model->setData(model->cellIndex(kNoteColumn, 2), "cough", Qt::EditRole);
  EXPECT_EQ(noteDate(1), "17.02.2006");
  EXPECT_EQ(noteDate(2), "17.01.2006");
  EXPECT_EQ(noteDate(3), "");

  // Every column shown has a title; the date comes first.
  QStringList shown;
  for (int visual = 0; visual < model->columnCount(); ++visual) {
    // Columns can stand on screen in another order than in the model. Going by screen position
    // checks that the date really stands in front.
    const int column = notes->horizontalHeader()->logicalIndex(visual);
    if (notes->isColumnHidden(column)) continue;
    shown << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  EXPECT_EQ(shown, QStringList({Lang(822), Lang(1086)}));
  // The date belongs to the visit table, so it can be changed only there.
  EXPECT_FALSE(model->flags(model->cellIndex(kNoteDateColumn, 1)) & Qt::ItemIsEditable);

  action("SortTable")->trigger();
  Settle();
  EXPECT_EQ(noteDate(1), "17.01.2006");
  EXPECT_EQ(model->data(model->cellIndex(kNoteColumn, 1), Qt::DisplayRole).toString(), "cough");
  EXPECT_EQ(noteDate(2), "17.02.2006");
  get<QTabWidget>("LowerTabs")->setCurrentIndex(1);
  SaveScreenshot(window, "assessment_clinical_notes_with_dates");

  window->setCurrentVisitCell(VisitColumn::kDate, 1);
  // Row 1 is now the January visit with its note. Deleting it moves the February visit up, and its
  // date has to move along in the notes.
  action("DeleteLine")->trigger();
  Settle();
  EXPECT_EQ(noteDate(1), "17.02.2006");
  EXPECT_EQ(noteDate(2), "");

  // A date typed in the visit table shows beside the note at once, without saving or sorting.
  commitCell(VisitColumn::kDate, 1, "10.02.2006");
  EXPECT_EQ(noteDate(1), "10.02.2006");
  model->setData(model->cellIndex(kNoteColumn, 1), "well", Qt::EditRole);
  action("SaveSubject")->trigger();
  const std::optional<ChildRecord> child = stored("Doe  ");
  ASSERT_TRUE(child.has_value());
  // One visit is left after the deletion, and its note field holds the typed text alone, without
  // the date shown beside it.
  ASSERT_EQ(child->visits.size(), 1u);
  EXPECT_EQ(child->visits[0][VisitField::clinical_note], "well");
}

// The keyboard: Ctrl+S saves, Ctrl+N asks about the changes with Yes, No and
// Cancel as closing does (Cancel keeps the child), Alt+T ticks "Estimated
// birthday" and Alt+U "Date of birth unknown".
TEST_F(AssessmentTest, TheKeyboardSavesStartsANewChildAndTicksTheBirthBoxes) {
  open();
  typeInto(edit("FamilyName"), "Doe");
  ASSERT_TRUE(saveEnabled());
  QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
  // A mnemonic presses the box as a short click does.
  EXPECT_TRUE(
      WaitUntil([this] { return window->findChild<QCheckBox*>("CheckBox1")->isChecked(); }));
  SaveScreenshot(window, "assessment_keyboard_estimated_birthday");
  QTest::keyClick(window, Qt::Key_U, Qt::AltModifier);
  EXPECT_TRUE(
      WaitUntil([this] { return window->findChild<QCheckBox*>("DOBunknown")->isChecked(); }));
  // An estimated birthday and an unknown one exclude each other, so ticking the second box clears
  // the first.
  EXPECT_FALSE(window->findChild<QCheckBox*>("CheckBox1")->isChecked());

  dialogs.expectAsk(Lang(848), Dialogs::Answer::Cancel);
  QTest::keySequence(window, QKeySequence(QKeySequence::New));
  Settle();
  // An empty script shows that the question was really asked. Otherwise an ignored shortcut would
  // also leave the child in place.
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  EXPECT_EQ(edit("FamilyName")->text(), "Doe");
  EXPECT_TRUE(saveEnabled());

  QTest::keySequence(window, QKeySequence(QKeySequence::Save));
  Settle();
  EXPECT_FALSE(saveEnabled());
  EXPECT_TRUE(stored("Doe  ").has_value());

  // Saving cleared the change mark, so a new change is needed before Ctrl+N has anything to ask
  // about.
  typeInto(edit("FirstName"), "Jo");
  dialogs.expectAsk(Lang(848), Dialogs::Answer::No);
  QTest::keySequence(window, QKeySequence(QKeySequence::New));
  Settle();
  EXPECT_TRUE(edit("FamilyName")->text().isEmpty());
}

TEST_F(AssessmentTest, RowsOneAndThreeAreSavedAsTwoVisits) {
  open();
  typeInto(edit("FamilyName"), "Doe");
  // Row 2 stays empty on purpose. Saving has to close the gap and must not stop at the first empty
  // row.
  commitCell(VisitColumn::kDate, 3, "17.01.2006");
  commitCell(VisitColumn::kWeight, 3, "8.5");
  get<TextGrid>("NoteTable")
      ->textModel()
      ->setData(get<TextGrid>("NoteTable")->textModel()->cellIndex(kNoteColumn, 3), "note of row 3",
                Qt::EditRole);
  action("SaveSubject")->trigger();
  EXPECT_FALSE(saveEnabled());
  // Saving moves rows up but does not sort them: the February visit stays in front of the January
  // one.
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "17.02.2006");
  EXPECT_EQ(cell(VisitColumn::kDate, 2), "17.01.2006");
  EXPECT_EQ(cell(VisitColumn::kWeight, 2), "8.5");
  EXPECT_EQ(cell(VisitColumn::kDate, 3), "");
  const std::optional<ChildRecord> child = stored("Doe  ");
  ASSERT_TRUE(child.has_value());
  ASSERT_EQ(child->visits.size(), 2u);
  // The stored visits count from 0, so index 1 is what the table shows in row 2.
  EXPECT_EQ(child->visits[1][VisitField::weight_kg], "8.5");
  // The note moved up with its visit.
  EXPECT_EQ(child->visits[1][VisitField::clinical_note], "note of row 3");
  ASSERT_EQ(list()->count(), 1);
  EXPECT_EQ(list()->item(0)->text(), "Doe  ");
}

TEST_F(AssessmentTest, SavingWithoutANameAsksForTheFamilyName) {
  open();
  commitCell(VisitColumn::kWeight, 1, "9.1");
  const auto before = FolderContents(folder.path());
  // No answer at all and an empty answer are treated alike: saveChild() returns false, no file is
  // written and the changes stay unsaved.
  dialogs.expectText(std::nullopt, Lang(850));
  EXPECT_FALSE(window->saveChild());
  dialogs.expectText(QString(), Lang(850));
  EXPECT_FALSE(window->saveChild());
  EXPECT_EQ(FolderContents(folder.path()), before);
  EXPECT_TRUE(saveEnabled());

  dialogs.expectText(QStringLiteral("Evans"), Lang(850));
  // The name given in the dialog goes into the form as well as into the stored record.
  EXPECT_TRUE(window->saveChild());
  EXPECT_EQ(edit("FamilyName")->text(), "Evans");
  EXPECT_TRUE(stored("Evans  ").has_value());
}

TEST_F(AssessmentTest, AnEstimatedBirthdayInALeapFebruaryNeverFallsOnTheLastDays) {
  open();
  // The year has to come first: in 2005 February has only 28 days, so a typed 29 would be cut.
  typeInto(edit("b_year"), "2004");
  typeInto(edit("b_month"), "2");
  typeInto(edit("b_day"), "29");
  EXPECT_EQ(get<QDateEdit>("birthdate")->date(), QDate(2004, 2, 29));
  // The two answers are the ends of the range asked for.
  for (int answer : {28, 0}) {
    randomAnswer = answer;
    randomCalls.clear();
    click(get<QCheckBox>("CheckBox1"));
    ASSERT_TRUE(get<QCheckBox>("CheckBox1")->isChecked());
    ASSERT_FALSE(randomCalls.empty());
    // February 2004 has 29 days, and the random number is asked for from 0 to one less, 28. A 0 is
    // turned into day 1 and 28 stays 28, so the 29th cannot come out.
    EXPECT_EQ(randomCalls.back(), std::make_pair(0, 28));
    const int day = edit("b_day")->text().toInt();
    EXPECT_EQ(day, answer == 0 ? 1 : 28);
    EXPECT_EQ(get<QDateEdit>("birthdate")->date(), QDate(2004, 2, day));
    EXPECT_FALSE(edit("b_day")->isEnabled());
    // Unticking hands the day box back to the user and leaves the check box ready for the next
    // round.
    click(get<QCheckBox>("CheckBox1"));
    EXPECT_TRUE(edit("b_day")->isEnabled());
  }
  EXPECT_TRUE(saveEnabled());
}

TEST_F(AssessmentTest, TypedBirthDateBoxesFollowTheMonth) {
  open();
  typeInto(edit("b_month"), "4");
  // April has 30 days, so the typed 31 is cut to 30 and the date stays valid.
  typeInto(edit("b_day"), "31");
  EXPECT_EQ(edit("b_day")->text(), "30");
  EXPECT_EQ(get<QDateEdit>("birthdate")->date(), QDate(2005, 4, 30));
  // From 30.04.2005 to 17.02.2006 it is 293 days, a little over nine and a half months, shown as
  // 9.
  EXPECT_EQ(label("AgeText")->text(), "Age: 0 yr, 9 mo (9 mo)");
  // Something that is no number changes nothing.
  typeInto(edit("b_year"), "20x5");
  EXPECT_EQ(get<QDateEdit>("birthdate")->date(), QDate(2005, 4, 30));
  // The picker writes the boxes.
  get<QDateEdit>("birthdate")->setDate(QDate(2003, 12, 5));
  // The boxes take plain numbers, so the day has no leading zero.
  EXPECT_EQ(edit("b_day")->text(), "5");
  EXPECT_EQ(edit("b_month")->text(), "12");
  EXPECT_EQ(edit("b_year")->text(), "2003");
}

TEST_F(AssessmentTest, OneClickUpFromZeroGivesTheParentDefaults) {
  open();
  // Eight blanks stand for "no BMI".
  EXPECT_EQ(label("MotherBmi")->text(), QString(8, u' '));
  // One click fills both boxes of a parent, whichever of the two is clicked: here the mother's
  // weight, below the father's height.
  spin("MotherWeight")->buttons()->upButton()->click();
  EXPECT_EQ(spin("MotherWeight")->text(), "60.0");
  EXPECT_EQ(spin("MotherHeight")->text(), "165.0");
  // 60 / 1.65² = 22.04. For the father it is 70 / 1.75² = 22.86, shown as 22.9.
  EXPECT_EQ(label("MotherBmi")->text(), "22.0");
  spin("FatherHeight")->buttons()->upButton()->click();
  EXPECT_EQ(spin("FatherWeight")->text(), "70.0");
  EXPECT_EQ(spin("FatherHeight")->text(), "175.0");
  EXPECT_EQ(label("FatherBmi")->text(), "22.9");
  EXPECT_TRUE(saveEnabled());
  // Weight and height equal: no BMI.
  spin("MotherWeight")->setText("165");
  EXPECT_EQ(label("MotherBmi")->text(), QString(8, u' '));
}

TEST_F(AssessmentTest, DeletingNeedsASelectedChildAndAYes) {
  open();
  typeInto(edit("FamilyName"), "Fox");
  ASSERT_TRUE(window->saveChild());
  ASSERT_EQ(list()->count(), 1);
  // A list keeps its current row apart from its selection, so both are cleared to have no child
  // chosen.
  list()->clearSelection();
  list()->setCurrentRow(-1);
  const auto before = FolderContents(folder.path());
  dialogs.expectInform(Lang(849));
  action("DeleteSubject")->trigger();
  EXPECT_EQ(FolderContents(folder.path()), before);

  list()->setCurrentRow(0);
  // A script entry needs to match only part of the question; the next one gives the full wording
  // with the child's key in the middle.
  dialogs.expectAsk("Fox  ", Dialogs::Answer::No);
  action("DeleteSubject")->trigger();
  EXPECT_TRUE(stored("Fox  ").has_value());
  dialogs.expectAsk(Lang(834) + " Fox  " + Lang(835), Dialogs::Answer::Yes);
  action("DeleteSubject")->trigger();
  EXPECT_FALSE(stored("Fox  ").has_value());
  EXPECT_EQ(list()->count(), 0);
  // The deleted child was also the one in the form, so the form is emptied and cannot bring him
  // back by a later save.
  EXPECT_EQ(edit("FamilyName")->text(), "");
}

TEST_F(AssessmentTest, LeavingTheIdBoxWarnsOfAStoredId) {
  open();
  typeInto(edit("FamilyName"), "Gray");
  // The ID is compared with the stored ones when the box loses the focus, so each check below
  // moves to another box.
  typeInto(edit("IdNo"), "7");
  ASSERT_TRUE(window->saveChild());
  // The loaded child's own ID is no clash.
  edit("IdNo")->setFocus();
  edit("FirstName")->setFocus();
  // After this the form is no longer the stored child, and the same 7 now belongs to somebody
  // else.
  window->newChild();
  typeInto(edit("IdNo"), "7");
  dialogs.expectInform(Lang(854));
  edit("FirstName")->setFocus();
  // The window only warns. The clashing ID stays in the box for the user to change.
  EXPECT_EQ(edit("IdNo")->text(), "7");
  typeInto(edit("IdNo"), "8");
  // The ID 8 is free, so no message is scripted for leaving the box this time.
  edit("FirstName")->setFocus();
}

TEST_F(AssessmentTest, ClosingAsksAndCancelKeepsTheWindow) {
  // Yes comes last because it leaves the child in the shared folder, where the other rounds would
  // find him.
  const struct {
    Dialogs::Answer answer;
    bool open;
    bool stored;
  } cases[] = {{Dialogs::Answer::Cancel, true, false},
               {Dialogs::Answer::No, false, false},
               {Dialogs::Answer::Yes, false, true}};
  for (const auto& c : cases) {
    open();
    typeInto(edit("FamilyName"), "Hill");
    dialogs.expectAsk(Lang(848), c.answer);
    window->close();
    Settle();
    // A closed window is deleted, so the pointer turns null; after Cancel it still points to the
    // open window.
    EXPECT_EQ(!window.isNull(), c.open);
    EXPECT_EQ(stored("Hill  ").has_value(), c.stored);
    // Cancel leaves a window behind that has to go before the next round opens its own. For the
    // other answers the pointer is null and nothing happens.
    delete window.data();
  }
  // The menu's Exit asks the same.
  open();
  typeInto(edit("FamilyName"), "Ives");
  dialogs.expectAsk(Lang(848), Dialogs::Answer::Cancel);
  action("FileExit")->trigger();
  Settle();
  ASSERT_FALSE(window.isNull());
  dialogs.expectAsk(Lang(848), Dialogs::Answer::No);
  action("FileExit")->trigger();
  Settle();
  EXPECT_TRUE(window.isNull());
}

TEST_F(AssessmentTest, TypingLeftInACellIsNotLostOnClosing) {
  open();
  VisitGrid* g = grid();
  g->setFocus();
  window->setCurrentVisitCell(VisitColumn::kObserver, 1);
  // Keys go to whatever has the focus: the first opens the editor in the cell, the second lands in
  // that editor.
  typeKeys("AB");  // an editor is open, nothing committed yet
  ASSERT_NE(g->gridDelegate()->openEditor(), nullptr);
  dialogs.expectAsk(Lang(848), Dialogs::Answer::Cancel);
  // Closing has to take over the open editor before it looks for changes. Otherwise nothing would
  // seem changed, no question would come and "AB" would be lost.
  window->close();
  Settle();
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(cell(VisitColumn::kObserver, 1), "AB");
}

TEST_F(AssessmentTest, ASearchResultIsLoadedOnActivation) {
  open();
  for (const char* name : {"Kent", "Lamb"}) {
    window->newChild();
    typeInto(edit("FamilyName"), name);
    ASSERT_TRUE(window->saveChild());
  }
  // What the search window leaves behind.
  list()->clear();
  list()->addItem("Lamb  ");
  window->SearchResultPending = true;
  // Typing first makes the window ask before it replaces the form. With No the "x" is dropped and
  // Lamb is loaded.
  typeInto(edit("FirstName"), "x");
  dialogs.expectAsk(Lang(848), Dialogs::Answer::No);
  window->onActivated();
  // The flag is cleared once the result is taken over, so the next activation does not load it
  // again.
  EXPECT_FALSE(window->SearchResultPending);
  EXPECT_EQ(edit("FamilyName")->text(), "Lamb");
  EXPECT_TRUE(get<QPushButton>("ListAll")->isEnabled());
  EXPECT_FALSE(saveEnabled());
  get<QPushButton>("ListAll")->click();
  // "ListAll" reads the children from the database again, which brings Kent back beside Lamb.
  EXPECT_EQ(list()->count(), 2);
  EXPECT_FALSE(get<QPushButton>("ListAll")->isEnabled());
}

TEST_F(AssessmentTest, ComingBackFromAnotherWindowRefreshesTheChildList) {
  open();
  QPointer<AssessmentWindow> second = new AssessmentWindow();
  second->show();
  second->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(second.data()));
  // The fixture's helpers work on its own window, so the boxes of the second one are looked up
  // directly.
  QTest::keyClicks(FindChild<QLineEdit>(second, "FamilyName"), "North");
  ASSERT_TRUE(second->saveChild());
  // A save in one window does not reach the list of another at once. The first window rereads its
  // list when it becomes active.
  EXPECT_EQ(list()->count(), 0);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
  Settle();
  ASSERT_EQ(list()->count(), 1);
  EXPECT_EQ(list()->item(0)->text(), "North  ");
  // The fixture deletes only the window it opened, so the second one has to be deleted here.
  delete second.data();
}

TEST_F(AssessmentTest, AMessageBoxIsNoChangeOfWindows) {
  open();
  ASSERT_FALSE(saveEnabled());
  {
    // The dialog has the assessment window as its parent, unlike a second main window. It really
    // takes the activation and gives it back, and that must not count as returning from another
    // window.
    QDialog box(window);
    box.setModal(true);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.close();
  }
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
  Settle();
  // An activation would have marked the child as changed.
  EXPECT_FALSE(saveEnabled());
}

}  // namespace
}  // namespace assessment_test
