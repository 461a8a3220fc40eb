// The survey window's filter and options windows, worked as a user does on
// a survey of ten children.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/settings.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "gui_support.h"
#include "survey/companions/survey_filter_window.h"
#include "survey/companions/survey_options_window.h"
#include "survey/survey_columns.h"
#include "survey/survey_filter.h"

namespace {

using namespace SurveyColumn;

// A fixed day, the same as the children's survey date, keeps the tests independent of the clock.
const QDate kToday(2006, 2, 17);

// Gives each test a survey of its own with ten children in a temporary program folder, and counts
// the two calls a window makes back to its owner. The helpers open a window and work it through
// key strokes and mouse clicks; the tests then read the document, the counters and the settings
// file.
class CompanionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings file is looked for in the program directory, so this has to point to the
    // temporary folder before a window can write there.
    ProgramDirectory = folder.path();
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, ReferenceTable), kReferenceRecordCount);
    ASSERT_TRUE(LoadLanguageTable(folder.file("language.dat")));
    // Settings is shared by the whole program and some tests change it. It is reset before
    // NewSurvey, since a new survey takes its options from it.
    Settings = SettingsData{};
    ResetSurveyOptions();
    NewSurvey(doc, kToday);
    TextTable& t = doc.survey.table;
    // Ten children: f, m, f, ...; months 20, 22, ... 38; clusters 1, 2, 3, 1, ...
    for (int r = 1; r <= 10; ++r) {
      t.setText(SurveyDate, r, "17.02.2006");
      t.setText(Id, r, QString::number(r));
      t.setText(Cluster, r, QString::number((r - 1) % 3 + 1));
      t.setText(Sex, r, r % 2 ? "f" : "m");
      t.setText(Months, r, QString::number(18 + 2 * r));
      t.setText(Weight, r, "11.5");
      t.setText(Measure, r, "h");
      t.setText(Height, r, "85");
    }
    // The z-scores are computed before the copy is taken, so the copy is the complete table that
    // tests expect back after removing a filter or returning to the growth standard.
    RecalculateAll(doc.survey, {kReferenceGrowthStandard, &ReferenceTable});
    full = doc.survey.table;
    hooks.tableChanged = [this] { ++tableChanges; };
    hooks.markUnsaved = [this] { ++unsavedMarks; };
  }
  void TearDown() override {
    // A test may end with its window still open. The windows work on the fixture's document and
    // filter, so they are deleted here, while those members still exist.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<SurveyFilterWindow*>(w) || qobject_cast<SurveyOptionsWindow*>(w)) delete w;
    Settle();
  }

  // The column is the one preselected in the window's list. The window deletes itself when it
  // closes, so a test that closes it keeps the result in a QPointer.
  SurveyFilterWindow* openFilter(int column) {
    auto* window = new SurveyFilterWindow(doc, filter, column, &ReferenceTable, hooks);
    window->show();
    Settle();
    return window;
  }
  SurveyOptionsWindow* openOptions() {
    auto* window = new SurveyOptionsWindow(doc, &ReferenceTable, hooks);
    window->show();
    Settle();
    return window;
  }
  // Selecting the old text first makes the typing replace it. The keys arrive one at a time, so a
  // field that reacts to changes also sees the unfinished entries.
  static void Type(QWidget* window, const char* field, const QString& text) {
    auto* edit = FindChild<QLineEdit>(window, field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  static void Click(QWidget* window, const char* name) {
    auto* button = FindChild<QAbstractButton>(window, name);
    // Check boxes and radio buttons react on their box and text only.
    const bool push = qobject_cast<QPushButton*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {},
                      push ? button->rect().center() : QPoint(6, button->height() / 2));
    Settle();
  }
  // The ids are those given in SetUp, so after filtering they tell which of the ten children are
  // left, and in which order. Rows without an id are blank and are skipped.
  QStringList ids() const {
    QStringList result;
    const TextTable& t = doc.survey.table;
    for (int r = 1; r < t.rowCount(); ++r)
      if (!t.text(Id, r).isEmpty()) result << t.text(Id, r);
    return result;
  }
  // Row 0 is compared as well, so a change of the headings or of the table's size counts as a
  // difference.
  static bool SameTexts(const TextTable& a, const TextTable& b) {
    if (a.columnCount() != b.columnCount() || a.rowCount() != b.rowCount()) return false;
    for (int r = 0; r < a.rowCount(); ++r)
      for (int c = 0; c < a.columnCount(); ++c)
        if (a.text(c, r) != b.text(c, r)) return false;
    return true;
  }
  // The growth standard's or the NCHS weight-for-height z-score of child r
  // (1..10) from the engine itself.
  static double EngineWhz(int r, char selector) {
    CalcRecordData rec;
    rec.sex = r % 2 ? 'f' : 'm';
    rec.age_days = (18 + 2 * r) * 30.4375000001;
    rec.weight_g = 11500;
    rec.height_x1000 = 85000;
    rec.position = 'h';
    rec.oedema = 'n';
    ReferenceCurvesData curves;
    CalculateIndicators(rec, curves, selector, ReferenceTable);
    return rec.z[Indicator::Whz];
  }
  // Decodes the first of the two equal-sized records in the file. When the file cannot be opened
  // the result is default settings, so a test should also look at a value that differs from the
  // defaults. The size is checked with EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  SettingsData storedSettings() const {
    QFile file(folder.file("mensor.ini"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 2 * kSettingsRecordSize);
    return DecodeSettings(bytes.left(kSettingsRecordSize));
  }

  TestProgramFolder folder;
  SurveyDocument doc;
  // The table as SetUp left it: all ten children, computed with the growth standard.
  TextTable full;
  SurveyFilter filter;
  SurveyWindowHooks hooks;
  // The counters tell redrawing and unsaved work apart: filtering changes the table on screen but
  // must not mark the survey as changed.
  int tableChanges = 0;
  int unsavedMarks = 0;
};

