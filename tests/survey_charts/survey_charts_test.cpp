// The figures and drawing commands of the survey charts, against cases
// worked out by hand.
#include "survey_charts/survey_charts.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/language_entries.h"
#include "common/text.h"
#include "survey/survey_columns.h"
#include "survey/typed_rows_fixture.h"

namespace {

using namespace SurveyColumn;

// One child as the texts a user would type into the table. The later fields have defaults, so a
// case gives just what it is about. The fields are bare pointers, so whatever they point to must
// live until MakeSurvey has copied it.
struct Row {
  const char* whz;
  const char* sex = "m";
  const char* cluster = "1";
  const char* weight = "";
  const char* months = "";
};

// Row 0 of the table holds the column headings, so child i goes to row i + 1 and the table is one
// row longer than the list. An empty list gives a survey with headings and variable limits but no
// children, which the ValidSG6 test uses.
Survey MakeSurvey(const std::vector<Row>& rows) {
  Survey survey;
  survey.table.resize(kNewSurveyColumns, static_cast<int>(rows.size()) + 1);
  ApplyColumnDefinition(survey);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    survey.table.setText(Whz, r, QString::fromLatin1(rows[i].whz));
    survey.table.setText(Sex, r, QString::fromLatin1(rows[i].sex));
    survey.table.setText(Cluster, r, QString::fromLatin1(rows[i].cluster));
    survey.table.setText(WeightFactor, r, QString::fromLatin1(rows[i].weight));
    survey.table.setText(Months, r, QString::fromLatin1(rows[i].months));
  }
  return survey;
}

// Six children at -1, six at +1, one at 0: mean 0, SD 1.
std::vector<Row> Thirteen() {
  // The SD divides by n - 1: twelve squared deviations of 1 over 12 give exactly 1. The "1,00" in
  // the second group makes the fixture depend on a decimal comma being read as well as a point.
  std::vector<Row> rows(6, Row{"-1"});
  rows.insert(rows.end(), 6, Row{"1,00"});
  rows.push_back(Row{"0"});
  return rows;
}

// The request's other fields keep their defaults. The tests built on this helper fill the Whz
// column, so they count on Whz being the default indicator.
SurveyChart Build(const Survey& survey, SurveyChartGrouping grouping) {
  SurveyChartRequest request;
  request.grouping = grouping;
  return BuildSurveyChart(survey, request);
}

// Without a color argument the default QColor is invalid, which stands for any color. Just the
// op's color is compared, not its fill.
int Count(const SurveyChart& chart, ChartOp::Kind kind, const QColor& color = QColor()) {
  int n = 0;
  for (const ChartOp& op : chart.ops)
    if (op.kind == kind && (!color.isValid() || op.color == color)) ++n;
  return n;
}

// The text must match in full, padding blanks included. A position with a negative x, the default,
// accepts the text anywhere on the picture.
bool HasText(const SurveyChart& chart, const QString& text, QPoint at = {-1, -1}) {
  for (const ChartOp& op : chart.ops)
    if (op.kind == ChartOp::Kind::Text && op.text == text && (at.x() < 0 || op.a == at))
      return true;
  return false;
}

// Red is the curve of all children or of the girls, blue that of the boys. Counting line ops by
// these colors separates a curve's segments from the black and white lines of the axes.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

