// The results page's chart picture: pixels of the normal curve, the density
// and a bar, the message when too few children have a z-score, the copy to
// the clipboard, and a screenshot of every chart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QImage>
#include <random>

#include "common/dialogs.h"
#include "common/text.h"
#include "gui_support.h"
#include "survey/survey_columns.h"
#include "survey_charts/survey_chart_view.h"

namespace {

using namespace SurveyColumn;

// 400 children in 30 clusters, 0 to 59 months, WHZ around -0.6 and HAZ
// around -1.4, half of them girls.
Survey SampleSurvey() {
  Survey survey;
  const int rows = 400;
  survey.table.resize(kNewSurveyColumns, rows + 1);
  ApplyColumnDefinition(survey);
  std::mt19937 random(13);
  std::normal_distribution<double> spread(0, 1);
  for (int r = 1; r <= rows; ++r) {
    survey.table.setText(Sex, r, r % 2 ? QStringLiteral("m") : QStringLiteral("f"));
    survey.table.setText(Cluster, r, QString::number(1 + r % 30));
    survey.table.setText(Months, r, QString::number(r % 60));
    const double whz = -0.6 + 1.1 * spread(random) + (r % 2 ? 0.3 : 0);
    const double haz = -1.4 + 1.2 * spread(random) + 0.02 * (r % 60) - 0.5;
    survey.table.setText(Whz, r, QString::number(whz, 'f', 2));
    survey.table.setText(Haz, r, QString::number(haz, 'f', 2));
  }
  return survey;
}

QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(SurveyChartView, EveryChartAsTheResultsPageShowsIt) {
  const Survey survey = SampleSurvey();
  SurveyChartView view;
  view.show();
  const struct {
    SurveyChartGrouping grouping;
    Indicator indicator;
    const char* name;
  } charts[] = {{SurveyChartGrouping::All, Indicator::Whz, "survey_chart_all_whz"},
                {SurveyChartGrouping::Sex, Indicator::Whz, "survey_chart_sex_whz"},
                {SurveyChartGrouping::Cluster, Indicator::Whz, "survey_chart_cluster_whz"},
                {SurveyChartGrouping::Age, Indicator::Haz, "survey_chart_age_haz"}};
  for (const auto& c : charts) {
    SCOPED_TRACE(c.name);
    view.Redraw(survey, {c.indicator, c.grouping, kReferenceGrowthStandard});
    const QImage shot = SaveScreenshot(&view, QString::fromLatin1(c.name));
    EXPECT_EQ(shot.size(), QSize(449, 345));
    EXPECT_EQ(view.image().size(), QSize(449, 345));
    // The axes the page draws: y axis at x = 30, x axis at y = 310 (the bar
    // chart of negative means moves the x axis to its baseline).
    EXPECT_EQ(Pixel(view.image(), 30, 200), QColor(Qt::black));
  }
}

TEST(SurveyChartView, TheNormalCurveAndTheDensityInTheirColours) {
  // Six at -1, six at +1, one at 0: the density passes (213, 157) and
  // (244, 157).
  Survey survey;
  survey.table.resize(kNewSurveyColumns, 14);
  ApplyColumnDefinition(survey);
  for (int r = 1; r <= 13; ++r)
    survey.table.setText(Whz, r,
                         r <= 6    ? QStringLiteral("-1")
                         : r <= 12 ? QStringLiteral("1")
                                   : QStringLiteral("0"));
  SurveyChartView view;
  view.Redraw(survey, {});
  const QImage& image = view.image();
  const QColor green(0, 128, 0), red(255, 0, 0);
  // The normal curve's top: dots (227, 69) .. (231, 73) at z = 0.
  EXPECT_EQ(Pixel(image, 229, 71), green);
  // Its tails lie on the x axis' height: z = -4 at x = 67 .. 71, y 308 .. 311.
  EXPECT_EQ(Pixel(image, 69, 309), green);
  EXPECT_EQ(Pixel(image, 213, 157), red);
  EXPECT_EQ(Pixel(image, 244, 157), red);
  EXPECT_EQ(Pixel(image, 228, 100), QColor(Qt::white));  // between the curves
  // The reference legend.
  EXPECT_EQ(Pixel(image, 345, 41), green);
  SaveScreenshot(&view, QStringLiteral("survey_chart_thirteen"));

  // Twelve: the message, and only the axes.
  survey.table.setText(Whz, 13, QString());
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform(QStringLiteral("Too few children"));
  view.Redraw(survey, {});
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join('\n').toStdString();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  EXPECT_EQ(Pixel(view.image(), 229, 71), QColor(Qt::white));
  EXPECT_EQ(Pixel(view.image(), 30, 100), QColor(Qt::black));
}

TEST(SurveyChartView, ABarIsRedWithABlackBorderAndAWhisker) {
  // Two clusters of mean 1 and 2, no spread: bars 35..216 and 235..416.
  Survey survey;
  survey.table.resize(kNewSurveyColumns, 3);
  ApplyColumnDefinition(survey);
  survey.table.setText(Whz, 1, QStringLiteral("1"));
  survey.table.setText(Cluster, 1, QStringLiteral("1"));
  survey.table.setText(Whz, 2, QStringLiteral("2"));
  survey.table.setText(Cluster, 2, QStringLiteral("2"));
  SurveyChartView view;
  view.Redraw(survey, {Indicator::Whz, SurveyChartGrouping::Cluster, kReferenceGrowthStandard});
  const QImage& image = view.image();
  const QColor red(255, 0, 0), black(Qt::black), white(Qt::white);
  // Cluster 1: from the axis up to y = 175.
  EXPECT_EQ(Pixel(image, 100, 250), red);
  EXPECT_EQ(Pixel(image, 35, 250), black);
  EXPECT_EQ(Pixel(image, 216, 250), black);
  EXPECT_EQ(Pixel(image, 217, 250), white);
  EXPECT_EQ(Pixel(image, 100, 175), black);
  EXPECT_EQ(Pixel(image, 100, 170), white);
  // Cluster 2 reaches the top of the plot.
  EXPECT_EQ(Pixel(image, 300, 41), red);
  SaveScreenshot(&view, QStringLiteral("survey_chart_two_clusters"));
}

// Few children close together: the survey curve peaks far above the axis
// and is cut at the plot's top, never drawn through the title. The bars of
// means of both signs are labelled at round steps, zero among them.
TEST(SurveyChartView, AHighPeakStaysBelowTheTitleAndBarsAreLabelledAtRoundSteps) {
  Survey survey;
  survey.table.resize(kNewSurveyColumns, 14);
  ApplyColumnDefinition(survey);
  const char* const z[] = {"0.3", "0.35", "0.35", "0.35", "0.4",  "0.4", "0.4",
                           "0.4", "0.4",  "0.45", "0.45", "0.45", "0.5"};
  for (int r = 1; r <= 13; ++r) {
    survey.table.setText(Whz, r, QString::fromLatin1(z[r - 1]));
    survey.table.setText(Cluster, r, r <= 6 ? QStringLiteral("1") : QStringLiteral("2"));
  }
  SurveyChartView view;
  view.show();
  view.Redraw(survey, {});
  const QImage& image = view.image();
  const QColor red(255, 0, 0);
  int redAbove = 0, redBelow = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Pixel(image, x, y) == red) ++(y < 38 ? redAbove : redBelow);
  EXPECT_EQ(redAbove, 0) << "the curve runs above the plot";
  EXPECT_GT(redBelow, 0);
  SaveScreenshot(&view, QStringLiteral("survey_chart_high_peak"));