// --- Filter -----------------------------------------------------------------------

TEST_F(CompanionsTest, FilterWindowListsTheVariablesWithTheCurrentColumnChosen) {
  // The heading is set before the window opens, as the list is expected to hold it. Column 34
  // becomes the last entry, number 33, because the list counts from 0.
  doc.survey.table.setText(34, 0, "Village");
  SurveyFilterWindow* window = openFilter(Sex);
  SaveScreenshot(window, "survey_filter_window");
  EXPECT_EQ(window->windowTitle(), Lang(836));
  EXPECT_EQ(FindChild<QLabel>(window, "Headline")->text(), Lang(1050));
  EXPECT_EQ(FindChild<QLabel>(window, "VariableCaption")->text(), Lang(1051));
  EXPECT_EQ(FindChild<QLabel>(window, "ConditionCaption")->text(), Lang(1052));
  auto* remove = FindChild<QPushButton>(window, "Button5");
  EXPECT_EQ(remove->text(), Lang(1053));
  EXPECT_FALSE(remove->isEnabled());  // nothing to remove yet
  auto* variable = FindChild<QComboBox>(window, "Variable");
  ASSERT_EQ(variable->count(), 34);
  EXPECT_EQ(variable->itemText(0), "Surveydate");
  EXPECT_EQ(variable->itemText(33), "Village");
  EXPECT_EQ(variable->currentText(), "Sex");
  // Opening the window must not touch the table.
  EXPECT_EQ(tableChanges, 0);
  EXPECT_EQ(FilterButtonText(doc), Lang(836));
}