TEST(DistributionChart, TwelveValuesGiveTheMessageThirteenAChart) {
  std::vector<Row> rows = Thirteen();
  // Removing the child at 0 leaves twelve, one too few for a curve. The three rows added next must
  // not lift the count to thirteen: 5.5 lies beyond the limit of 5, and the other two hold no
  // number.
  rows.pop_back();
  // Unplausible and unreadable values are not collected.
  rows.push_back(Row{"5.5"});
  rows.push_back(Row{"x"});
  rows.push_back(Row{""});
  const SurveyChart twelve = Build(MakeSurvey(rows), SurveyChartGrouping::All);
  EXPECT_EQ(twelve.tooFewMessages, 1);
  ASSERT_EQ(twelve.curves.size(), 1u);
  EXPECT_EQ(twelve.curves[0].n, 12);
  EXPECT_FALSE(twelve.curves[0].drawn);
  // Only the white picture and the two axis lines.
  EXPECT_EQ(twelve.ops.size(), 3u);

  // The thirteenth child is the first to bring a curve, so the two halves of this test pin the
  // limit from both sides.
  const SurveyChart chart = Build(MakeSurvey(Thirteen()), SurveyChartGrouping::All);
  EXPECT_EQ(chart.tooFewMessages, 0);
  const DistributionFigures& c = chart.curves.at(0);
  EXPECT_TRUE(c.drawn);
  EXPECT_EQ(c.n, 13);
  EXPECT_DOUBLE_EQ(c.weightedN, 13);
  EXPECT_NEAR(c.mean, 0, 1e-12);
  EXPECT_NEAR(c.sd, 1, 1e-12);
  // The bandwidth is 0.9 * SD / n^0.2. With SD 1 and 13^0.2 = 1.6703 that is 0.5388.
  EXPECT_NEAR(c.h, 0.538832569987348, 1e-12);  // 0.9 / 13^0.2
  // The range of 10 z units is divided by the children's weight, here 13 children of weight 1
  // each.
  EXPECT_NEAR(c.step, 10.0 / 13, 1e-12);
  // -5 .. 5 in 13 steps, both ends included.
  ASSERT_EQ(c.points.size(), 14u);
  // The curve's x is 229 + 40 * z cut to a whole number, so z = -5 gives 29 and z = 5 gives 429.
  // The density is 0 at both ends, which puts them on the axis at y = 310.
  EXPECT_EQ(c.points.front().at, QPoint(29, 310));
  EXPECT_EQ(c.points.back().at, QPoint(429, 310));
  EXPECT_NEAR(c.points[6].x, -0.384615384615384, 1e-12);
  // The kernel is 0.75 * (1 - u²/5) / √5 for |u| < √5, where u is the distance divided by h. From
  // x = -0.3846 the six children at -1 give 0.2479 each and the one at 0 gives 0.3012, while those
  // at +1 are out of reach. So (6 * 0.2479 + 0.3012) / (13 * 0.5388) = 0.2554.
  EXPECT_NEAR(c.points[6].density, 0.255354410577213, 1e-12);
  // The height is density * 600: 0.25535 * 600 = 153.2, and 310 - 153 = 157. The x is 229 - 15.38
  // = 213.6, cut to 213. The next point mirrors it at +0.3846 and so has the same height.
  EXPECT_EQ(c.points[6].at, QPoint(213, 157));
  EXPECT_EQ(c.points[7].at, QPoint(244, 157));
  // Fourteen points are joined by thirteen segments.
  EXPECT_EQ(Count(chart, ChartOp::Kind::Line, kRed), 13);
  EXPECT_TRUE(HasText(chart, QStringLiteral("(n = 13)"), {35, 28}));
  EXPECT_TRUE(HasText(chart, QStringLiteral("% children"), {10, 15}));
  // Centred texts start 2 units per character left of the centre. "Z-score " has eight characters
  // with its trailing blank, hence 225 - 16.
  EXPECT_TRUE(HasText(chart, QStringLiteral("Z-score "), {225 - 16, 329}));
  EXPECT_TRUE(HasText(chart, QStringLiteral("QOR standards"), {358, 35}));
  // The normal curve: a dot per hundredth of a z unit, its top at z = 0.
  EXPECT_EQ(Count(chart, ChartOp::Kind::Ellipse), 1001);
}

TEST(DistributionChart, WeightsCountInTheCaptionAndTheDensityByTheirOwnRules) {
  // A weight of 0 counts 0 children in the caption but 1 in the density;
  // an empty or unreadable one 1 in both.
  std::vector<Row> rows = Thirteen();
  rows[0].weight = "0";
  rows[1].weight = "3";
  rows[2].weight = "abc";
  // A negative weight is treated like an unreadable one and counts 1 in both sums.
  rows[3].weight = "-2";
  const DistributionFigures c = Build(MakeSurvey(rows), SurveyChartGrouping::All).curves.at(0);
  EXPECT_DOUBLE_EQ(c.weightedN, 0 + 3 + 1 + 1 + 9);
  EXPECT_DOUBLE_EQ(c.densityWeight, 1 + 3 + 1 + 1 + 9);
  // The step divides by the density weight of 15, not by the caption's 14 or the 13 children, so a
  // mix-up of the two sums shows here.
  EXPECT_NEAR(c.step, 10.0 / 15, 1e-12);
  // The statistics themselves are unweighted.
  EXPECT_NEAR(c.sd, 1, 1e-12);

  // 40 children: every 0.25 z units; 200: every 0.2.
  for (const auto& [count, step] : {std::pair{40, 0.25}, std::pair{200, 0.2}}) {
    // One step per child holds for 40 children (10 / 40 = 0.25), but 200 children would give 0.05,
    // and the step stays at 0.2 instead.
    std::vector<Row> many;
    // The values alternate between two sides because a survey without spread has no density points
    // to count.
    for (int i = 0; i < count; ++i) many.push_back(Row{i % 2 ? "0.5" : "-0.5"});
    const DistributionFigures m = Build(MakeSurvey(many), SurveyChartGrouping::All).curves.at(0);
    EXPECT_DOUBLE_EQ(m.step, step) << count;
    // Rounding is needed because 10 / 0.2 in floating point need not be exactly 50. The extra
    // point is there because both ends of the range are evaluated.
    EXPECT_EQ(m.points.size(), static_cast<size_t>(std::lround(10 / step)) + 1) << count;
  }
}