  // Cluster 1 below zero, cluster 2 above.
  for (int r = 1; r <= 6; ++r)
    survey.table.setText(Whz, r, QString::number(-0.3 - 0.1 * r, 'f', 1));
  view.Redraw(survey, {Indicator::Whz, SurveyChartGrouping::Cluster, kReferenceGrowthStandard});
  QStringList labels;
  for (const ChartOp& op : view.chart().ops)
    if (op.kind == ChartOp::Kind::Text && op.a.x() == 3) labels << op.text.trimmed();
  EXPECT_TRUE(labels.contains(QString("0") + RegionalDecimalSeparator + "0") ||
              labels.contains(QStringLiteral("0")))
      << labels.join(' ').toStdString();
  SaveScreenshot(&view, QStringLiteral("survey_chart_bars_both_signs"));
}

TEST(SurveyChartView, TheClipboardGetsThePictureAndTheUserIsTold) {
  const Survey survey = SampleSurvey();
  SurveyChartView view;
  view.Redraw(survey, {});
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform(QStringLiteral("copied to the clipboard"));
  view.CopyToClipboard();
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join('\n').toStdString();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(449, 345));
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
            view.image().convertToFormat(QImage::Format_RGB32));

  // At a larger scale everything grows with it.
  const QImage big = DrawSurveyChart(survey, {}, 3);
  EXPECT_EQ(big.size(), QSize(3 * 449, 3 * 345));
  EXPECT_EQ(Pixel(big, 3 * 229 + 1, 3 * 71 + 1), QColor(0, 128, 0));
}

}  // namespace