TEST_F(CompanionsTest, GirlsOnlyThenRemoveFilterBringsBackEveryRow) {
  QPointer<SurveyFilterWindow> window = openFilter(Sex);
  Type(window, "Equal1", "f");
  Click(window, "BitBtn1");
  // The window is deleted some time after OK, not within the click, so the test waits for the
  // pointer to become null.
  EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
  // Girls are the odd numbers.
  EXPECT_EQ(ids(), QStringList({"1", "3", "5", "7", "9"}));
  EXPECT_TRUE(doc.filterActive);
  EXPECT_EQ(FilterButtonText(doc), Lang(837));
  // While a filter is active the table holds just a part of the survey. Saving is refused then, so
  // that this part cannot replace the complete file.
  EXPECT_EQ(DecideSave(doc).step, SaveStep::Refuse);
  EXPECT_EQ(tableChanges, 1);
  EXPECT_EQ(unsavedMarks, 0);

  // The window is opened on another column than the one filtered by: removing concerns the filter
  // as a whole. Nothing was edited in between, so no question is asked.
  window = openFilter(Id);
  EXPECT_TRUE(FindChild<QPushButton>(window, "Button5")->isEnabled());
  Click(window, "Button5");
  EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
  EXPECT_FALSE(doc.filterActive);
  EXPECT_EQ(FilterButtonText(doc), Lang(836));
  EXPECT_TRUE(SameTexts(doc.survey.table, full));
  EXPECT_EQ(tableChanges, 2);
}

TEST_F(CompanionsTest, MonthsRangeAndClusterInOneGo) {
  QPointer<SurveyFilterWindow> window = openFilter(Months);
  Type(window, "AtLeast", "24");
  Type(window, "AtMost", "35");
  SaveScreenshot(window, "survey_filter_months");
  Click(window, "BitBtn1");
  // Both limits are included. Child 3 is 24 months old and child 8 is 34; child 9 with 36 is out.
  EXPECT_EQ(ids(), QStringList({"3", "4", "5", "6", "7", "8"}));

  // A second filter narrows: clusters other than 3 of those.
  window = openFilter(Cluster);
  Type(window, "NotEqual1", "3");
  Click(window, "BitBtn1");
  // The second filter works on the six children left by the first, whose clusters are 3, 1, 2, 3,
  // 1, 2. Without cluster 3 that leaves 4, 5, 7 and 8.
  EXPECT_EQ(ids(), QStringList({"4", "5", "7", "8"}));
}

TEST_F(CompanionsTest, OkWithoutAConditionLeavesTheTableAlone) {
  QPointer<SurveyFilterWindow> window = openFilter(Months);
  // A limit that is no number is no condition, so OK closes the window without starting a filter.
  Type(window, "AtLeast", "many");
  Click(window, "BitBtn1");
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(doc.filterActive);
  EXPECT_TRUE(SameTexts(doc.survey.table, full));
  EXPECT_EQ(tableChanges, 0);
}

TEST_F(CompanionsTest, RemovingTheFilterAsksBeforeDroppingEditsMadeWhileFiltered) {
  ASSERT_TRUE(filter.apply(doc, Sex, {{"f", "", ""}, {}, {}, {}}));
  // Row 2 of the filtered table is child 3, the second girl. The edit exists in the filtered table
  // alone; the complete table kept by the filter does not have it.
  doc.survey.table.setText(Weight, 2, "12.5");  // typed into the filtered table
  const TextTable edited = doc.survey.table;
  {
    // The block ends this script before the second one below is set up. A question is matched by a
    // part of its text, and the two lists show whether an unexpected one came or an expected one
    // did not.
    Dialogs::ScriptedDialogs dialogs;
    dialogs.expectAsk("changed", Dialogs::Answer::No);
    QPointer<SurveyFilterWindow> window = openFilter(Sex);
    Click(window, "Button5");
    EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join("; ").toStdString();
    EXPECT_TRUE(dialogs.remaining().isEmpty());
    EXPECT_FALSE(window.isNull());  // nothing happened: the edit is still there
    EXPECT_TRUE(doc.filterActive);
    EXPECT_TRUE(SameTexts(doc.survey.table, edited));
    window->close();
  }
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectAsk("discard", Dialogs::Answer::Yes);
  QPointer<SurveyFilterWindow> window = openFilter(Sex);
  Click(window, "Button5");
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join("; ").toStdString();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  EXPECT_FALSE(doc.filterActive);
  // The complete table comes back with the weight of 11.5, so the edit is gone, as the answer Yes
  // allowed.
  EXPECT_TRUE(SameTexts(doc.survey.table, full));
}