TEST(DistributionChart, NoSpreadDrawsNoDensityAndASharpOneStaysOnThePicture) {
  const SurveyChart same =
      Build(MakeSurvey(std::vector<Row>(13, Row{"0.5"})), SurveyChartGrouping::All);
  const DistributionFigures& c = same.curves.at(0);
  EXPECT_TRUE(c.drawn);
  // An exact comparison works because 0.5 has an exact binary form, so the mean and the deviations
  // carry no rounding error. An SD of 0 makes h 0, and a density would have to divide by it, so
  // the curve has no points at all.
  EXPECT_EQ(c.sd, 0);
  EXPECT_EQ(c.h, 0);
  EXPECT_TRUE(c.points.empty());
  EXPECT_EQ(Count(same, ChartOp::Kind::Line, kRed), 0);
  EXPECT_EQ(Count(same, ChartOp::Kind::Ellipse), 1001);  // the reference is still drawn

  // 49 at 0 and one at 0.01: a peak far above the plot, pinned to the
  // picture's top edge.
  std::vector<Row> sharp(49, Row{"0"});
  // The SD is about 0.0014 and h about 0.0006, so the kernel reaches some 0.0013 z units. The peak
  // is seen because an evaluated point falls at z = 0; a step later the density is 0 again.
  sharp.push_back(Row{"0.01"});
  const DistributionFigures s = Build(MakeSurvey(sharp), SurveyChartGrouping::All).curves.at(0);
  ASSERT_FALSE(s.points.empty());
  // The start value lies below the axis at y = 310, so the curve's own points decide the minimum.
  int top = 400;
  for (const DensityPoint& p : s.points) top = std::min(top, p.at.y());
  EXPECT_EQ(top, 0);
}

// Thirteen children close together (around 0.38, where the density is
// evaluated): its peak lies far above the top of the axis, where the title and the captions are.
// The curve is cut at the plot's top (y = 40) and no segment of it runs above.
TEST(DistributionChart, APeakAboveTheAxisIsCutAtTheTopOfThePlot) {
  // Mean 0.4, SD 0.054 and h 0.029, so a child is felt within 0.065 z units. Of the evaluated
  // points just 0.3846 is that close to a child; its neighbours at -0.3846 and 1.1538 have density
  // 0. The curve is therefore a single spike.
  std::vector<Row> rows;
  for (const char* z : {"0.3", "0.35", "0.35", "0.35", "0.4", "0.4", "0.4", "0.4", "0.4", "0.45",
                        "0.45", "0.45", "0.5"})
    rows.push_back(Row{z});
  const SurveyChart chart = Build(MakeSurvey(rows), SurveyChartGrouping::All);
  const DistributionFigures& c = chart.curves.at(0);
  ASSERT_FALSE(c.points.empty());
  double peak = 0;
  for (const DensityPoint& p : c.points) peak = std::max(peak, p.density);
  // The check uses the density and not the points' pixel positions, as those are already limited
  // to the picture. The plot is 310 - 40 = 270 units high; this spike, with a density near 6.1,
  // would need about 3650.
  ASSERT_GT(peak * 600, 270) << "the fixture must peak above the axis";
  int lines = 0, cut = 0;
  for (const ChartOp& op : chart.ops) {
    if (op.kind != ChartOp::Kind::Line || op.color != kRed) continue;
    ++lines;
    EXPECT_GE(op.a.y(), 40) << op.a.x();
    EXPECT_GE(op.b.y(), 40) << op.b.x();
    // Each segment end that lies on the plot's top counts once. The spike crosses it once rising
    // and once falling, so anything other than 2 means a missing cut or a line drawn along the top
    // edge.
    cut += (op.a.y() == 40) + (op.b.y() == 40);
  }
  EXPECT_GT(lines, 0);
  EXPECT_EQ(cut, 2) << "one cut going up, one coming down";
}

TEST(DistributionChart, CountsMoreValuesThanASixteenBitCounter) {
  // The count must pass 65535 to mean anything here, and the one child at -0.25 supplies the
  // spread that a density needs.
  std::vector<Row> rows(70000, Row{"0.25"});
  rows[0].whz = "-0.25";
  const DistributionFigures c = Build(MakeSurvey(rows), SurveyChartGrouping::All).curves.at(0);
  EXPECT_EQ(c.n, 70000);
  EXPECT_DOUBLE_EQ(c.weightedN, 70000);
  EXPECT_NEAR(c.step, 0.2, 1e-15);
}

