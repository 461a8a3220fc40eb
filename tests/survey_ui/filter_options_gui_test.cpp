// The filter and options windows opened from the survey window: the window
// keeps one filter, its button tells the state, Save refuses while it is
// active, New, Open and Save as settle the backup, and the options'
// reference switch recomputes the window's own survey.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "survey/companions/survey_filter_window.h"
#include "survey/companions/survey_options_window.h"
#include "survey/import_ui/import_mapping_window.h"
#include "survey/survey_editing.h"
#include "survey_window_support.h"

namespace survey_ui_test {
namespace {

// Fixture that drives the filter through its real buttons. The helpers check with ASSERT, which
// leaves only the helper itself, so a test goes on after a failed one.
class FilterAndOptions : public SurveyWindowTest {
 protected:
  // Three girls and three boys.
  QString writeSurvey(const QString& name = "six.qns") {
    // The columns are separated by tabs, and each data row must keep the same order. MUAC and Wt
    // factor are left out.
    QByteArray text =
        "ymd\r\n"
        "Surveydate\tCluster\tTeam\tID\tHousehold\tSex\tBirthdate\tMonths\tWeight "
        "(kg)\tOedema\tMeasure\tHeight (cm)\r\n";
    const char* sexes[] = {"f", "m", "f", "m", "f", "m"};
    // ID and Household share %1. For k = 0 the row is a girl with ID 1, born 2003-01-15, 10.5 kg
    // and 82 cm; for k = 5 it is a boy with ID 6, born 2003-06-15, 11.5 kg and 87 cm. Months stays
    // empty, since the birthdate is given.
    for (int k = 0; k < 6; ++k)
      text += QStringLiteral("2005-04-01\t1\t1\t%1\t%1\t%2\t2003-0%3-15\t\t%4\tn\th\t%5\r\n")
                  .arg(k + 1)
                  .arg(sexes[k])
                  .arg(k + 1)
                  .arg(10.5 + 0.2 * k)
                  .arg(82 + k)
                  .toLatin1();
    const QString path = folder.file(name);
    WriteBytes(path, text);
    return path;
  }
  // The answer to the file dialog has to be lined up before openSurvey() asks for it. The survey
  // is written anew on each call, so a test that opens it twice starts from the same six rows.
  void openSurvey() {
    open();
    dialogs.expectOpenFile(writeSurvey());
    window->files().openSurvey();
    Settle();
  }
  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value; callers check
  // the pointer themselves.
  SurveyFilterWindow* openFilter() {
    click("buttonFilter");
    auto* filter = window->findChild<SurveyFilterWindow*>();
    EXPECT_NE(filter, nullptr);
    return filter;
  }
  // Filters on the current column with "=" `value`.
  void filterEqual(int column, const QString& value) {
    // The filter window works on the current column, so the cell cursor must be there before the
    // window opens.
    go(column, 1);
    SurveyFilterWindow* filter = openFilter();
    ASSERT_NE(filter, nullptr);
    FindChild<QLineEdit>(filter, "Equal1")->setText(value);
    QTest::mouseClick(FindChild<QPushButton>(filter, "BitBtn1"), Qt::LeftButton);
    Settle();
  }
  void removeFilter() {
    SurveyFilterWindow* filter = openFilter();
    ASSERT_NE(filter, nullptr);
    // Button5 is enabled only while there is a full table to go back to, which makes its state
    // part of the check.
    auto* remove = FindChild<QPushButton>(filter, "Button5");
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    Settle();
  }
  QString filterButton() const { return get<QPushButton>("buttonFilter")->text(); }
};

TEST_F(FilterAndOptions, FilterSaveRefusedAndRemove) {
  openSurvey();
  EXPECT_EQ(filterButton(), "Filter");
  filterEqual(Sex, "f");
  EXPECT_TRUE(window->windowTitle().endsWith("(3 records)"));
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(cell(Sex, r), "f");
  EXPECT_EQ(filterButton(), "Filter active");
  // The filtered rows must still carry their computed results, not just the entered values.
  EXPECT_FALSE(cell(Whz, 1).isEmpty());
  SaveScreenshot(window, "survey_filter_active");

  // The bytes are compared as well as the return value, because a refused Save must leave the six
  // records on disk and not overwrite them with the three shown.
  const QByteArray before = ReadBytes(folder.file("six.qns"));
  dialogs.expectInform("A filter is active");
  EXPECT_FALSE(window->files().save());
  EXPECT_EQ(ReadBytes(folder.file("six.qns")), before);

  removeFilter();
  EXPECT_TRUE(window->windowTitle().endsWith("(6 records)"));
  EXPECT_EQ(filterButton(), "Filter");
  // Row 2 is a boy again, so the rows are back in their old order and not appended after the
  // girls.
  EXPECT_EQ(cell(Sex, 2), "m");
  EXPECT_FALSE(window->filter().hasBackup());
}

// On a screen 1024 pixels wide every button shows its whole caption, the
// Filter button's "Filter active" too, and stays inside its group.
TEST_F(FilterAndOptions, EveryButtonShowsItsWholeCaptionAt1024PixelsWide) {
  openSurvey();
  // A maximized window would not keep the geometry set next, so it is first put in its normal
  // state.
  window->showNormal();
  window->setGeometry(0, 0, 1024, 740);
  Settle();
  filterEqual(Sex, "f");
  ASSERT_EQ(filterButton(), "Filter active");
  // The window keeps to the screen's width: its buttons close up instead.
  EXPECT_EQ(window->width(), 1024);
  auto* filter = get<QPushButton>("buttonFilter");
  // The hint follows the current caption, so the longer "Filter active" is what is measured here.
  EXPECT_GE(filter->width(), filter->sizeHint().width());
  auto* group = qobject_cast<QGroupBox*>(filter->parentWidget());
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->contentsRect().contains(filter->geometry()));
  for (const QPushButton* button : window->findChildren<QPushButton*>()) {
    // Hidden buttons need not have been laid out, so their sizes say nothing.
    if (!button->isVisible()) continue;
    QString caption = button->text();
    // The ampersand marks the shortcut key and is not drawn, so it must not count towards the
    // width.
    caption.remove(u'&');
    // Asks for 6 pixels beyond the bare text, to leave room for the button's edges.
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(caption) + 6)
        << caption.toStdString();
    // Maps the button's right edge into window coordinates, since its own position is relative to
    // its parent group.
    EXPECT_LE(button->mapTo(window, QPoint(button->width(), 0)).x(), window->width())
        << caption.toStdString();
  }
  SaveScreenshot(window, "survey_filter_active_1024");
  removeFilter();
}