// The warnings of Remove Filter are the language file's texts, in their
// order, whatever the language.
TEST_F(CompanionsTest, RemoveFilterWarnsInTheLanguageOfTheLanguageFile) {
  // The entries are replaced in memory after SetUp has loaded the language file; the next test's
  // SetUp loads it again.
  LanguageTable[1108] = QStringLiteral("Die gefilterte Tabelle wurde ge\u00e4ndert.");
  LanguageTable[1109] = QStringLiteral("Filter entfernen und \u00c4nderungen verwerfen?");
  LanguageTable[1110] = QStringLiteral("Nein beh\u00e4lt die gefilterte Tabelle.");
  ASSERT_TRUE(filter.apply(doc, Sex, {{"f", "", ""}, {}, {}, {}}));
  doc.survey.table.setText(Weight, 2, "12.5");
  Dialogs::ScriptedDialogs dialogs;
  // The question is put together from the three entries with a blank line between them, so this
  // expectation also fixes their order.
  dialogs.expectAsk(
      LanguageTable[1108] + "\n\n" + LanguageTable[1109] + "\n\n" + LanguageTable[1110],
      Dialogs::Answer::No);
  QPointer<SurveyFilterWindow> window = openFilter(Sex);
  Click(window, "Button5");
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join("; ").toStdString();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  EXPECT_TRUE(doc.filterActive);
  window->close();
}

TEST_F(CompanionsTest, TheFullTableBackAfterSaveAsAsksAndIsItsOwnFileAgain) {
  doc.fileName = folder.file("all.qns");
  ASSERT_TRUE(filter.apply(doc, Sex, {{"m", "", ""}, {}, {}, {}}));
  QString error;
  // The name is given without an extension and the document then carries boys.qns.
  ASSERT_TRUE(SaveSurveyAs(doc, folder.file("boys"), &error)) << error.toStdString();
  // The filter has to be told about the save: from here on the filtered table is a file of its
  // own, while the complete table still belongs to all.qns.
  filter.noteSaved(doc);
  const TextTable boys = doc.survey.table;
  // No comes first because it must leave everything as it was, so that the second round starts
  // from the same state and can answer Yes.
  for (const Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Yes}) {
    SCOPED_TRACE(answer == Dialogs::Answer::Yes ? "Yes" : "No");
    Dialogs::ScriptedDialogs dialogs;
    dialogs.expectAsk("Remove the filter?", answer);
    QPointer<SurveyFilterWindow> window = openFilter(Sex);
    Click(window, "Button5");
    EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join("; ").toStdString();
    EXPECT_TRUE(dialogs.remaining().isEmpty());
    if (answer == Dialogs::Answer::No) {
      // The saved boys stay on screen as boys.qns.
      EXPECT_TRUE(SameTexts(doc.survey.table, boys));
      EXPECT_EQ(doc.fileName, folder.file("boys.qns"));
      EXPECT_TRUE(filter.hasBackup());
      EXPECT_EQ(unsavedMarks, 0);
      if (window) window->close();
      continue;
    }
    EXPECT_EQ(ids().size(), 10);
    // The full table is all.qns again, never boys.qns; closing asks before
    // anything of it is lost.
    EXPECT_EQ(doc.fileName, folder.file("all.qns"));
    EXPECT_EQ(unsavedMarks, 1);
  }
}

// --- Options ----------------------------------------------------------------------