TEST(DistributionChart, SexDrawsGirlsRedThenBoysBlueWithTheSexLegend) {
  std::vector<Row> rows = Thirteen();
  for (Row& r : rows) r.sex = "f";
  // The loop variable is a copy, so the boys are a second set of thirteen with the same z-scores
  // as the girls.
  for (Row r : Thirteen()) {
    r.sex = "m";
    rows.push_back(r);
  }
  rows.push_back(Row{"4", "2"});  // "2" is a girl, as in the recoded copy
  const SurveyChart chart = Build(MakeSurvey(rows), SurveyChartGrouping::Sex);
  ASSERT_EQ(chart.curves.size(), 2u);
  EXPECT_EQ(chart.curves[0].set, QStringLiteral("girls"));
  // Thirteen rows with "f" and the one with "2" make 14. The boys stay at 13 and so give exactly
  // 13 blue segments.
  EXPECT_EQ(chart.curves[0].n, 14);
  EXPECT_EQ(chart.curves[1].set, QStringLiteral("boys"));
  EXPECT_EQ(chart.curves[1].n, 13);
  EXPECT_GT(Count(chart, ChartOp::Kind::Line, kRed), 0);
  EXPECT_EQ(Count(chart, ChartOp::Kind::Line, kBlue), 13);
  EXPECT_TRUE(HasText(chart, QStringLiteral("male"), {358, 55}));
  EXPECT_TRUE(HasText(chart, QStringLiteral("female"), {358, 75}));
  // The number of children is written over with blanks.
  EXPECT_TRUE(HasText(chart, QString(18, QLatin1Char(' ')), {35, 28}));
}

TEST(DistributionChart, ScalesLabelTheZUnitsAndThePercentages) {
  const SurveyChart chart = Build(MakeSurvey(Thirteen()), SurveyChartGrouping::All);
  std::vector<int> xTicks, yTicks;
  for (const ChartOp& op : chart.ops) {
    if (op.kind != ChartOp::Kind::Line) continue;
    // A tick is recognised by its shape: on the x axis it runs from 5 units below the line at 310
    // to 4 above it, on the y axis from 3 left to 3 right of x = 30.
    if (op.a.y() == 315 && op.b.y() == 306) xTicks.push_back(op.a.x());
    if (op.a.x() == 27 && op.b.x() == 33) yTicks.push_back(op.a.y());
  }
  // z = -4 .. 6 at x = 70, 110, ..., 470; 45, 40, ..., 5 percent at y = 40 ... 280.
  EXPECT_EQ(xTicks, (std::vector<int>{70, 110, 150, 190, 230, 270, 310, 350, 390, 430, 470}));
  EXPECT_EQ(yTicks, (std::vector<int>{40, 70, 100, 130, 160, 190, 220, 250, 280}));
  // Scale labels are padded to six characters. An x label starts 18 left of its tick (70 - 18 =
  // 52), a y label 6 above it (40 - 6 = 34). One percent is 6 units high, so 5 percent stands at
  // 310 - 30 = 280.
  EXPECT_TRUE(HasText(chart, QStringLiteral("    -4"), {52, 317}));
  EXPECT_TRUE(HasText(chart, QStringLiteral("    45"), {3, 34}));
  EXPECT_TRUE(HasText(chart, QStringLiteral("     5"), {3, 274}));
}

// Fills just the five pixel values that ExpectGeometry compares; label, count, mean and SD keep
// their defaults and are not part of the comparison.
BarFigures Bar(int left, int right, int base, int top, int end) {
  BarFigures b;
  b.left = left;
  b.right = right;
  b.base = base;
  b.top = top;
  b.whiskerEnd = end;
  return b;
}

// The bar under test must also be marked as drawn. The label in the messages tells which bar of a
// chart failed.
void ExpectGeometry(const BarFigures& got, const BarFigures& want) {
  EXPECT_TRUE(got.drawn) << got.label.toStdString();
  EXPECT_EQ(got.left, want.left) << got.label.toStdString();
  EXPECT_EQ(got.right, want.right) << got.label.toStdString();
  EXPECT_EQ(got.base, want.base) << got.label.toStdString();
  EXPECT_EQ(got.top, want.top) << got.label.toStdString();
  EXPECT_EQ(got.whiskerEnd, want.whiskerEnd) << got.label.toStdString();
}

