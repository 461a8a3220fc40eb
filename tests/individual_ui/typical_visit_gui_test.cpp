// The road of one typical visit, from a new child to the stored record and
// back, and a stored child with every field shown again.
#include <QPlainTextEdit>
#include <QTabWidget>

#include "app/main_menu.h"
#include "assessment_gui_support.h"
#include "charts/growth_chart_window.h"

namespace assessment_test {
namespace {

// Follows children between keyboard, window and data file in both directions. One test types a
// visit, compares its scores with the calculation and with fixed figures, reads the saved bytes
// line by line and loads the child again; another ends the program with unsaved typing; the last
// stores a complete record through ChildDatabase and looks for it in the window. Lines() serves
// the byte checks: it splits at line feeds and drops one carriage return from each line, so a file
// that ends in a line break yields an empty last element.
QList<QByteArray> Lines(const QByteArray& bytes) {
  QList<QByteArray> lines = bytes.split('\n');
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  return lines;
}

// Clicks a line of the child list.
void ClickListLine(QListWidget* list, const QString& text) {
  // The whole text must match exactly one line. A failed assertion leaves only this helper, not
  // the calling test, whose next checks then fail on a child that was not loaded.
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  const QRect rect = list->visualItemRect(found.front());
  // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
  // list widget around it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  Settle();
}

TEST_F(AssessmentTest, TheRoadOfOneTypicalVisit) {
  // The main menu's button opens the window.
  MainMenu menu;
  menu.show();
  QPushButton* indassess = FindChild<QPushButton>(&menu, "Indassess");
  ASSERT_NE(indassess, nullptr);
  ASSERT_TRUE(indassess->isEnabled());
  QTest::mouseClick(indassess, Qt::LeftButton);
  // The menu opened this window rather than open(), so the fixture's pointer is set by hand for
  // the helpers used below.
  window = VisibleTopLevel<AssessmentWindow>();
  ASSERT_FALSE(window.isNull());
  window->activateWindow();
  // Keyboard focus needs an active window, so the typing waits for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
  Settle();
  action("NewSubject")->trigger();
  typeInto(edit("FirstName"), "Amina");
  typeInto(edit("FamilyName"), "Okafor");
  typeInto(edit("IdNo"), "101");
  click(get<QRadioButton>("boy"));
  typeInto(edit("b_year"), "2005");
  typeInto(edit("b_month"), "1");
  typeInto(edit("b_day"), "10");
  // The three boxes and the date editor must agree on one date before an age can be checked.
  ASSERT_EQ(get<QDateEdit>("birthdate")->date(), QDate(2005, 1, 10));

  grid()->setFocus();
  clickCell(VisitColumn::kWeight, 1);
  typeKeys("10.2");
  // Return commits the cell; until then the typed text is only in the editor.
  pressKey(Qt::Key_Return);
  clickCell(VisitColumn::kLength, 1);
  typeKeys("78.5");
  pressKey(Qt::Key_Return);
  ASSERT_EQ(cell(VisitColumn::kWeight, 1), "10.2");
  ASSERT_EQ(cell(VisitColumn::kLength, 1), "78.5");

  CalcRecordData expected;
  expected.sex = 'm';
  // From 10 January 2005 to 10 January 2006 is 365 days, and 38 more lead to the visit on 17
  // February 2006.
  expected.age_days = 403;
  expected.weight_g = 10200;
  // 78.5 cm in thousandths of a centimetre, as 10.2 kg is 10200 g above.
  expected.height_x1000 = 78500;
  // Never typed in this test: it is the measure the first row starts with, and the saved visit
  // line below shows it as "l".
  expected.position = 'l';
  ReferenceCurvesData curves;
  CalculateIndicators(expected, curves, kReferenceGrowthStandard, ReferenceTable);
  // Agreement with the calculation shows that the window passes on the right sex, age and
  // measurements. An error inside the calculation would go unnoticed here, which is what the fixed
  // figures further down are for.
  EXPECT_EQ(cell(VisitColumn::kWaz, 1), FormatPadded(5, 2, expected.z[Indicator::Waz]));
  EXPECT_EQ(cell(VisitColumn::kHaz, 1), FormatPadded(5, 2, expected.z[Indicator::Haz]));
  EXPECT_EQ(cell(VisitColumn::kWhz, 1), FormatPadded(5, 2, expected.z[Indicator::Whz]));
  EXPECT_EQ(cell(VisitColumn::kBaz, 1), FormatPadded(5, 2, expected.z[Indicator::Baz]));
  EXPECT_EQ(label("WaZ")->text(), FormatPadded(4, 2, expected.z[Indicator::Waz]));
  EXPECT_NE(label("WaZ")->palette().color(QPalette::Window), QColor(240, 240, 50));
  // What the growth standard's LMS values give for a boy of 403 days,
  // 10.2 kg and 78.5 cm lying: WA 0.247, LA 0.536, WL 0.031, BMI -0.070.
  EXPECT_EQ(cell(VisitColumn::kWaz, 1).trimmed(), "0.25");
  // Trimmed because the cells are padded, and rounded to two decimals: 0.536 becomes 0.54.
  EXPECT_EQ(cell(VisitColumn::kHaz, 1).trimmed(), "0.54");
  EXPECT_EQ(cell(VisitColumn::kWhz, 1).trimmed(), "0.03");
  EXPECT_EQ(cell(VisitColumn::kBaz, 1).trimmed(), "-0.07");
  EXPECT_EQ(label("WaZ")->text(), " 0.25");
  EXPECT_TRUE(saveEnabled());

  // The weight-for-age graph button: the chart of the child's visits.
  QPushButton* graph = get<QPushButton>("WaGraph");
  ASSERT_TRUE(graph->isEnabled());
  QTest::mouseClick(graph, Qt::LeftButton);
  GrowthChartWindow* chart = VisibleTopLevel<GrowthChartWindow>();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(ChartMode, "multi");
  EXPECT_TRUE(ChartCode.startsWith("WA")) << ChartCode.toStdString();
  // The chart must start from the same age and weight as the grid's visit, not from values left by
  // an earlier chart.
  EXPECT_EQ(chart->savedInputs().age_days, 403);
  EXPECT_EQ(chart->savedInputs().weight_g, 10200);
  // One visit with measurements gives exactly one mark.
  ASSERT_EQ(chart->lastChart().marks.size(), 1u);
  EXPECT_TRUE(chart->lastChart().marks[0].shown);
  SaveScreenshot(chart, "assessment_chart_WA");
  delete chart;

  action("SaveSubject")->trigger();
  EXPECT_FALSE(saveEnabled());
  const QList<QByteArray> lines = Lines(ReadBytes(ChildDatabase::DataPath()));
  ASSERT_GE(lines.size(), 11);
  EXPECT_EQ(lines[0], "dmy");
  // This byte opens a child's record; the names and ID follow on the next line, separated by tabs.
  EXPECT_EQ(lines[1], "\xA5");
  EXPECT_EQ(lines[2], "Okafor\tAmina\t101");
  EXPECT_EQ(lines[3], "m");
  EXPECT_EQ(lines[4], "10.01.2005\tn\tn");
  EXPECT_EQ(lines[5], "AI: ");
  // No parents' values were entered, so all four are written as zero. Formatting the zero instead
  // of spelling it out keeps the check independent of the decimal sign.
  const QString zero = FormatPadded(4, 1, 0);
  EXPECT_EQ(lines[6], ("PB: " + QStringList{zero, zero, zero, zero}.join('\t')).toLatin1());
  EXPECT_TRUE(lines[7].startsWith("PA: \t\t"));
  EXPECT_TRUE(lines[8].startsWith("AD: "));
  const QByteArray visit = lines[9];
  // 32 tabs make 33 fields, and the empty ones keep their place, so a reader can go by position.
  EXPECT_EQ(visit.count('\t'), 32);
  // The empty second field is the observer, and four more empty fields lie between the length and
  // the milestone summary. The comparison ends after the weight-for-age score.
  EXPECT_TRUE(visit.startsWith("17.02.2006\t\t10.2\tn\tl\t78.5\t\t\t\t\t0 ass., 0 obs.\t" +
                               FormatPadded(5, 2, expected.z[Indicator::Waz]).toLatin1() + '\t'))
      << visit.toStdString();
  // No second visit line follows: the grid's unused rows are not stored.
  EXPECT_EQ(lines[10], "");

  window->close();
  Settle();
  // Closing destroys the window and the guarded pointer turns null, so the values seen after the
  // next open() must come from the file.
  ASSERT_TRUE(window.isNull());

  open();
  ASSERT_EQ(list()->count(), 1);
  ClickListLine(list(), "Okafor Amina 101");
  EXPECT_EQ(edit("FirstName")->text(), "Amina");
  EXPECT_EQ(edit("FamilyName")->text(), "Okafor");
  EXPECT_EQ(edit("IdNo")->text(), "101");
  EXPECT_TRUE(get<QRadioButton>("boy")->isChecked());
  EXPECT_EQ(edit("b_day")->text(), "10");
  EXPECT_EQ(edit("b_month")->text(), "1");
  EXPECT_EQ(edit("b_year")->text(), "2005");
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "17.02.2006");
  EXPECT_EQ(cell(VisitColumn::kWeight, 1), "10.2");
  EXPECT_EQ(cell(VisitColumn::kLength, 1), "78.5");
  EXPECT_EQ(cell(VisitColumn::kWaz, 1), FormatPadded(5, 2, expected.z[Indicator::Waz]));
  EXPECT_EQ(cell(VisitColumn::kDate, 2), "");
  EXPECT_EQ(label("WaZ")->text(), FormatPadded(4, 2, expected.z[Indicator::Waz]));
  // Loading fills the same controls as typing does, but must not count as a change.
  EXPECT_FALSE(saveEnabled());