TEST_F(CompanionsTest, OptionsWindowShowsTheSurveysChoicesAndChangesNothing) {
  doc.survey.options.auto_id = false;
  doc.survey.options.auto_team = false;
  doc.survey.options.age_group_bounds = {0, 2, 3, 11, 12, 23, 24, 35, 36, 47, 48, 59};
  Settings.pull_down_editors = true;
  doc.selector = kReferenceNchs;
  SwitchReference(doc.survey, {kReferenceNchs, &ReferenceTable});
  // Taken after the switch to NCHS, so that the comparison below shows what opening the window did
  // and not what the switch did.
  const TextTable before = doc.survey.table;

  SurveyOptionsWindow* window = openOptions();
  SaveScreenshot(window, "survey_options_window");
  EXPECT_EQ(window->windowTitle(), Lang(992));
  EXPECT_FALSE(FindChild<QCheckBox>(window, "a_ID")->isChecked());
  EXPECT_FALSE(FindChild<QCheckBox>(window, "a_team")->isChecked());
  EXPECT_TRUE(FindChild<QCheckBox>(window, "a_HH")->isChecked());
  EXPECT_TRUE(FindChild<QCheckBox>(window, "a_cluster")->isChecked());
  EXPECT_TRUE(FindChild<QCheckBox>(window, "a_surveyd")->isChecked());
  EXPECT_EQ(FindChild<QCheckBox>(window, "a_surveyd")->text(), Lang(1000));
  EXPECT_TRUE(FindChild<QCheckBox>(window, "PullDown")->isChecked());
  EXPECT_TRUE(FindChild<QRadioButton>(window, "NchsReference")->isChecked());
  EXPECT_EQ(FindChild<QLineEdit>(window, "a02")->text(), "2");
  EXPECT_EQ(FindChild<QLineEdit>(window, "a12")->text(), "59");
  // An upper bound between two groups follows from the next lower bound, one month less, so a04
  // cannot be typed into. The last group has no successor, which is why a12 can.
  EXPECT_FALSE(FindChild<QLineEdit>(window, "a04")->isEnabled());
  EXPECT_TRUE(FindChild<QLineEdit>(window, "a12")->isEnabled());
  EXPECT_EQ(tableChanges + unsavedMarks, 0);
  EXPECT_TRUE(SameTexts(doc.survey.table, before));
  // Merely showing the options must not create a settings file either.
  EXPECT_FALSE(QFile::exists(folder.file("mensor.ini")));
}

TEST_F(CompanionsTest, ALowerBoundMovesTheUpperBoundBeforeIt) {
  SurveyOptionsWindow* window = openOptions();
  Type(window, "a03", "7");
  EXPECT_EQ(FindChild<QLineEdit>(window, "a02")->text(), "6");
  // The field passes through "5" before it holds "50". The neighbour has to follow each change and
  // end at 49, not stay at the value for 5.
  Type(window, "a11", "50");
  EXPECT_EQ(FindChild<QLineEdit>(window, "a10")->text(), "49");
  // Field a02 is element 1 of the list. The field already shows 6 while the survey still has 5.
  EXPECT_EQ(doc.survey.options.age_group_bounds[1], 5);  // stored only on Close
}

TEST_F(CompanionsTest, ChoosingNchsRecomputesEveryRowBeforeTheWindowCloses) {
  // The tolerance leaves room for the rounding of the table's text to two decimals. The check
  // makes sure the table starts on the growth standard.
  ASSERT_NEAR(ParseReal(doc.survey.table.text(Whz, 2)), EngineWhz(2, kReferenceGrowthStandard),
              0.006);
  SurveyOptionsWindow* window = openOptions();
  // Unlike the other choices, the reference takes effect with the click: the flag limits and all
  // z-scores change while the window is still open.
  Click(window, "NchsReference");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(doc.selector, kReferenceNchs);
  EXPECT_EQ(doc.survey.variables[Whz].min, "-4");  // the NCHS flag limits
  EXPECT_EQ(doc.survey.variables[Whz].max, "6");
  for (int r = 1; r <= 10; ++r)
    EXPECT_NEAR(ParseReal(doc.survey.table.text(Whz, r)), EngineWhz(r, kReferenceNchs), 0.006)
        << "row " << r;
  // At least one call is asked for, because how often the window reports a switch is not the point
  // here.
  EXPECT_GE(tableChanges, 1);
  EXPECT_GE(unsavedMarks, 1);

  Click(window, "QorStandards");
  EXPECT_EQ(doc.selector, kReferenceGrowthStandard);
  EXPECT_EQ(doc.survey.variables[Whz].min, "-5");
  // Switching back gives the same texts as before, since the z-scores are computed anew from the
  // measurements.
  EXPECT_TRUE(SameTexts(doc.survey.table, full));
}