TEST(CategoryChart, AllMeansNegativeHangFromTheTopOfThePlot) {
  // Cluster 1: -1 and -2 (mean -1.5, SD sqrt 0.5); cluster 2: twice -0.5.
  const Survey survey =
      MakeSurvey({{"-1", "m", "1"}, {"-2", "f", "1"}, {"-0.5", "m", "2"}, {"-0.5", "m", "2"}});
  const SurveyChart chart = Build(survey, SurveyChartGrouping::Cluster);
  // The text lists each cluster with its category number, in the order of the bars.
  EXPECT_EQ(chart.categoryText, QStringLiteral("CLUSTER {1] 1 ; 2] 2 ; }"));
  ASSERT_EQ(chart.bars.size(), 2u);
  EXPECT_EQ(chart.bars[0].label, QStringLiteral("1"));
  EXPECT_EQ(chart.bars[0].n, 2);
  EXPECT_DOUBLE_EQ(chart.bars[0].mean, -1.5);
  EXPECT_NEAR(chart.bars[0].sd, std::sqrt(0.5), 1e-12);
  EXPECT_DOUBLE_EQ(chart.bars[1].mean, -0.5);
  EXPECT_EQ(chart.bars[1].sd, 0);
  // Baseline at 40; 2.2071 z units over the 270 of the plot.
  ExpectGeometry(chart.bars[0], Bar(35, 217, 40, 223, 310));
  ExpectGeometry(chart.bars[1], Bar(235, 417, 40, 101, 101));
  // The bar from 35 to 217 has its centre at 126. The count stands 3 to the right of the whisker
  // and 17 above its end; the cluster's label is centred below the plot.
  EXPECT_TRUE(HasText(chart, QStringLiteral("n=2"), {126 + 3, 310 - 17}));
  EXPECT_TRUE(HasText(chart, QStringLiteral("1"), {126 - 2, 317}));
  EXPECT_TRUE(HasText(chart, QStringLiteral("CLUSTER "), {225 - 16, 329}));
  EXPECT_TRUE(HasText(chart, QStringLiteral("WHZ"), {10, 15}));
  // The old x axis is painted over, the baseline drawn.
  bool whiteAxis = false, baseline = false;
  for (const ChartOp& op : chart.ops) {
    if (op.kind != ChartOp::Kind::Line) continue;
    whiteAxis |= op.a == QPoint(10, 310) && op.b == QPoint(439, 310) && op.color == Qt::white;
    baseline |= op.a == QPoint(10, 40) && op.b == QPoint(439, 40) && op.color == Qt::black;
  }
  EXPECT_TRUE(whiteAxis);
  EXPECT_TRUE(baseline);
}

// The y scale of the mean +- SD bars: labels at whole multiples of a round
// step from the top down, zero always among them, on the bars' baseline.
TEST(CategoryChart, TheYScaleIsLabelledAtRoundStepsThatIncludeZero) {
  // The ranges in the names are the outermost ends of mean and SD. For both signs: 0.3 + 0.1414 =
  // 0.44 and -0.45 - 0.0707 = -0.52. For the positive case: 4.5 + 0.7071 = 5.21, while the first
  // cluster has no spread.
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<const char*> labels;  // top to bottom, with "." as decimal sign
  };
  const Case cases[] = {
      {"all negative, 0 .. -2.21",
       {{"-1", "m", "1"}, {"-2", "f", "1"}, {"-0.5", "m", "2"}, {"-0.5", "m", "2"}},
       {"0.0", "-0.5", "-1.0", "-1.5", "-2.0"}},
      {"both signs, 0.44 .. -0.52",
       {{"0.2", "m", "1"}, {"0.4", "f", "1"}, {"-0.4", "m", "2"}, {"-0.5", "m", "2"}},
       {"0.4", "0.3", "0.2", "0.1", "0.0", "-0.1", "-0.2", "-0.3", "-0.4", "-0.5"}},
      {"positive, 0 .. 5.21",
       {{"2", "m", "1"}, {"2", "f", "1"}, {"4", "f", "2"}, {"5", "m", "2"}},
       {"5", "4", "3", "2", "1", "0"}},
  };
  // The separator is a program-wide variable that other tests depend on too, so it is put back at
  // the end.
  const QChar saved = RegionalDecimalSeparator;
  for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
    // This changes the labels that are written. The cases' own values keep their decimal point and
    // must still be read the same with a comma set.
    RegionalDecimalSeparator = separator;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " with " + QString(separator).toStdString());
      const SurveyChart chart = Build(MakeSurvey(c.rows), SurveyChartGrouping::Cluster);
      ASSERT_FALSE(chart.bars.empty());
      QStringList labels;
      int zeroAt = -1;
      for (const ChartOp& op : chart.ops) {
        // The y scale's labels are the texts that start at x = 3, and the order of the drawing
        // commands gives them from top to bottom.
        if (op.kind != ChartOp::Kind::Text || op.a.x() != 3) continue;
        labels << op.text.trimmed();
        // Zero appears as "0" when the step is whole and as "0.0" or "0,0" when the labels have a
        // decimal.
        if (labels.back() == QStringLiteral("0") || labels.back() == QString("0") + separator + "0")
          zeroAt = op.a.y();
      }
      QStringList expected;
      for (const char* l : c.labels) expected << QString::fromLatin1(l).replace('.', separator);
      EXPECT_EQ(labels, expected) << labels.join(u'|').toStdString();
      // Labels stand 6 above their tick, so this ties the zero label to the line the bars start
      // from, wherever that lies.
      EXPECT_EQ(zeroAt, chart.bars[0].base - 6);
    }
  }
  RegionalDecimalSeparator = saved;
}

