// The options window of the individual assessment: the window's reference,
// the ID assignment and the geographic-location page.
#include <QDir>
#include <QTabWidget>

#include "assessment_gui_support.h"
#include "calculator/calculator_window.h"
#include "individual/ui/assessment_options_window.h"

namespace assessment_test {
namespace {

// Drives the assessment window and its options window through their own controls and checks what
// each choice does to the scores, the ID box, the tab and the settings. The fixture types two
// visits, and the grid is then compared with scores that EngineWaz computes directly from the same
// figures, so the typed values and row1() and row2() must stay in step. Settings and
// ReferenceSelector are shared with the windows under test: tests put Settings in place before
// opening a window, and overwrite it before LoadSettings so that only the file can bring a choice
// back.
struct Visit {
  double days;
  // Whole grams, and for the height thousandths of a centimetre: 9 kg and 75 cm become 9000 and
  // 75000.
  int weightG;
  int heightX1000;
};

// Runs the calculation without any window, with 'Q' selecting the growth standard and 'N' NCHS.
// Sex, position and oedema are fixed to those of the child in enterTwoVisits, so the result fits
// only visits like these. The score comes back unrounded, and callers format it the way the grid
// or the panel does.
double EngineWaz(const Visit& v, char selector) {
  CalcRecordData rec;
  rec.sex = 'w';
  rec.age_days = v.days;
  rec.weight_g = v.weightG;
  rec.height_x1000 = v.heightX1000;
  rec.position = 'l';
  rec.oedema = 'n';
  ReferenceCurvesData curves;
  CalculateIndicators(rec, curves, selector, ReferenceTable);
  return rec.z[Indicator::Waz];
}

class OptionsTest : public AssessmentTest {
 protected:
  // Options and calculator windows are top-level windows that the tests leave open, so they are
  // deleted here. One left over would still be among the top-level widgets when the next test
  // looks for its own.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<AssessmentOptionsWindow*>(w) || qobject_cast<CalculatorWindow*>(w)) delete w;
    AssessmentTest::TearDown();
  }
  AssessmentOptionsWindow* openOptions() {
    action("Options1")->trigger();
    AssessmentOptionsWindow* options = VisibleTopLevel<AssessmentOptionsWindow>();
    // ASSERT_NE needs a function that returns void, so this only records the failure and a null
    // pointer can come back. Callers therefore assert on the result before using it.
    EXPECT_NE(options, nullptr);
    return options;
  }
  static QRadioButton* radio(AssessmentOptionsWindow* options, const char* name) {
    return FindChild<QRadioButton>(options, name);
  }
  // A girl born 400 days before today: row 1 today, row 2 100 days earlier.
  void enterTwoVisits() {
    setBirth(kToday.addDays(-400));
    commitCell(VisitColumn::kWeight, 1, "9");
    commitCell(VisitColumn::kLength, 1, "75");
    // Row 2 gets its date, oedema and measure typed as well, while row 1 relies on the values a
    // new child's first row starts with.
    commitCell(VisitColumn::kDate, 2, FormatRegionalDate(2005, 11, 9));
    commitCell(VisitColumn::kWeight, 2, "8");
    commitCell(VisitColumn::kOedema, 2, "n");
    commitCell(VisitColumn::kMeasure, 2, "l");
    commitCell(VisitColumn::kLength, 2, "70");
    // Makes row 1 the current visit, because the panel's WaZ label shows the score of the current
    // row.
    window->setCurrentVisitCell(VisitColumn::kWeight, 1);
    Settle();
  }
  bool geographicTabShown() const {
    auto* tabs = get<QTabWidget>("UpperTabs");
    // The tab is found through its page, so the check does not depend on the order of the tabs.
    return tabs->isTabVisible(tabs->indexOf(get<QWidget>("Geographic")));
  }
  static Visit row1() { return {400, 9000, 75000}; }
  // 300 days is the age of 400 days in row 1 less the 100 days between the visits.
  static Visit row2() { return {300, 8000, 70000}; }
};

TEST_F(OptionsTest, OpeningShowsTheChoicesAndChangesNothing) {
  Settings.automatic_child_id = false;
  Settings.geographic_location_page = true;
  open();
  ASSERT_FALSE(saveEnabled());
  // Set on the window itself, so the NCHS button can be checked below only if the options window
  // takes its reference from there.
  window->Reference = kReferenceNchs;
  AssessmentOptionsWindow* options = openOptions();
  ASSERT_NE(options, nullptr);
  SaveScreenshot(options, "options_window");
  EXPECT_TRUE(radio(options, "NchsReference")->isChecked());
  EXPECT_TRUE(radio(options, "Manual")->isChecked());
  auto* geographic = FindChild<QCheckBox>(options, "GeographicLocation");
  EXPECT_TRUE(geographic->isChecked());
  EXPECT_FALSE(geographic->isVisible());
  EXPECT_TRUE(options->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(options->windowTitle(), "Options");
  Settle();
  EXPECT_FALSE(saveEnabled());
  // The settings were changed in memory only, so a file here would mean that filling in the
  // controls had been taken for a choice and saved.
  EXPECT_FALSE(QFile::exists(folder.file("mensor.ini")));
}

TEST_F(OptionsTest, NchsRecomputesEveryVisitAndANewChildReturnsToTheStandard) {
  open();
  enterTwoVisits();
  // Pins the scores under the growth standard first, so that the later values are known to come
  // from the switch.
  ASSERT_EQ(cell(VisitColumn::kWaz, 1), FormatPadded(5, 2, EngineWaz(row1(), 'Q')));
  ASSERT_EQ(cell(VisitColumn::kWaz, 2), FormatPadded(5, 2, EngineWaz(row2(), 'Q')));
  ASSERT_EQ(label("ReferenceLabel")->text(), Lang(1076));
  AssessmentOptionsWindow* options = openOptions();
  ASSERT_NE(options, nullptr);

  click(radio(options, "NchsReference"));
  EXPECT_EQ(cell(VisitColumn::kWaz, 1), FormatPadded(5, 2, EngineWaz(row1(), 'N')));
  EXPECT_EQ(cell(VisitColumn::kWaz, 2), FormatPadded(5, 2, EngineWaz(row2(), 'N')));
  // Guards the test itself: if both references gave the same score for row 2, the comparison above
  // would prove nothing.
  EXPECT_NE(EngineWaz(row2(), 'N'), EngineWaz(row2(), 'Q'));
  EXPECT_EQ(label("WaZ")->text(), FormatPadded(4, 2, EngineWaz(row1(), 'N')));
  EXPECT_EQ(label("ReferenceLabel")->text(), Lang(1077));
  EXPECT_FALSE(QFile::exists(folder.file("mensor.ini")));  // not a setting

  // The typed visits are unsaved, so newChild asks about them. The answer has to be queued before
  // the call.
  dialogs.expectAsk(Lang(848), Dialogs::Answer::No);
  window->newChild();
  EXPECT_EQ(window->Reference, kReferenceGrowthStandard);
  EXPECT_EQ(label("ReferenceLabel")->text(), Lang(1076));
}

// The reference is a way of looking at the child, not a change of it: a
// stored child stays unchanged, and nothing asks to store its NCHS scores.
TEST_F(OptionsTest, ChangingTheReferenceIsNoChangeOfTheChild) {
  open();
  typeInto(edit("FamilyName"), "Gray");
  enterTwoVisits();
  ASSERT_TRUE(window->saveChild());
  // Kept to compare at the end, byte for byte, so that even a rewritten score would show.
  const QByteArray file = ReadBytes(folder.file("mensor_data_qor.dat"));
  ASSERT_FALSE(file.isEmpty());
  list()->setCurrentRow(0);
  window->loadSelectedChild();
  Settle();
  ASSERT_FALSE(saveEnabled());

  AssessmentOptionsWindow* options = openOptions();
  ASSERT_NE(options, nullptr);
  click(radio(options, "NchsReference"));
  // The scores on screen now differ from the stored ones, which is why the save state must not
  // depend on them.
  EXPECT_EQ(cell(VisitColumn::kWaz, 2), FormatPadded(5, 2, EngineWaz(row2(), 'N')));
  EXPECT_FALSE(saveEnabled());
  click(radio(options, "QorStandards"));
  click(radio(options, "NchsReference"));
  EXPECT_FALSE(saveEnabled());

  // A real change under NCHS is one, and undoing it is none.
  commitCell(VisitColumn::kWeight, 2, "8.4");
  EXPECT_TRUE(saveEnabled());
  // Returning to 8 has to clear the change again, so it is not enough to remember that a cell was
  // once edited.
  commitCell(VisitColumn::kWeight, 2, "8");
  EXPECT_FALSE(saveEnabled());

  // Going on to a new child asks nothing and stores nothing.
  window->newChild();
  Settle();
  EXPECT_EQ(ReadBytes(folder.file("mensor_data_qor.dat")), file);
}

TEST_F(OptionsTest, ACalculatorOpenedElsewhereDoesNotSwitchTheWindowBack) {
  open();
  enterTwoVisits();
  AssessmentOptionsWindow* options = openOptions();
  ASSERT_NE(options, nullptr);
  click(radio(options, "NchsReference"));

  auto* calculator = new CalculatorWindow();
  calculator->show();
  Settle();
  // Makes sure the shared selector really has moved away from NCHS; otherwise the edit below would
  // not test whether the window keeps its own reference.
  ASSERT_EQ(ReferenceSelector, kReferenceGrowthStandard);  // the calculator's own reset
  // The same weight written differently: the cell is committed again, but the expected score is
  // still that of 9000 g.
  commitCell(VisitColumn::kWeight, 1, "9.0");
  Settle();
  EXPECT_EQ(cell(VisitColumn::kWaz, 1), FormatPadded(5, 2, EngineWaz(row1(), 'N')));
  EXPECT_EQ(label("ReferenceLabel")->text(), Lang(1077));

  click(radio(options, "QorStandards"));
  EXPECT_EQ(cell(VisitColumn::kWaz, 2), FormatPadded(5, 2, EngineWaz(row2(), 'Q')));
  EXPECT_EQ(label("ReferenceLabel")->text(), Lang(1076));
}

TEST_F(OptionsTest, ManualIdsEnableTheIdBoxAndAreKeptInTheSettingsFile) {
  Settings.automatic_child_id = true;
  SaveSettings();
  open();
  ASSERT_FALSE(edit("IdNo")->isEnabled());
  ASSERT_EQ(edit("IdNo")->text(), "1");
  AssessmentOptionsWindow* options = openOptions();
  ASSERT_NE(options, nullptr);

  click(radio(options, "Manual"));
  EXPECT_TRUE(edit("IdNo")->isEnabled());
  EXPECT_EQ(edit("IdNo")->text(), "1");
  // Set to the opposite of the choice just made, so that false can only come from the file.
  Settings.automatic_child_id = true;
  LoadSettings();
  EXPECT_FALSE(Settings.automatic_child_id);

  click(radio(options, "Automatic"));
  EXPECT_FALSE(edit("IdNo")->isEnabled());
  // The same proof in the other direction, with false in memory and true expected from the file.
  Settings.automatic_child_id = false;
  LoadSettings();
  EXPECT_TRUE(Settings.automatic_child_id);
}

TEST_F(OptionsTest, TheGeographicSettingShowsTheTab) {
  Settings.geographic_location_page = true;
  SaveSettings();
  // Back to the defaults, so that the setting reaches the window by way of the file.
  Settings = SettingsData{};
  LoadSettings();
  open();
  EXPECT_TRUE(geographicTabShown());

  AssessmentOptionsWindow* options = openOptions();
  ASSERT_NE(options, nullptr);
  FindChild<QCheckBox>(options, "GeographicLocation")->click();
  EXPECT_FALSE(geographicTabShown());
  Settings.geographic_location_page = true;
  LoadSettings();
  EXPECT_FALSE(Settings.geographic_location_page);
}

TEST_F(OptionsTest, ASettingsFileThatCannotBeWrittenIsToldAndTheChoiceHolds) {
  // A folder in the file's place cannot be written, whoever runs the tests.
  ASSERT_TRUE(QDir(folder.path()).mkdir("mensor.ini"));
  Settings.automatic_child_id = true;
  open();
  AssessmentOptionsWindow* options = openOptions();
  ASSERT_NE(options, nullptr);
  // The message has to be expected before the click, since the choice is saved, and the failure
  // told, during it.
  dialogs.expectInform("mensor.ini");
  click(radio(options, "Manual"));
  EXPECT_TRUE(edit("IdNo")->isEnabled());
  // The failed save does not undo the choice: it stays in force in memory and in the window.
  EXPECT_FALSE(Settings.automatic_child_id);
  EXPECT_TRUE(options->isVisible());
}

// Without an assessment window the options window shows the reference it
// was given and tells its choices to whoever listens; the settings it saves.
TEST_F(OptionsTest, TheWindowAloneShowsTheGivenReferenceAndTellsItsChoices) {
  Settings.automatic_child_id = true;
  Settings.geographic_location_page = false;
  // Created without a parent, so it is a top-level window and TearDown deletes it.
  auto* options = new AssessmentOptionsWindow(kReferenceNchs);
  options->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
  SaveScreenshot(options, "assessment_options_alone");
  EXPECT_TRUE(radio(options, "NchsReference")->isChecked());
  EXPECT_TRUE(radio(options, "Automatic")->isChecked());
  auto* geographic = FindChild<QCheckBox>(options, "GeographicLocation");
  EXPECT_FALSE(geographic->isChecked());

  // The signals are collected in lists rather than in single values, so the comparisons below also
  // fail if one click tells its choice twice.
  std::vector<char> references;
  std::vector<bool> automatic;
  std::vector<bool> pages;
  QObject::connect(options, &AssessmentOptionsWindow::referenceChosen,
                   [&](char reference) { references.push_back(reference); });
  QObject::connect(options, &AssessmentOptionsWindow::idAssignmentChosen,
                   [&](bool on) { automatic.push_back(on); });
  QObject::connect(options, &AssessmentOptionsWindow::geographicPageChosen,
                   [&](bool shown) { pages.push_back(shown); });
  click(radio(options, "QorStandards"));
  click(radio(options, "Manual"));
  geographic->click();  // hidden on the form: no mouse reaches it
  EXPECT_EQ(references, std::vector<char>{kReferenceGrowthStandard});
  EXPECT_EQ(ReferenceSelector, kReferenceGrowthStandard);
  EXPECT_EQ(automatic, std::vector<bool>{false});
  EXPECT_EQ(pages, std::vector<bool>{true});
  EXPECT_FALSE(Settings.automatic_child_id);
  EXPECT_TRUE(Settings.geographic_location_page);
  // Clears the choices from memory, so the two checks after LoadSettings speak for the file alone.
  Settings = {};
  LoadSettings();
  EXPECT_FALSE(Settings.automatic_child_id) << "saved in the settings file";
  EXPECT_TRUE(Settings.geographic_location_page);
}

}  // namespace
}  // namespace assessment_test
