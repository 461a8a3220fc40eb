// The results page of the survey window: showing it draws weight-for-height
// for everybody, the grouping and indicator choices draw their charts, and
// the picture goes to the clipboard.
#include <QCheckBox>
#include <QClipboard>
#include <QRadioButton>

#include "survey_charts/survey_chart_view.h"
#include "survey_window_support.h"

namespace survey_ui_test {
namespace {

// Twelve columns, z-scores left out; each row written below must hold its fields in this same
// order.
constexpr const char* kHeader =
    "Surveydate\tCluster\tTeam\tID\tHousehold\tSex\tBirthdate\tMonths\tWeight "
    "(kg)\tOedema\tMeasure\tHeight (cm)\r\n";

class ResultsPage : public SurveyWindowTest {
 protected:
  // `children` rows, girls and boys by turns, clusters 1, 2, 3 by turns,
  // all of them with plausible z-scores.
  void openSurvey(int children) {
    QByteArray text = QByteArray("ymd\r\n") + kHeader;
    // Every value follows from k, so the tests can work out their counts: k = 0 is a girl in
    // cluster 1 born 2003-01-15 with 10.5 kg and 82 cm, k = 25 a boy in cluster 2 born 2003-02-15
    // with 13 kg and 89.5 cm. ID and household share %2, which one arg() fills in both places.
    for (int k = 0; k < children; ++k) {
      text += QStringLiteral("2005-04-01\t%1\t1\t%2\t%2\t%3\t2003-%4-15\t\t%5\tn\th\t%6\r\n")
                  .arg(k % 3 + 1)
                  .arg(k + 1)
                  .arg(k % 2 == 0 ? "f" : "m")
                  .arg(k % 12 + 1, 2, 10, QLatin1Char('0'))
                  .arg(10.5 + 0.1 * k)
                  .arg(82 + 0.3 * k)
                  .toLatin1();
    }
    const QString path = folder.file("results.qns");
    WriteBytes(path, text);
    open();
    // The answer to the file dialog has to be queued before openSurvey() asks for it.
    dialogs.expectOpenFile(path);
    window->files().openSurvey();
    Settle();
  }
  void showResults() {
    // Changing the tab is what draws the chart, so the survey must be open and any expected
    // message queued before this call.
    get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    Settle();
  }
  void choose(const char* button) {
    get<QRadioButton>(button)->click();
    Settle();
  }
  const SurveyChart& chart() const { return window->chartView()->chart(); }
};

TEST_F(ResultsPage, ShowingThePageDrawsWeightForHeightForEverybody) {
  openSurvey(26);
  // Both controls are moved off their starting state first, so that the checks below show that
  // opening the page resets them.
  get<QCheckBox>("FlagOnly")->setChecked(true);
  get<QRadioButton>("RadioButton5")->setChecked(true);
  showResults();
  EXPECT_FALSE(get<QCheckBox>("FlagOnly")->isChecked());
  EXPECT_TRUE(get<QRadioButton>("RadioButton3")->isChecked());
  ASSERT_EQ(chart().curves.size(), 1u);
  EXPECT_EQ(chart().curves[0].n, 26);
  EXPECT_TRUE(chart().curves[0].drawn);
  EXPECT_EQ(window->chartView()->size(), QSize(449, 345));
  EXPECT_EQ(window->chartView()->objectName(), "chartPicture");
  SaveScreenshot(window, "survey_results_shown");
}

TEST_F(ResultsPage, EachChoiceDrawsItsChart) {
  openSurvey(26);
  showResults();
  SaveScreenshot(window, "survey_results_whz_all");

  choose("RadioButtonSex");
  ASSERT_EQ(chart().curves.size(), 2u);
  EXPECT_EQ(chart().curves[0].n + chart().curves[1].n, 26);
  // With the sum of 26 above, 13 here means 13 in the other curve too, whichever sex comes first.
  EXPECT_EQ(chart().curves[0].n, 13);
  SaveScreenshot(window, "survey_results_whz_sex");

  choose("RadioButtonCluster");
  ASSERT_EQ(chart().bars.size(), 3u);
  // 26 children dealt out by k % 3 give 9, 9 and 8.
  EXPECT_EQ(chart().bars[0].n, 9);
  EXPECT_EQ(chart().bars[1].n, 9);
  EXPECT_EQ(chart().bars[2].n, 8);
  EXPECT_TRUE(chart().curves.empty());
  // Kept as a number, because the next choice draws another chart.
  const double whzMean = chart().bars[0].mean;

  choose("RadioButton4");  // height-for-age, still by cluster
  ASSERT_EQ(chart().bars.size(), 3u);
  EXPECT_NE(chart().bars[0].mean, whzMean);
  SaveScreenshot(window, "survey_results_haz_cluster");

  choose("RadioButtonAge");
  // Without this check the loop below would pass on a chart with no bars.
  EXPECT_FALSE(chart().bars.empty());
  for (const BarFigures& bar : chart().bars)
    EXPECT_TRUE(bar.label.contains('-')) << bar.label.toStdString();
  SaveScreenshot(window, "survey_results_haz_age");

  // Leaves an indicator other than RadioButton3 chosen, which the return to the page at the end
  // must undo.
  choose("RadioButton6");
  choose("RadioButtonAll");
  ASSERT_EQ(chart().curves.size(), 1u);
  EXPECT_EQ(chart().curves[0].n, 26);
  SaveScreenshot(window, "survey_results_baz_all");

  // Back to the data page and again to the results: weight-for-height.
  get<QTabWidget>("PageControl1")->setCurrentIndex(0);
  showResults();
  EXPECT_TRUE(get<QRadioButton>("RadioButton3")->isChecked());
}

TEST_F(ResultsPage, TooFewChildrenAreToldOncePerCurve) {
  openSurvey(8);
  dialogs.expectInform("Too few children");
  showResults();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  // The curve is still listed when it has too few children, only marked as not drawn; at() throws
  // if it is absent.
  EXPECT_FALSE(chart().curves.at(0).drawn);
  // Four girls and four boys: a message for each.
  dialogs.expectInform("Too few children").expectInform("Too few children");
  choose("RadioButtonSex");
  SaveScreenshot(window, "survey_results_too_few");
}

TEST_F(ResultsPage, ClipboardGetsThePicture) {
  openSurvey(26);
  showResults();
  // Emptied first, so that a picture left from earlier cannot satisfy the checks.
  QGuiApplication::clipboard()->clear();
  dialogs.expectInform("copied to the clipboard");
  click("ClipboardButton");
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), QSize(449, 345));
  EXPECT_EQ(copied, window->chartView()->image());
}

}  // namespace
}  // namespace survey_ui_test