TEST(CategoryChart, ThirtyClustersKeepEachBarInsideItsSlot) {
  std::vector<Row> rows;
  std::vector<QByteArray> names;
  for (int c = 1; c <= 30; ++c) names.push_back(QByteArray::number(c));
  // The QByteArray turns into a pointer to its own characters. The list of names is therefore
  // filled first and kept until MakeSurvey has copied the texts.
  for (int c = 0; c < 30; ++c) rows.push_back(Row{"1", "m", names[static_cast<size_t>(c)]});
  const SurveyChart chart = Build(MakeSurvey(rows), SurveyChartGrouping::Cluster);
  ASSERT_EQ(chart.bars.size(), 30u);
  // A slot is 400 / 30 = 13.33 units wide. The left edges are 35 + i * 13.33 cut to whole numbers,
  // as in 35 + 386.67 = 421 for the last. Each bar is 12 wide, which leaves a gap. A lone child
  // has SD 0, so bar and whisker both end at 40.
  ExpectGeometry(chart.bars[0], Bar(35, 47, 310, 40, 40));
  ExpectGeometry(chart.bars[1], Bar(48, 60, 310, 40, 40));
  ExpectGeometry(chart.bars[29], Bar(421, 433, 310, 40, 40));
  for (size_t r = 0; r + 1 < chart.bars.size(); ++r)
    EXPECT_LT(chart.bars[r].right, chart.bars[r + 1].left) << r + 1;
  EXPECT_EQ(chart.bars[29].label, QStringLiteral("30"));
  // "n=1" beside the whisker would not fit a slot of 13 units: the bare
  // count, centred under the cap, and no white box over the neighbours.
  EXPECT_FALSE(HasText(chart, QStringLiteral("n=1")));
  bool count = false;
  for (const ChartOp& op : chart.ops)
    if (op.kind == ChartOp::Kind::Text && op.a == QPoint(41 - 2, 40 + 2)) {
      count = true;
      EXPECT_EQ(op.text, QStringLiteral("1"));
      EXPECT_FALSE(op.opaque);
    }
  EXPECT_TRUE(count);

  // Up to 20 categories the width is 20 - k units short of the slot: two
  // clusters have slots of 200 and bars of 182.
  const SurveyChart two =
      Build(MakeSurvey({{"1", "m", "1"}, {"2", "m", "2"}}), SurveyChartGrouping::Cluster);
  ASSERT_EQ(two.bars.size(), 2u);
  EXPECT_EQ(two.bars[0].right - two.bars[0].left, 182);
  // Positive means: bars rise from the x axis, the tallest whisker to the top.
  EXPECT_EQ(two.bars[1].whiskerEnd, 40);
  // The mean of 1 is half the largest value of 2, so the bar takes half of the 270 units.
  EXPECT_EQ(two.bars[0].top, 310 - 135);
}

TEST(CategoryChart, UnreadableClustersAndAgesAreInNoBar) {
  const Survey survey = MakeSurvey({{"1", "m", "1", "", "30"},
                                    {"2", "m", "1", "", "30"},
                                    {"3", "m", "x", "", "30"},
                                    {"4", "m", "2.5", "", "abc"},
                                    {"5", "m", "", "", ""},
                                    {"-1", "m", "0", "", "3"}});
  const SurveyChart chart = Build(survey, SurveyChartGrouping::Cluster);
  // Cluster 0 is a real cluster and comes first, as the order is numeric. The texts "x", "2.5" and
  // the empty one name no whole number, so their children appear in no bar.
  ASSERT_EQ(chart.bars.size(), 2u);
  EXPECT_EQ(chart.bars[0].label, QStringLiteral("0"));
  EXPECT_EQ(chart.bars[0].n, 1);
  EXPECT_EQ(chart.bars[1].label, QStringLiteral("1"));
  EXPECT_EQ(chart.bars[1].n, 2);
  EXPECT_DOUBLE_EQ(chart.bars[1].mean, 1.5);

  // Age groups 0-0 and the defaults' others: a group of 0 to 0 months holds
  // the children under a month, never everybody.
  Survey ages = survey;
  ages.options.age_group_bounds = {0, 0, 1, 11, 12, 23, 24, 35, 36, 47, 48, 60};
  const SurveyChart byAge = Build(ages, SurveyChartGrouping::Age);
  // The text names the upper bounds of the groups, but the 0 of the first group is left out: six
  // bars, five numbers.
  EXPECT_EQ(byAge.categoryText, QStringLiteral("Months {11;23;35;47;60;}"));
  ASSERT_EQ(byAge.bars.size(), 6u);
  // The child at 3 months is in group 1-11 and the three at 30 months in 24-35. The empty and the
  // unreadable age must not be taken for 0 months, or the first group would not be empty.
  const int expectedN[] = {0, 1, 0, 3, 0, 0};
  for (size_t g = 0; g < 6; ++g) EXPECT_EQ(byAge.bars[g].n, expectedN[g]) << g;
  EXPECT_EQ(byAge.bars[0].label, QStringLiteral("0-0"));
  EXPECT_EQ(byAge.bars[3].label, QStringLiteral("24-35"));
  EXPECT_DOUBLE_EQ(byAge.bars[3].mean, 2);  // 1, 2, 3 at 30 months
}