TEST_F(CompanionsTest, ResetGivesTheDefaultsAndTheGrowthStandardForEveryRow) {
  doc.survey.options.auto_id = false;
  doc.survey.options.age_group_bounds[10] = 50;
  Settings.pull_down_editors = true;
  SurveyOptionsWindow* window = openOptions();
  Click(window, "NchsReference");
  // Shows that the switch to NCHS changed the table; otherwise the comparison after the reset
  // would hold even if nothing had been recomputed.
  ASSERT_NE(doc.survey.table.text(Whz, 1), full.text(Whz, 1));
  Click(window, "Button10");

  EXPECT_EQ(doc.survey.options, SurveyOptions{});
  EXPECT_EQ(doc.selector, kReferenceGrowthStandard);
  EXPECT_EQ(doc.survey.variables[Whz].min, "-5");
  EXPECT_TRUE(SameTexts(doc.survey.table, full));  // no row left on the NCHS reference
  EXPECT_TRUE(FindChild<QRadioButton>(window, "QorStandards")->isChecked());
  EXPECT_TRUE(FindChild<QCheckBox>(window, "a_ID")->isChecked());
  EXPECT_FALSE(FindChild<QCheckBox>(window, "PullDown")->isChecked());
  EXPECT_EQ(FindChild<QLineEdit>(window, "a11")->text(), "48");
  // Reset writes the settings file at once, without waiting for Close.
  const SettingsData stored = storedSettings();
  EXPECT_EQ(stored.report_viewer_mode, "ww");
  EXPECT_TRUE(stored.auto_id);
  EXPECT_FALSE(stored.pull_down_editors);
  EXPECT_EQ(stored.age_group_bounds[10], 48);
}

TEST_F(CompanionsTest, CloseStoresTheOptionsWhichTravelWithTheSurveyFile) {
  QPointer<SurveyOptionsWindow> window = openOptions();
  // The two survey boxes start checked and PullDown unchecked, so one click on each turns them
  // into the opposite.
  Click(window, "a_ID");
  Click(window, "a_surveyd");
  Click(window, "PullDown");
  Type(window, "a03", "3");
  Type(window, "a12", "59");
  Click(window, "BitBtn1");
  EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));

  // Typing 3 into a03 moved a02 to 2, and a12 was set to 59 directly. The other bounds are the
  // defaults.
  const std::array<int, 12> bounds = {0, 2, 3, 11, 12, 23, 24, 35, 36, 47, 48, 59};
  EXPECT_FALSE(doc.survey.options.auto_id);
  EXPECT_FALSE(doc.survey.options.auto_survey_date);
  EXPECT_TRUE(doc.survey.options.auto_household);
  EXPECT_EQ(doc.survey.options.age_group_bounds, bounds);
  // Several changes in one visit are reported once, on Close.
  EXPECT_EQ(unsavedMarks, 1);
  const SettingsData stored = storedSettings();
  EXPECT_FALSE(stored.auto_id);
  EXPECT_TRUE(stored.pull_down_editors);
  EXPECT_EQ(stored.age_group_bounds, bounds);

  // Saved with the survey and read back into a survey opened with defaults.
  doc.fileName = folder.file("options.qns");
  QString error;
  ASSERT_TRUE(SaveSurvey(doc, &error)) << error.toStdString();
  SurveyDocument reopened;
  ASSERT_TRUE(OpenSurvey(reopened, doc.fileName, &ReferenceTable, kToday).ok);
  EXPECT_EQ(reopened.survey.options, doc.survey.options);
}