  // A change, then New with "No": nothing is written.
  const auto before = FolderContents(folder.path());
  grid()->setFocus();
  clickCell(VisitColumn::kWeight, 1);
  typeKeys("10.4");
  pressKey(Qt::Key_Return);
  EXPECT_TRUE(saveEnabled());
  dialogs.expectAsk(Lang(848), Dialogs::Answer::No);
  action("NewSubject")->trigger();
  // Compares the whole folder, so a stray extra file would be noticed as well as a changed record.
  EXPECT_EQ(FolderContents(folder.path()), before);
  EXPECT_EQ(edit("FamilyName")->text(), "");
}

// Ending the program (closing the main menu) asks about unsaved typing
// first; Cancel keeps everything open, Yes saves before the end.
TEST_F(AssessmentTest, EndingTheProgramAsksBeforeUnsavedTypingIsLost) {
  MainMenu menu;
  menu.show();
  bool ended = false;
  QObject::connect(&menu, &MainMenu::menuClosed, [&] { ended = true; });
  QTest::mouseClick(FindChild<QPushButton>(&menu, "Indassess"), Qt::LeftButton);
  window = VisibleTopLevel<AssessmentWindow>();
  ASSERT_FALSE(window.isNull());
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
  Settle();
  action("NewSubject")->trigger();
  typeInto(edit("FirstName"), "Amina");
  typeInto(edit("FamilyName"), "Okafor");
  typeInto(edit("IdNo"), "7");
  ASSERT_TRUE(saveEnabled());

  dialogs.expectAsk(Lang(848), Dialogs::Answer::Cancel);
  // close() returns false when the close is refused, so the Cancel given in the assessment window
  // has to reach the menu.
  EXPECT_FALSE(menu.close());
  EXPECT_FALSE(ended);
  EXPECT_TRUE(menu.isVisible());
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(edit("FirstName")->text(), "Amina");

  // The typing is still unsaved after Cancel, so the same question comes a second time and needs
  // an answer of its own.
  dialogs.expectAsk(Lang(848), Dialogs::Answer::Yes);
  EXPECT_TRUE(menu.close());
  EXPECT_TRUE(ended);
  Settle();
  EXPECT_TRUE(ReadBytes(ChildDatabase::DataPath()).contains("Okafor\tAmina\t7"));
}

// Builds a record with the parents, address and notes filled in, using differing values so that
// swapped fields show up. Umlauts, "ß" and "ñ" test the text encoding, and one weight has a
// decimal comma while the others have a point. No scores are set, so those in the window must be
// computed there.
ChildRecord FullChild() {
  ChildRecord c;
  c.family_name = QStringLiteral("Müller");
  c.first_name = QStringLiteral("Lena");
  c.id = QStringLiteral("12");
  c.sex = QStringLiteral("f");
  c.birth_date = QStringLiteral("13.05.2004");
  c.birth_date_estimated = true;
  c.notes = QStringLiteral("born early");
  c.mother_weight_kg = 60;
  c.mother_height_cm = 165;
  c.father_weight_kg = 82.5;
  c.father_height_cm = 180;
  c.mother_first_name = QStringLiteral("Maria");
  c.mother_family_name = QStringLiteral("Müller");
  // A day number whose whole part is 18 February 1982, the date expected in the window. The
  // quarter day is not visible there but must survive saving, because the records are compared as
  // a whole at the end.
  c.mother_birth_date = 30000.25;
  c.father_first_name = QStringLiteral("Hans");
  c.father_family_name = QStringLiteral("Peña");
  c.father_birth_date = 29000;
  c.street = QStringLiteral("Hauptstraße 1");
  c.place = QStringLiteral("Köln");
  c.postal_code = QStringLiteral("50667");
  c.phone = QStringLiteral("0221 123");
  c.email = QStringLiteral("lena@example.org");
  c.district = QStringLiteral("Innenstadt");
  c.province = QStringLiteral("Rheinland");
  c.state = QStringLiteral("NRW");
  c.country = QStringLiteral("Deutschland");
  // Each row holds date, weight, length and clinical note. The first visit is one day after birth.
  const char* visits[][4] = {{"14.05.2004", "3,5", "50.5", "first visit"},
                             {"14.08.2004", "6.1", "61", ""},
                             {"20.01.2005", "8.0", "68.2", "teething"},
                             {"10.06.2005", "9.1", "74", ""},
                             {"02.02.2006", "10.6", "80.3", "well"}};
  for (const auto& v : visits) {
    VisitRecord visit;
    visit[VisitField::visit_date] = v[0];
    visit[VisitField::observer_id] = "obs";
    visit[VisitField::weight_kg] = v[1];
    visit[VisitField::oedema] = "n";
    visit[VisitField::measure] = "l";
    visit[VisitField::length_height_cm] = v[2];
    visit[VisitField::m1_assessed] = "y";
    visit[VisitField::clinical_note] = v[3];
    c.visits.push_back(visit);
  }
  return c;
}

TEST_F(AssessmentTest, AStoredChildComesBackInEveryField) {
  {
    // The inner block ends this object's life before the window opens the same file.
    ChildDatabase db;
    ASSERT_TRUE(db.OpenChildDatabase());
    ASSERT_TRUE(db.SaveChild(FullChild()));
  }
  open();
  ClickListLine(list(), "Müller Lena 12");
  // The scores computed while loading are not in the stored record, yet they must not make the
  // child look changed.
  EXPECT_FALSE(saveEnabled());
  EXPECT_EQ(edit("FirstName")->text(), "Lena");
  EXPECT_TRUE(get<QRadioButton>("girl")->isChecked());
  EXPECT_EQ(get<QDateEdit>("birthdate")->date(), QDate(2004, 5, 13));
  EXPECT_TRUE(get<QCheckBox>("CheckBox1")->isChecked());
  // The birth date is marked as estimated, so the day cannot be edited.
  EXPECT_FALSE(edit("b_day")->isEnabled());
  EXPECT_EQ(get<QPlainTextEdit>("Notes")->toPlainText(), "born early");
  EXPECT_EQ(spin("FatherWeight")->text(), "82.5");
  // 82.5 kg at 1.80 m is 82.5 / 3.24 = 25.46, shown as 25.5; the mother's 60 / 2.7225 = 22.04 is
  // shown as 22.0.
  EXPECT_EQ(label("FatherBmi")->text(), "25.5");
  EXPECT_EQ(label("MotherBmi")->text(), "22.0");
  EXPECT_EQ(edit("MotherFamilyName")->text(), "Müller");
  EXPECT_EQ(get<QDateEdit>("MotherBirthdate")->date(), QDate(1982, 2, 18));
  EXPECT_EQ(edit("Country")->text(), "Deutschland");
  // The cell keeps the comma as it was stored, while the score checked below still treats the
  // weight as 3500 g.
  EXPECT_EQ(cell(VisitColumn::kWeight, 1), "3,5");
  EXPECT_EQ(cell(VisitColumn::kMilestones, 5), "1 ass., 0 obs.");
  EXPECT_EQ(window->noteTable().text(kNoteColumn, 3), "teething");
  for (int r = 1; r <= 5; ++r) EXPECT_FALSE(cell(VisitColumn::kHaz, r).isEmpty()) << r;
  // Row 1 is current: the panel shows the first visit.
  EXPECT_EQ(label("AgeText")->text(), "Age: 0 yr, 0 mo (0 mo)");
  EXPECT_EQ(label("WaZ")->text(), FormatPadded(4, 2, [] {
              CalcRecordData r;
              // The calculation takes 'w' for a girl, whereas the record stores "f".
              r.sex = 'w';
              r.age_days = 1;
              r.weight_g = 3500;
              r.height_x1000 = 50500;
              r.position = 'l';
              ReferenceCurvesData c;
              CalculateIndicators(r, c, kReferenceGrowthStandard, ReferenceTable);
              return r.z[Indicator::Waz];
            }()));
  SaveScreenshot(window, "assessment_loaded_child");

  auto* tabs = get<QTabWidget>("UpperTabs");
  tabs->setCurrentIndex(1);
  SaveScreenshot(window, "assessment_loaded_child_parents");
  tabs->setCurrentIndex(2);
  get<QTabWidget>("LowerTabs")->setCurrentIndex(1);
  SaveScreenshot(window, "assessment_loaded_child_address_notes");

  // Saved unchanged, the record stays as it was.
  window->saveChild();
  ChildDatabase db;
  // The key is the text of the list line: family name, first name and ID with spaces between.
  std::optional<ChildRecord> again = db.LoadChild("Müller Lena 12");
  ASSERT_TRUE(again.has_value());
  ChildRecord expected = FullChild();
  ASSERT_EQ(again->visits.size(), expected.visits.size());
  for (size_t i = 0; i < expected.visits.size(); ++i) {
    // Only the fields that FullChild fills are compared, since a save may add the computed scores
    // and the milestone summary to a visit.
    for (int f : {1, 2, 3, 4, 5, 6, 20, 32})
      EXPECT_EQ(again->visits[i].field(f), expected.visits[i].field(f)) << i << "/" << f;
  }
  // With the visits checked one by one, both lists are emptied so that the equality test covers
  // the rest of the record.
  again->visits.clear();
  expected.visits.clear();
  EXPECT_EQ(*again, expected);
}

}  // namespace
}  // namespace assessment_test