TEST(CategoryChart, GroupsWithoutChildrenDrawNoBarsLabelsOrScale) {
  // Everybody is older than the last group.
  const Survey survey = MakeSurvey({{"1", "m", "1", "", "70"}, {"2", "m", "1", "", "80"}});
  const SurveyChart chart = Build(survey, SurveyChartGrouping::Age);
  EXPECT_EQ(chart.categoryText, QStringLiteral("Months {5;11;23;35;47;60;}"));
  // The groups stay in the list so that their position is still the group's number; the drawn mark
  // tells that nothing was painted for them.
  ASSERT_EQ(chart.bars.size(), 6u);
  for (const BarFigures& b : chart.bars) EXPECT_FALSE(b.drawn);
  for (const ChartOp& op : chart.ops) EXPECT_NE(op.fill, QColor(255, 0, 0)) << "a bar";
  for (const ChartOp& op : chart.ops) {
    // Category labels are written at y = 317 and y ticks start at x = 27, so these two positions
    // are enough to find a stray label or scale.
    EXPECT_FALSE(op.kind == ChartOp::Kind::Text && op.a.y() == 317) << op.text.toStdString();
    EXPECT_FALSE(op.kind == ChartOp::Kind::Line && op.a.x() == 27) << "a y tick";
  }
  EXPECT_TRUE(HasText(chart, QStringLiteral("Months "), {225 - 14, 329}));
}

TEST(CategoryChart, ClusterAndAgeDescriptions) {
  Survey survey = MakeSurvey({{"1", "m", "3"}, {"1", "m", "1"}, {"1", "m", "12"}, {"1", "m", "1"}});
  // A cluster that occurs twice is listed once, and 12 follows 3, which an order by text would
  // reverse.
  EXPECT_EQ(ClusterCategoryText(ChartClusters(survey.table)),
            QStringLiteral("CLUSTER {1] 1 ; 3] 3 ; 12] 12 ; }"));
  EXPECT_EQ(AgeCategoryText(SurveyOptions{}), QStringLiteral("Months {5;11;23;35;47;60;}"));
}

TEST(CategoryChart, MoreThanAHundredClustersDrawTheFirstHundred) {
  std::vector<QByteArray> names;
  for (int c = 1; c <= 130; ++c) names.push_back(QByteArray::number(c));
  std::vector<Row> rows;
  for (const QByteArray& n : names) rows.push_back(Row{"1", "m", n.constData()});
  const SurveyChart chart = Build(MakeSurvey(rows), SurveyChartGrouping::Cluster);
  // The slots are 4 units wide here, so the last of the hundred begins at 35 + 99 * 4 = 431 and
  // must still end by 435, the right end of the 400-unit plot.
  ASSERT_EQ(chart.bars.size(), 100u);
  EXPECT_EQ(chart.bars.back().label, QStringLiteral("100"));
  EXPECT_LE(chart.bars.back().right, 435);
}

// Each indicator's charts carry its own titles; an indicator the survey
// charts do not show gets none of theirs.
TEST(SurveyChartTitles, EachIndicatorHasItsOwnTitles) {
  Survey survey = MakeSurvey(Thirteen());
  // Every indicator gets the same thirteen z-scores, so each has enough children for a curve. A
  // missing title is then due to the indicator and not to a lack of data.
  for (int r = 1; r < survey.table.rowCount(); ++r)
    for (const int column : {Haz, Waz, Baz, MuacZ})
      survey.table.setText(column, r, survey.table.text(Whz, r));
  const struct {
    Indicator indicator;
    std::vector<LangText> distribution, bars;  // none: no title of these
  } cases[] = {
      {Indicator::Whz, {LangText::SurveyChartWhz}, {LangText::SurveyBarsWhz}},
      {Indicator::Haz, {LangText::SurveyChartHaz}, {LangText::SurveyBarsHaz}},
      {Indicator::Waz, {LangText::SurveyChartWaz}, {LangText::SurveyBarsWaz}},
      {Indicator::Baz, {LangText::SurveyChartBaz}, {LangText::SurveyBarsBaz}},
      {Indicator::Muacz, {}, {}},
  };
  // All eight titles are looked for in each chart. That catches another indicator's title as well
  // as a missing one, and a distribution title on a bar chart.
  const LangText all[] = {LangText::SurveyChartWhz, LangText::SurveyChartHaz,
                          LangText::SurveyChartWaz, LangText::SurveyChartBaz,
                          LangText::SurveyBarsWhz,  LangText::SurveyBarsHaz,
                          LangText::SurveyBarsWaz,  LangText::SurveyBarsBaz};
  for (const auto& c : cases) {
    SCOPED_TRACE(Info(c.indicator).code);
    for (const SurveyChartGrouping grouping :
         {SurveyChartGrouping::All, SurveyChartGrouping::Cluster}) {
      SurveyChartRequest request;
      request.indicator = c.indicator;
      request.grouping = grouping;
      const SurveyChart chart = BuildSurveyChart(survey, request);
      const std::vector<LangText>& expected =
          grouping == SurveyChartGrouping::All ? c.distribution : c.bars;
      for (const LangText title : all) {
        const bool wanted = std::find(expected.begin(), expected.end(), title) != expected.end();
        EXPECT_EQ(HasText(chart, LangOr(title)), wanted) << EntryRow(title).builtIn;
      }
    }
  }
}