TEST_F(CompanionsTest, TheExclusionAndIntervalChoicesAreShownStoredAndReset) {
  // Set in the document before the window opens, so the checked button must come from the survey
  // and not from the default.
  doc.survey.options.flagExclusion = FlagExclusion::Smart;
  QPointer<SurveyOptionsWindow> window = openOptions();
  EXPECT_EQ(FindChild<QGroupBox>(window, "ExclusionGroup")->title(), " Exclude ");
  EXPECT_EQ(FindChild<QRadioButton>(window, "ExcludeFixed")->text(),
            "flags outside fixed limits (as now)");
  EXPECT_EQ(FindChild<QRadioButton>(window, "ExcludeSmart")->text(), "SMART flags");
  EXPECT_EQ(FindChild<QGroupBox>(window, "IntervalsGroup")->title(), " Confidence intervals ");
  EXPECT_EQ(FindChild<QRadioButton>(window, "IntervalsCluster")->text(), "cluster sample");
  EXPECT_EQ(FindChild<QRadioButton>(window, "IntervalsSimpleRandom")->text(),
            "simple random sample");
  EXPECT_TRUE(FindChild<QRadioButton>(window, "ExcludeSmart")->isChecked());
  EXPECT_TRUE(FindChild<QRadioButton>(window, "IntervalsCluster")->isChecked());
  EXPECT_GE(window->width(), 464);
  Click(window, "IntervalsSimpleRandom");
  SaveScreenshot(window, "survey_options_window_choices");
  EXPECT_EQ(doc.survey.options.intervals, IntervalDesign::Cluster);  // stored only on Close
  Click(window, "BitBtn1");
  EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
  EXPECT_EQ(doc.survey.options.flagExclusion, FlagExclusion::Smart);
  EXPECT_EQ(doc.survey.options.intervals, IntervalDesign::SimpleRandom);
  SettingsData stored = storedSettings();
  EXPECT_TRUE(stored.smart_flag_exclusion);
  EXPECT_TRUE(stored.simple_random_intervals);

  // A survey opened next takes them from the settings.
  SurveyDocument next;
  NewSurvey(next, kToday);
  EXPECT_EQ(next.survey.options.flagExclusion, FlagExclusion::Smart);
  EXPECT_EQ(next.survey.options.intervals, IntervalDesign::SimpleRandom);

  window = openOptions();
  EXPECT_TRUE(FindChild<QRadioButton>(window, "IntervalsSimpleRandom")->isChecked());
  Click(window, "ExcludeFixed");
  // Both choices differ from what Reset should give or have just been changed by hand, and the
  // stored file is read again to see that it follows.
  Click(window, "Button10");  // Reset
  EXPECT_TRUE(FindChild<QRadioButton>(window, "ExcludeFixed")->isChecked());
  EXPECT_TRUE(FindChild<QRadioButton>(window, "IntervalsCluster")->isChecked());
  EXPECT_EQ(doc.survey.options, SurveyOptions{});
  stored = storedSettings();
  EXPECT_FALSE(stored.smart_flag_exclusion);
  EXPECT_FALSE(stored.simple_random_intervals);
}

TEST_F(CompanionsTest, ASettingsFileThatCannotBeWrittenIsToldAndTheOptionsHold) {
  // This folder does not exist, so writing the settings file fails.
  ProgramDirectory = folder.path() + "gone/";
  QPointer<SurveyOptionsWindow> window = openOptions();
  Click(window, "a_cluster");
  {
    Dialogs::ScriptedDialogs dialogs;
    dialogs.expectInform("could not be saved");
    Click(window, "BitBtn1");
    EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join("; ").toStdString();
    EXPECT_TRUE(dialogs.remaining().isEmpty());
  }
  // The failed write is reported but does not hold the window open. The choice is kept in the
  // survey and in the settings in memory, and the survey is marked as unsaved.
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(doc.survey.options.auto_cluster);
  EXPECT_FALSE(Settings.auto_cluster);
  EXPECT_EQ(unsavedMarks, 1);

  window = openOptions();
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform("could not be saved");
  // Reset meets the same failure and still applies the defaults. The window stays open and shows
  // them.
  Click(window, "Button10");
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join("; ").toStdString();
  EXPECT_TRUE(doc.survey.options.auto_cluster);
  EXPECT_TRUE(FindChild<QCheckBox>(window, "a_cluster")->isChecked());
}

}  // namespace