TEST_F(FilterAndOptions, NewAndOpenDropTheBackup) {
  // The steps are stored as functions so that each runs only after the filter is set; the expected
  // file dialog is likewise lined up only when the Open case gets there.
  const struct {
    const char* what;
    std::function<void()> step;
  } cases[] = {
      {"New", [this] { window->files().newSurvey(); }},
      {"Open",
       [this] {
         dialogs.expectOpenFile(writeSurvey("other.qns"));
         window->files().openSurvey();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    openSurvey();
    filterEqual(Sex, "m");
    ASSERT_TRUE(window->filter().hasBackup());
    c.step();
    Settle();
    EXPECT_FALSE(window->filter().hasBackup());
    EXPECT_FALSE(window->document().filterActive);
    // Asks for the decision alone, so nothing is written and no dialog appears. Any step but
    // Refuse will do.
    EXPECT_EQ(filterButton(), "Filter");
    // Save is no longer refused.
    EXPECT_NE(DecideSave(window->document()).step, SaveStep::Refuse);
    // Opening the filter window again shows that it, too, has nothing left to remove.
    SurveyFilterWindow* filter = openFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(FindChild<QPushButton>(filter, "Button5")->isEnabled());
    filter->close();
    Settle();
  }
}

TEST_F(FilterAndOptions, SaveAsStoresTheSelectedRows) {
  openSurvey();
  filterEqual(Sex, "f");
  const QString girls = folder.file("girls.qns");
  dialogs.expectSaveFile(girls);
  ASSERT_TRUE(window->files().saveAs());
  // Save as ends the active state but keeps the full table: removeFilter() further down still
  // needs Button5 enabled.
  EXPECT_EQ(filterButton(), "Filter");
  EXPECT_FALSE(window->unsaved());
  Survey saved;
  // Read back from disk into a separate survey, so the check does not lean on what the window
  // holds.
  ASSERT_TRUE(ReadSurvey(girls, saved, window->reference()).ok);
  // Three girls fill rows 1 to 3; an empty Sex in row 4 shows that no boy was written.
  EXPECT_EQ(saved.table.text(Sex, 3), "f");
  EXPECT_TRUE(saved.table.text(Sex, 4).isEmpty());
  const QByteArray girlsBytes = ReadBytes(girls);
  // Removing the filter asks, and the full table is six.qns again: a Save
  // writes it there, and girls.qns keeps its girls.
  dialogs.expectAsk("Remove the filter?", Dialogs::Answer::Yes);
  removeFilter();
  // The title must name six.qns and not girls.qns, because the next Save goes to the path that
  // came back with the full table.
  EXPECT_EQ(window->windowTitle(), "Nutritional Survey " + folder.file("six.qns") + " (6 records)");
  EXPECT_TRUE(window->unsaved());
  ASSERT_TRUE(window->files().save());
  EXPECT_EQ(ReadBytes(girls), girlsBytes);
  Survey full;
  ASSERT_TRUE(ReadSurvey(folder.file("six.qns"), full, window->reference()).ok);
  EXPECT_EQ(full.table.text(Sex, 6), "m");
}

TEST_F(FilterAndOptions, OptionsReferenceSwitchRecomputesThisWindow) {
  openSurvey();
  const QString standardWhz = cell(Whz, 1);
  window->findChild<QAction*>("actionOptions")->trigger();
  Settle();
  auto* options = window->findChild<SurveyOptionsWindow*>();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(window->unsaved());
  FindChild<QRadioButton>(options, "NchsReference")->click();
  Settle();
  // The document's selector and the window's loaded reference are separate values and must change
  // together, or rows would be computed against another reference than the one stored.
  EXPECT_EQ(window->document().selector, kReferenceNchs);
  EXPECT_EQ(window->reference().selector, kReferenceNchs);
  const QString nchsWhz = cell(Whz, 1);
  EXPECT_NE(nchsWhz, standardWhz);
  EXPECT_FALSE(nchsWhz.isEmpty());
  EXPECT_EQ(get<QLabel>("ReferenceLabel")->text(), "Results NCHS reference");
  SaveScreenshot(options, "survey_options_nchs");
  // A row typed now is computed against the window's reference.
  window->table().setText(Whz, 1, QString());
  // Row 1 already weighs 10.5 kg. Typing the same weight must give the same NCHS result, and as
  // the Whz cell has just been emptied, that result can only come from a new computation.
  go(Weight, 1);
  type("10.5");
  press(Qt::Key_Return);
  // Typed with a point, shown with a comma.
  EXPECT_EQ(cell(Weight, 1), "10,5");
  EXPECT_EQ(cell(Whz, 1), nchsWhz);
  FindChild<QRadioButton>(options, "QorStandards")->click();
  Settle();
  EXPECT_EQ(cell(Whz, 1), standardWhz);
  QTest::mouseClick(FindChild<QPushButton>(options, "BitBtn1"), Qt::LeftButton);
  Settle();
}

// A boy of 30 months, 85 cm standing, whose weight gives an NCHS
// weight-for-height between -5 and -4: implausible under NCHS (limit -4),
// plausible within the growth standard's limits (-5).
QString ThinBoysWeight() {
  // Tries 12.0 kg down to 4.0 kg in steps of 0.1 and returns the first, heaviest match. Counting
  // in whole hectograms keeps rounding errors from adding up.
  for (int hectograms = 120; hectograms >= 40; --hectograms) {
    CalcRecordData rec;
    rec.sex = 'm';
    // 30 months of 30.4375 days, about 913.1 days.
    rec.age_days = 30 * 30.4375000001;
    // The record takes grams and thousandths of a centimetre: 85 hectograms are 8500 g, and 85 cm
    // is 85000.
    rec.weight_g = hectograms * 100;
    rec.height_x1000 = 85000;
    rec.position = 'h';
    rec.oedema = 'n';
    ReferenceCurvesData curves;
    CalculateIndicators(rec, curves, kReferenceNchs, ReferenceTable);
    // Keeps 0.2 away from both limits, -4 and -5, so that rounding cannot move the boy across one.
    // Weight-for-age must stay above its own NCHS limit of -6, so that WHZ alone raises the flag.
    if (rec.z[Indicator::Whz] < -4.2 && rec.z[Indicator::Whz] > -4.8 && rec.z[Indicator::Waz] > -6)
      return QString::number(hectograms / 10.0, 'f', 1);
  }
  return {};
}

TEST_F(FilterAndOptions, NchsFlagLimitsStayThroughTheWindowsOwnRedraws) {
  const QString weight = ThinBoysWeight();
  ASSERT_FALSE(weight.isEmpty());
  const QString path = folder.file("thin.qns");
  // Age comes from Months here, as both dates are empty. The thin boy is alone in cluster 1, and a
  // girl with plausible values is in cluster 2, so a filter on the cluster separates them.
  WriteBytes(path, ("ymd\r\nSurveydate\tCluster\tTeam\tID\tHousehold\tSex\tBirthdate\tMonths\t"
                    "Weight (kg)\tOedema\tMeasure\tHeight (cm)\r\n"
                    "\t1\t1\t1\t1\tm\t\t30.00\t" +
                    weight + "\tn\th\t85\r\n\t2\t1\t2\t1\tf\t\t30.00\t12.0\tn\th\t88\r\n")
                       .toLatin1());
  open();
  dialogs.expectOpenFile(path);
  window->files().openSurvey();
  Settle();

  // Reads the limits afresh at each call, so the same check can follow every redraw.
  auto limits = [this] {
    const VariableList& v = window->document().survey.variables;
    return QStringList{v[Whz].min, v[Whz].max, v[Waz].min, v[Waz].max};
  };
  // In the order of limits(): lowest and highest WHZ, then lowest and highest WAZ.
  const QStringList nchsLimits = {"-4", "6", "-6", "6"};
  action("actionOptions")->trigger();
  Settle();
  auto* options = window->findChild<SurveyOptionsWindow*>();
  ASSERT_NE(options, nullptr);
  FindChild<QRadioButton>(options, "NchsReference")->click();
  Settle();
  QTest::mouseClick(FindChild<QPushButton>(options, "BitBtn1"), Qt::LeftButton);
  Settle();
  EXPECT_EQ(limits(), nchsLimits);
  EXPECT_EQ(cell(Flag, 1), "1") << cell(Whz, 1).toStdString();
  // The report counts the thin boy's WHZ out, as its flag says.
  const QString report =
      BuildSurveyReport(window->document().survey, window->document().selector, false, false);
  // Of the two records only the girl is counted, hence a total of 1.
  EXPECT_TRUE(report.contains("\nTotal:\t1\t")) << report.toStdString();

  // Setting and removing a filter both rebuild the table. If either put back the growth standard's
  // limits, -5 for WHZ, the boy's flag would turn to 0.
  filterEqual(Cluster, "1");
  EXPECT_EQ(limits(), nchsLimits);
  EXPECT_EQ(cell(Flag, 1), "1");
  removeFilter();
  EXPECT_EQ(limits(), nchsLimits);
  EXPECT_EQ(cell(Flag, 1), "1");
  SaveScreenshot(window, "survey_nchs_flag_after_filter");

  // An import under NCHS is computed and checked with its limits.
  const QString source = folder.file("thin.csv");
  // The headings must be ones the mapping window proposes by itself, because the test accepts its
  // proposals unchanged. Sex is coded 1 and 2 here instead of m and f.
  WriteBytes(source, ("cluster,sex,months,weight,measure,height\n1,1,30," + weight +
                      ",h,85\n2,2,30,12.0,h,88\n")
                         .toLatin1());
  dialogs.expectAsk("save the changes", Dialogs::Answer::No);
  window->files().newSurvey();
  Settle();
  // Set on the document before the import starts, since the import computes and checks the rows
  // with this reference.
  window->document().selector = kReferenceNchs;
  dialogs.expectOpenFile(source).expectInform("2 records read.");
  // Queued before the import is triggered, because the mapping window holds up that call until OK
  // is clicked.
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(WaitUntil([] { return VisibleTopLevel<ImportMappingWindow>() != nullptr; }));
    QTest::mouseClick(FindChild<QPushButton>(VisibleTopLevel<ImportMappingWindow>(), "BitBtn1"),
                      Qt::LeftButton);
  });
  action("actionImport")->trigger();
  Settle();
  // A weight of 8.5, for instance, would show as "8,5".
  EXPECT_EQ(cell(Weight, 1), QString(weight).replace('.', ','));
  EXPECT_EQ(limits(), nchsLimits);
  EXPECT_EQ(cell(Flag, 1), "1");
  // The girl stays unflagged, so the import flags by the limits and does not simply mark every
  // row.
  EXPECT_EQ(cell(Flag, 2), "0");
}

}  // namespace
}  // namespace survey_ui_test