TEST(ValidSG6, ReadsTheLimitsOfTheVariableList) {
  Survey survey = MakeSurvey({});
  survey.variables[Waz].min = QStringLiteral("-6");
  // Waz then accepts -6 to +5: the sign of the upper limit is dropped, so 5 passes and 5.5 does
  // not. The limits themselves are valid values.
  survey.variables[Waz].max = QStringLiteral("-5");  // the upper limit counts by its size
  const struct {
    int column;
    double z;
    bool valid;
  } cases[] = {{Whz, -5, true},     {Whz, 5, true},     {Whz, 5.01, false},
               {Whz, -5.01, false}, {Waz, 5, true},     {Waz, -6, true},
               {Waz, 5.5, false},   {Months, 1, false}, {Flag, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(ValidSG6(survey.variables, c.column, c.z), c.valid) << c.column << " " << c.z;
}

// The distribution curves read sex, z-score and weight from the rows'
// current state and draw what the texts give.
TEST(SurveyChartsTyped, DistributionsFromTheTypedValuesAsFromTheTexts) {
  using namespace survey_test;
  for (const Regional& locale : kTypedLocales) {
    SCOPED_TRACE(locale.name);
    Use(locale);
    const Survey survey = TypedRowsSurvey();
    // Makes sure the fixture really has typed row states. Without them both surveys would take the
    // way through the texts and the comparison would prove nothing.
    ASSERT_NE(CurrentRowState(survey, 3), nullptr);
    const Survey texts = WithoutRowStates(survey);
    for (const Indicator indicator :
         {Indicator::Whz, Indicator::Haz, Indicator::Waz, Indicator::Baz})
      for (const SurveyChartGrouping grouping :
           {SurveyChartGrouping::All, SurveyChartGrouping::Sex}) {
        SCOPED_TRACE(testing::Message()
                     << IndicatorName(indicator) << " " << static_cast<int>(grouping));
        SurveyChartRequest request;
        request.indicator = indicator;
        request.grouping = grouping;
        const SurveyChart a = BuildSurveyChart(survey, request);
        const SurveyChart b = BuildSurveyChart(texts, request);
        ASSERT_EQ(a.curves.size(), b.curves.size());
        for (size_t i = 0; i < a.curves.size(); ++i) {
          const DistributionFigures& x = a.curves[i];
          const DistributionFigures& y = b.curves[i];
          EXPECT_EQ(x.set, y.set);
          EXPECT_EQ(x.n, y.n);
          // The figures are compared exactly, without a tolerance: both ways must hand the same
          // numbers to the same calculation.
          EXPECT_EQ(x.weightedN, y.weightedN);
          EXPECT_EQ(x.densityWeight, y.densityWeight);
          EXPECT_EQ(x.drawn, y.drawn);
          EXPECT_EQ(x.mean, y.mean);
          EXPECT_EQ(x.sd, y.sd);
          EXPECT_EQ(x.h, y.h);
          ASSERT_EQ(x.points.size(), y.points.size());
          for (size_t p = 0; p < x.points.size(); ++p) {
            EXPECT_EQ(x.points[p].density, y.points[p].density);
            EXPECT_EQ(x.points[p].at, y.points[p].at);
          }
        }
        // Equal lengths are asserted before the loop because it indexes both lists with one
        // counter.
        ASSERT_EQ(a.ops.size(), b.ops.size());
        for (size_t i = 0; i < a.ops.size(); ++i) {
          EXPECT_EQ(a.ops[i].kind, b.ops[i].kind);
          EXPECT_EQ(a.ops[i].a, b.ops[i].a);
          EXPECT_EQ(a.ops[i].b, b.ops[i].b);
          EXPECT_EQ(a.ops[i].text, b.ops[i].text);
        }
        EXPECT_EQ(a.tooFewMessages, b.tooFewMessages);
        if (grouping == SurveyChartGrouping::All) {
          // Two charts without a curve would also agree, so at least the curve of all children has
          // to be there.
          EXPECT_TRUE(a.curves.at(0).drawn);
        }
      }
  }
}

}  // namespace
