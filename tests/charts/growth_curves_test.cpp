// The chart's logic without a window: curve steps, curve sets and labels,
// scales, and where (and whether) the child's measurements are placed.
#include "charts/growth_curves.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "chart_test_support.h"
#include "common/clock.h"
#include "common/language.h"
#include "common/qstring_print.h"

namespace {

// Short names for the two reference codes. Both occur as plain chars in the case tables and in
// failure messages, where they print as a single letter or digit.
constexpr char GS = kReferenceGrowthStandard;
constexpr char NCHS = kReferenceNchs;

// Shared fixture. Each test gets a fresh object, so the engine record and the curves start new,
// but several Draw calls within one test reuse the same pair.
class GrowthCurvesTest : public ::testing::Test {
 protected:
  // The expected values depend on the date format and on a filled reference table. A fatal failure
  // here makes googletest skip the test body, so a missing table shows up as one clear message
  // instead of many wrong coordinates.
  void SetUp() override {
    UseTestDateFormat();
    ASSERT_GT(RealTable()[refsec::WA_GIRLS + 365].M, 0) << "reference file not built";
  }

  // Draws `code` for the opener's measurement `child` (the engine record is
  // kept, so a test can look at what the drawing left in it).
  GrowthChart Draw(const QString& code, char reference, const CalcRecordData& child,
                   const ChartVisitSource* visits = nullptr, const QString& module = "ac",
                   int scale = 1) {
    // The builder works on this copy, while the saved inputs below are taken from the untouched
    // `child`. A test can therefore compare the engine record with the child after the drawing.
    engine = child;
    ChartRequest request;
    request.code = code;
    request.reference = reference;
    request.activeModule = module;
    request.saved = TakeSavedInputs(child);
    request.scaleFactor = scale;
    // May be null: the chart then has only the opener's own measurement to place.
    request.visits = visits;
    return BuildGrowthChart(request, engine, curves, RealTable());
  }

  // Returns the operations of one kind in drawing order. The pointers lead into `chart.ops`, so
  // the chart must be a named object that outlives the result; a temporary from Draw would leave
  // them dangling.
  static std::vector<const ChartOp*> Ops(const GrowthChart& chart, ChartOp::Kind kind) {
    std::vector<const ChartOp*> found;
    for (const ChartOp& op : chart.ops)
      if (op.kind == kind) found.push_back(&op);
    return found;
  }
  // Matches the x coordinate exactly and keeps the drawing order, which lets a test compare a
  // whole column of labels as one list.
  static std::vector<QString> TextsAt(const GrowthChart& chart, int x) {
    std::vector<QString> texts;
    for (const ChartOp* op : Ops(chart, ChartOp::Kind::Text))
      if (op->a.x() == x) texts.push_back(op->text);
    return texts;
  }
  // Colour and width together tell the curves apart, for example green with width 3 for the median
  // and red with width 2 for the 2 SD curves.
  static int LinesOf(const GrowthChart& chart, const QColor& color, int width) {
    int n = 0;
    for (const ChartOp* op : Ops(chart, ChartOp::Kind::Line))
      if (op->color == color && op->width == width) ++n;
    return n;
  }
  // Gives the first text that matches in full, spaces included, or null if there is none. When a
  // text is written twice, only the earlier one is found.
  static const ChartOp* FindText(const GrowthChart& chart, const QString& text) {
    for (const ChartOp* op : Ops(chart, ChartOp::Kind::Text))
      if (op->text == text) return op;
    return nullptr;
  }

  // Overwritten at the start of each Draw, so after two drawings it shows only what the second one
  // left behind.
  CalcRecordData engine;
  ReferenceCurvesData curves;
};

// A girl of 365 days, 9.6 kg and 75.0 cm, measured lying. Tests that care mainly about visits or
// the frame use her as the opener's child.
const CalcRecordData kGirlOfOneYear = Measurement('w', 365, 9.6, 75.0, 'l');

TEST_F(GrowthCurvesTest, WeightForAgeMarkerAndCurveSteps) {
  const GrowthChart chart = Draw("WA", GS, kGirlOfOneYear);
  ASSERT_EQ(chart.marks.size(), 1u);
  // 365 days are 11.99 months; at 530 / 60 units a month that is 106, plus the left edge 30 gives
  // 136. The weight uses 10 units per kg up from the baseline 345: 345 - 96 = 249.
  EXPECT_EQ(chart.marks[0].at, QPoint(136, 249));
  EXPECT_TRUE(chart.marks[0].shown);
  EXPECT_EQ(chart.outOfRangeMessages, 0);
  const auto markers = Ops(chart, ChartOp::Kind::Marker);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->a, QPoint(136, 249));

  // 1827 daily steps, joined from row 0 to row 1826; the last ends the plot.
  EXPECT_EQ(chart.firstRow, 0);
  EXPECT_EQ(chart.lastRow, 1826);
  EXPECT_EQ(chart.table[0].x, 30);
  EXPECT_EQ(chart.table[1826].x, 560);
  // Entries after the last step keep x at 0, so a nonzero value here would mean that one step too
  // many was filled.
  EXPECT_EQ(chart.table[1826 + 1].x, 0) << "no step beyond 1827 days";
  // Row i - 1 holds the curves at i days.
  CalcRecordData at = kGirlOfOneYear;
  at.age_days = 365;
  // A separate curve record, so the expected values come from a direct engine run and not from
  // what the drawing left in the fixture.
  ReferenceCurvesData c;
  CalculateIndicators(at, c, GS, RealTable());
  EXPECT_EQ(chart.table[364].y_med,
            345 - static_cast<int>(std::lround(c[Indicator::Waz].p50 * 10)));
  EXPECT_EQ(chart.table[364].y_hi2,
            345 - static_cast<int>(std::lround(c[Indicator::Waz].sd_p2 * 10)));
  EXPECT_EQ(chart.table[364].y_m3,
            345 - static_cast<int>(std::lround(c[Indicator::Waz].sd_m3 * 10)));
}

// What each chart code joins and labels at its last row.
struct CurveSetCase {
  const char* code;
  char reference;
  std::vector<const char*> labels;  // in the order: med, lo1, hi1, lo2, hi2, m3, p3
};

// Takes Draw and the helpers from the fixture and GetParam from the parameter interface.
// TestWithParam would bring in a second ::testing::Test base, hence the plain interface class.
class CurveSetTest : public GrowthCurvesTest, public ::testing::WithParamInterface<CurveSetCase> {};

// Without the 1 SD pair: the weight-for-age and height-for-age z-score charts show only five
// curves.
const std::vector<const char*> kFiveZ = {"Median", "- 2 SD", "+ 2 SD", "- 3 SD", "+ 3 SD"};
const std::vector<const char*> kSevenZ = {"Median", "- 1 SD", "+ 1 SD", "- 2 SD",
                                          "+ 2 SD", "- 3 SD", "+ 3 SD"};
// The space in front of "3rd" is part of the label. The comparison is exact, so dropping it would
// make the test fail.
const std::vector<const char*> kPercentiles = {"50th", "15th", "85th", " 3rd", "97th"};

TEST_P(CurveSetTest, CurvesAndLabels) {
  const CurveSetCase& c = GetParam();
  // NCHS fits its multiple-visit axes to the visits; the growth standard's
  // track (black, width 2) would mix with the 3 SD curves here.
  FakeVisits visits;
  visits.setVisits(GirlsVisits(), 'w', c.reference);
  const GrowthChart chart =
      Draw(c.code, c.reference, kGirlOfOneYear, c.reference == NCHS ? &visits : nullptr);
  // Stops before `last` is read, since an empty row range would give no valid curve end to measure
  // the labels from.
  ASSERT_GT(chart.lastRow, chart.firstRow);
  const CurvePoint& last = chart.table[chart.lastRow];

  // Ties a curve's column in the table to its colour and its two possible labels. The member
  // pointer lets one loop check all seven curves.
  struct Curve {
    int32_t CurvePoint::*y;
    QColor color;
    const char* z;
    const char* pct;
  };
  // A null percentile label marks the 3 SD curves, which percentile charts do not have; the loop
  // below skips them there.
  const Curve all[] = {{&CurvePoint::y_med, kMedianGreen, "Median", "50th"},
                       {&CurvePoint::y_lo1, kOneSdOrange, "- 1 SD", "15th"},
                       {&CurvePoint::y_hi1, kOneSdOrange, "+ 1 SD", "85th"},
                       {&CurvePoint::y_lo2, kTwoSdRed, "- 2 SD", " 3rd"},
                       {&CurvePoint::y_hi2, kTwoSdRed, "+ 2 SD", "97th"},
                       {&CurvePoint::y_m3, Qt::black, "- 3 SD", nullptr},
                       {&CurvePoint::y_p3, Qt::black, "+ 3 SD", nullptr}};
  const bool percent = QString(c.code).contains("percent");
  std::vector<QString> expected, written;
  for (const char* label : c.labels) expected.push_back(label);
  // Collects all text in the column 10 units right of the curve ends, so an additional or missing
  // label fails as well as one in the wrong order.
  for (const QString& text : TextsAt(chart, last.x + 10)) written.push_back(text);
  EXPECT_EQ(written, expected) << c.code;

  // Each label 10 units right of and above its curve's end, in its colour.
  for (const Curve& curve : all) {
    const char* label = percent ? curve.pct : curve.z;
    if (!label) continue;
    const ChartOp* op = FindText(chart, label);
    // Compares as QString because the labels are char pointers; comparing the pointers would test
    // addresses instead of contents.
    const bool drawn = std::find_if(c.labels.begin(), c.labels.end(), [&](const char* l) {
                         return QString(l) == label;
                       }) != c.labels.end();
    if (!drawn) {
      EXPECT_EQ(op, nullptr) << c.code << " " << label;
      continue;
    }
    ASSERT_NE(op, nullptr) << c.code << " " << label;
    // The member access binds tighter than the minus, so this is the curve's y at the last row,
    // less 10. Smaller y is higher up.
    EXPECT_EQ(op->a, QPoint(last.x + 10, last.*curve.y - 10)) << c.code << " " << label;
    EXPECT_EQ(op->color, curve.color) << c.code << " " << label;
  }
  // The 1 SD colour also serves the 15th and 85th percentiles, so orange lines are expected with
  // seven z-score labels or in any percentile chart.
  const bool oneSd = c.labels.size() == 7 || percent;
  EXPECT_EQ(LinesOf(chart, kOneSdOrange, 2) > 0, oneSd) << c.code;
  // On percentile charts the count must be exactly zero, so this works only as long as nothing
  // else there, such as an axis, is drawn black with width 2.
  EXPECT_EQ(LinesOf(chart, Qt::black, 2) > 0, !percent) << c.code;
  EXPECT_GT(LinesOf(chart, kMedianGreen, 3), 0);
  EXPECT_GT(LinesOf(chart, kTwoSdRed, 2), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CurveSetTest,
    ::testing::Values(CurveSetCase{"WA", GS, kFiveZ}, CurveSetCase{"WA_is", GS, kFiveZ},
                      CurveSetCase{"HA", GS, kFiveZ}, CurveSetCase{"HA_is", GS, kFiveZ},
                      CurveSetCase{"WL", GS, kSevenZ}, CurveSetCase{"WL_is", GS, kSevenZ},
                      CurveSetCase{"WH", GS, kSevenZ}, CurveSetCase{"WH_is", GS, kSevenZ},
                      CurveSetCase{"BMI", GS, kSevenZ}, CurveSetCase{"BMI_is", GS, kSevenZ},
                      CurveSetCase{"WA_percent", GS, kPercentiles},
                      CurveSetCase{"HA_is_percent", GS, kPercentiles},
                      CurveSetCase{"WL_percent", GS, kPercentiles},
                      CurveSetCase{"BMI_is_percent", GS, kPercentiles},
                      CurveSetCase{"WA", NCHS, kFiveZ}, CurveSetCase{"HA_is", NCHS, kFiveZ},
                      CurveSetCase{"WH", NCHS, kSevenZ}, CurveSetCase{"WH_is", NCHS, kSevenZ},
                      CurveSetCase{"WA_is_percent", NCHS, kPercentiles},
                      CurveSetCase{"WH_percent", NCHS, kPercentiles}),
    [](const ::testing::TestParamInfo<CurveSetCase>& test) {
      // Test names must be unique within the suite. "WA" is listed for both references, so the
      // NCHS one becomes "WA_Nchs".
      return std::string(test.param.code) + (test.param.reference == NCHS ? "_Nchs" : "");
    });

// One curve step against an engine run of its own at that step's inputs.
TEST_F(GrowthCurvesTest, RowsComeFromTheEngineAtEachStep) {
  // A boy of 700 days, standing, with oedema. These inputs differ from the ones the steps below
  // should use, so a step that kept the child's own position, age or oedema would show.
  const CalcRecordData child = Measurement('m', 700, 11, 84, 'h', 'y');
  // Takes the record by value and uses a new curve record each time, so one check cannot affect
  // the next. It always runs the growth standard; the NCHS block makes its own engine call.
  auto engineAt = [&](CalcRecordData rec) {
    ReferenceCurvesData c;
    CalculateIndicators(rec, c, GS, RealTable());
    return c;
  };
  auto round = [](double v) { return static_cast<int>(RoundHalfEven(v)); };

  {  // Weight-for-age percentiles: the 15th/85th one derived deviation off the median.
    const GrowthChart chart = Draw("WA_percent", GS, child);
    CalcRecordData at = child;
    at.age_days = 1000;
    at.oedema = 'n';  // curves of a child with oedema still come back
    const CurveBlock b = engineAt(at)[Indicator::Waz];
    const CurvePoint& row = chart.table[999];
    // 300 units cover 30 kg. The scaled value is rounded before it is taken from 345; rounding the
    // difference instead can give another result at a half: 345 - 2 = 343 for 2.5, but 342.5
    // rounds to 342.
    auto y = [&](double v) { return 345 - round(v * 300 / 30); };
    EXPECT_EQ(row.y_lo2, y(b.p3));
    EXPECT_EQ(row.y_hi2, y(b.p97));
    // In a normal distribution the 3rd and 97th percentiles lie about 1.88 deviations from the
    // median, so dividing by 1.88 gives one deviation. With a median of 10 and a 3rd percentile of
    // 8.12, the curve runs at 9. Each side uses its own distance, so the two need not be
    // symmetric.
    EXPECT_EQ(row.y_lo1, y(b.p50 - (b.p50 - b.p3) / 1.88));
    EXPECT_EQ(row.y_hi1, y(b.p50 + (b.p97 - b.p50) / 1.88));
    EXPECT_EQ(row.y_m3, 0) << "not filled in percentiles";
  }
  {  // Length/height-for-age percentiles use the engine's 15th and 85th.
    const GrowthChart chart = Draw("HA_percent", GS, child);
    CalcRecordData at = child;
    at.age_days = 1500;
    const CurveBlock b = engineAt(at)[Indicator::Haz];
    // The axis runs from 40 to 125 cm over 300 units: 85 cm lies 158.8 units up, so y is 345 - 159
    // = 186.
    auto y = [&](double v) { return 345 - round((v - 40) * 300 / 85); };
    EXPECT_EQ(chart.table[1499].y_lo1, y(b.p15));
    EXPECT_EQ(chart.table[1499].y_hi1, y(b.p85));
  }
  {  // Weight-for-length: lying, 500 days, no oedema, one step per cm from 45.
    const GrowthChart chart = Draw("WL", GS, child);
    // Row 0 is 45 cm and row 65 is 110 cm, 66 steps in all.
    EXPECT_EQ(chart.lastRow, 65);
    CalcRecordData at = child;
    at.height_x1000 = 80000, at.position = 'l', at.age_days = 500, at.oedema = 'n';
    const CurveBlock b = engineAt(at)[Indicator::Whz];
    // The row index is the length less the first length of the table, here 35 for 80 cm.
    const CurvePoint& row = chart.table[80 - 45];
    // 35 steps of 530 / 65 units are 285.4, which rounds to 285 and gives x = 315 after the left
    // edge is added.
    EXPECT_EQ(row.x, round(35 * 530.0 / 65) + 30);
    // 25 kg over 300 units, starting at 0 kg: 12 units per kg. The height chart below has the same
    // scale but starts at 5 kg.
    EXPECT_EQ(row.y_med, 345 - round(b.p50 * 300 / 25));
    EXPECT_EQ(row.y_lo1, 345 - round(b.p15 * 300 / 25));
    EXPECT_EQ(row.y_p3, 345 - round(b.sd_p3 * 300 / 25));
  }
  {  // Weight-for-height: standing, 1000 days, from 65 cm.
    const GrowthChart chart = Draw("WH", GS, child);
    // Rows 0 to 55 stand for 65 to 120 cm.
    EXPECT_EQ(chart.lastRow, 55);
    CalcRecordData at = child;
    at.height_x1000 = 100000, at.position = 'h', at.age_days = 1000, at.oedema = 'n';
    const CurveBlock b = engineAt(at)[Indicator::Whz];
    EXPECT_EQ(chart.table[100 - 65].y_med, 345 - round((b.p50 - 5) * 300 / 25));
    EXPECT_EQ(chart.table[55].x, 560);
  }
  {  // NCHS weight-for-age: monthly steps, every curve from P3, P50 and P97.
    const GrowthChart chart = Draw("WA", NCHS, Measurement('m', 700, 11, 84, 'h'));
    // Sixty months expressed in days, with the same month length the chart uses. The first step is
    // month 1, so month 60 is row 59.
    CalcRecordData at = Measurement('m', 60 * 30.4375000001, 11, 84, 'h');
    ReferenceCurvesData c;
    CalculateIndicators(at, c, NCHS, RealTable());
    const CurveBlock& b = c[Indicator::Waz];
    const CurvePoint& row = chart.table[59];
    auto y = [&](double v) { return 345 - round(v * 300 / 90); };
    // The axis covers 18 years: 60 months are 5 years, 147.2 units, so x is 147 + 30 = 177.
    EXPECT_EQ(row.x, round(530.0 / 18 * 60 / 12) + 30);
    // Three times the derived deviation below the median, which is how the 3 SD curves come from a
    // reference that supplies P3, P50 and P97 here. The upper curves use the distance to P97
    // instead.
    EXPECT_EQ(row.y_m3, y(b.p50 - 3 * (b.p50 - b.p3) / 1.88));
    EXPECT_EQ(row.y_p3, y(b.p50 + 3 * (b.p97 - b.p50) / 1.88));
    EXPECT_EQ(row.y_lo1, y(b.p50 - (b.p50 - b.p3) / 1.88));
    EXPECT_EQ(chart.lastRow, 214) << "months 1 to 215";
  }
}

TEST_F(GrowthCurvesTest, ChildWithoutAMeasurementStillGetsCurves) {
  struct Case {
    const char* code;
    CalcRecordData child;
  };
  // Each case sets to zero a measurement its chart needs: the weight for WA and WL, the height for
  // BMI and HA.
  const Case cases[] = {{"WA", Measurement('w', 365, 0, 75, 'l')},
                        {"WL", Measurement('w', 365, 0, 75, 'l')},
                        {"BMI", Measurement('w', 365, 9.6, 0, 'l')},
                        {"HA", Measurement('w', 365, 9.6, 0, 'l')}};
  for (const Case& c : cases) {
    const GrowthChart chart = Draw(c.code, GS, c.child);
    ASSERT_EQ(chart.lastRow > 0, true) << c.code;
    // A value of zero would land on the baseline 345, or below it on axes that start above zero,
    // so staying under 345 shows that the step has a real median.
    for (int r = 0; r <= chart.lastRow; ++r)
      ASSERT_LT(chart.table[r].y_med, 345) << c.code << " row " << r;
    // The child still has an entry in the marks although nothing is drawn for it; the flag carries
    // the result, and the message is counted once.
    ASSERT_EQ(chart.marks.size(), 1u) << c.code;
    EXPECT_FALSE(chart.marks[0].shown) << c.code;
    EXPECT_EQ(chart.outOfRangeMessages, 1) << c.code;
    EXPECT_TRUE(Ops(chart, ChartOp::Kind::Marker).empty()) << c.code;
    const ChartOp* message = FindText(chart, LangOr(823, "Out of range"));
    ASSERT_NE(message, nullptr) << c.code;
    EXPECT_EQ(message->a, QPoint(0, 0));
    EXPECT_FALSE(message->scaled) << "stays at the device's corner on paper";
  }
}

TEST_F(GrowthCurvesTest, OedemaBreaksTheTrack) {
  FakeVisits visits;
  std::vector<Visit> v = GirlsVisits();
  // Keeps the first five visits, so that the oedema below falls in the middle with two visits on
  // either side.
  v.resize(5);
  v[2].oedema = "y";
  visits.setVisits(v, 'w', GS);
  const GrowthChart chart = Draw("WA_is", GS, kGirlOfOneYear, &visits, "ia");
  ASSERT_EQ(chart.marks.size(), 5u);
  const bool shown[] = {true, true, false, true, true};
  // A mark counts as joined when a line leads to it from the one before. The first has no
  // predecessor, and the fourth follows the hidden third, so neither is joined.
  const bool joined[] = {false, true, false, false, true};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(chart.marks[i].shown, shown[i]) << i;
    EXPECT_EQ(chart.marks[i].joined, joined[i]) << i;
  }
  EXPECT_EQ(chart.outOfRangeMessages, 1);
  EXPECT_EQ(Ops(chart, ChartOp::Kind::Marker).size(), 4u);
  // The track: width 2, black, only between neighbours that both show.
  std::vector<std::pair<QPoint, QPoint>> track;
  // The 3 SD curves are black with width 2 too. Only a segment that ends exactly on a mark counts
  // as track, and vertical lines are left out.
  for (const ChartOp* op : Ops(chart, ChartOp::Kind::Line))
    if (op->color == QColor(Qt::black) && op->width == 2 && op->a.x() != op->b.x() &&
        std::any_of(chart.marks.begin(), chart.marks.end(),
                    [&](const ChartMark& m) { return m.at == op->b; }))
      track.emplace_back(op->a, op->b);
  ASSERT_EQ(track.size(), 2u);
  EXPECT_EQ(track[0], std::make_pair(chart.marks[0].at, chart.marks[1].at));
  EXPECT_EQ(track[1], std::make_pair(chart.marks[3].at, chart.marks[4].at));
  // Visit 1: 31 days, 4.3 kg.
  EXPECT_EQ(chart.marks[0].at,
            QPoint(static_cast<int>(std::lround(31 / 30.4375000001 * 106 / 12)) + 30, 345 - 43));
}

TEST_F(GrowthCurvesTest, LengthAndHeightMeetAtTwoYears) {
  // Lying after 730 days is plotted 0.7 cm lower, standing before 731 days
  // 0.7 cm higher; in "One" from the saved position, in "Multiple" from
  // the visit's measure column.
  struct Case {
    char position;
    int ageDays;
    double cm;
    double plotted;
  };
  // The shift is small on the plot but visible: 90.0 cm would be at y = 169, the expected 89.3 cm
  // is at 171. The last four cases pin the boundary, where day 730 still counts as length and day
  // 731 as height.
  const Case cases[] = {{'l', 913, 90.0, 89.3},  // 30 months lying
                        {'h', 548, 80.0, 80.7},  // 18 months standing
                        {'l', 548, 80.0, 80.0}, {'h', 913, 90.0, 90.0}, {'l', 730, 85.0, 85.0},
                        {'l', 731, 85.0, 84.3}, {'h', 730, 85.0, 85.7}, {'h', 731, 85.0, 85.0}};
  const QDate birth(2020, 1, 15);
  for (const Case& c : cases) {
    const int y = 345 - static_cast<int>(RoundHalfEven((c.plotted - 40) * 300 / 85));
    const CalcRecordData child = Measurement('m', c.ageDays, 12, c.cm, c.position);
    const GrowthChart one = Draw("HA", GS, child);
    ASSERT_EQ(one.marks.size(), 1u);
    EXPECT_EQ(one.marks[0].at.y(), y) << c.position << " " << c.ageDays;
    EXPECT_TRUE(one.marks[0].shown);

    FakeVisits visits(birth);
    // The visit's age comes from its date, so adding the age in days to the birth date gives the
    // same age as the opener's record. Both drawings must then reach the same y.
    visits.setVisits({{birth.addDays(c.ageDays), "12.0", "n", QString(QChar(c.position)),
                       QString::number(c.cm, 'f', 1)}},
                     'm', GS);
    const GrowthChart multi = Draw("HA_is", GS, child, &visits, "ia");
    ASSERT_EQ(multi.marks.size(), 1u);
    EXPECT_EQ(multi.marks[0].at.y(), y) << c.position << " " << c.ageDays;
    EXPECT_TRUE(multi.marks[0].shown);
  }
}

TEST_F(GrowthCurvesTest, WeightForLengthAndHeightShiftTheMarkerSideways) {
  // Standing on the length chart: 0.7 cm to the right; lying on the height
  // chart: 0.7 cm to the left; whatever the age.
  struct Case {
    // Only "WL" and "WH" are listed; the multiple-visit code is made further down by adding "_is".
    const char* code;
    char position;
    int ageDays;
    double cm;
    double plottedCm;
  };
  // Includes a standing child of 400 days on WL and a lying one of 400 days on WH: unlike
  // height-for-age, the shift depends on the chart and the position, not on the two-year limit.
  const Case cases[] = {{"WL", 'h', 400, 75.0, 75.7}, {"WL", 'h', 1000, 80.0, 80.7},
                        {"WL", 'l', 400, 75.0, 75.0}, {"WH", 'l', 1000, 90.0, 89.3},
                        {"WH", 'l', 400, 75.0, 74.3}, {"WH", 'h', 1000, 90.0, 90.0}};
  const QDate birth(2020, 1, 15);
  for (const Case& c : cases) {
    const bool wl = QString(c.code) == "WL";
    // The x axis is the length here. On WL, 75.7 cm gives 250 + 30 = 280, against 275 without the
    // shift; on WH, 89.3 cm gives 264 instead of 271.
    const int x = wl ? static_cast<int>(RoundHalfEven((c.plottedCm - 45) * 530 / 65)) + 30
                     : static_cast<int>(RoundHalfEven((c.plottedCm - 65) * 530 / 55)) + 30;
    const CalcRecordData child = Measurement('w', c.ageDays, 10, c.cm, c.position);
    const GrowthChart one = Draw(c.code, GS, child);
    ASSERT_EQ(one.marks.size(), 1u);
    EXPECT_EQ(one.marks[0].at.x(), x) << c.code << " " << c.position << " " << c.ageDays;
    EXPECT_TRUE(one.marks[0].shown) << c.code << " " << c.position << " " << c.ageDays;

    FakeVisits visits(birth);
    visits.setVisits({{birth.addDays(c.ageDays), "10.0", "n", QString(QChar(c.position)),
                       QString::number(c.cm, 'f', 1)}},
                     'w', GS);
    const GrowthChart multi = Draw(QString(c.code) + "_is", GS, child, &visits, "ia");
    ASSERT_EQ(multi.marks.size(), 1u);
    EXPECT_EQ(multi.marks[0].at.x(), x) << c.code << "_is " << c.position << " " << c.ageDays;
    EXPECT_TRUE(multi.marks[0].shown);
  }
}

TEST_F(GrowthCurvesTest, CurrentRowsMeasureOverridesTheSavedPosition) {
  FakeVisits visits;
  visits.setVisits({{QDate(2021, 2, 18), "9.0", "n", "l", "75.0"},
                    {QDate(2021, 3, 18), "9.2", "n", "h", "75.0"}},
                   'w', GS);
  // Rows count from 1, so this is the second visit, measured standing, while the child's saved
  // position is lying.
  visits.setCurrentRow(2);
  const CalcRecordData child = Measurement('w', 400, 9.2, 75.0, 'l');
  // At 400 days a standing child is plotted 0.7 cm higher. Lying gives y = 221 and standing 219,
  // so the y tells which position was used.
  const int lying = 345 - static_cast<int>(RoundHalfEven((75.0 - 40) * 300 / 85));
  const int standing = 345 - static_cast<int>(RoundHalfEven((75.7 - 40) * 300 / 85));
  EXPECT_EQ(Draw("HA", GS, child, &visits, "ia").marks.at(0).at.y(), standing);
  EXPECT_EQ(Draw("HA", GS, child, &visits, "ac").marks.at(0).at.y(), lying)
      << "only while the assessment window is the active module";
  // With the measure cell empty the row has no position to offer, and the saved one applies again.
  visits.table().setText(ChartVisitColumn::kMeasure, 2, QString());
  EXPECT_EQ(Draw("HA", GS, child, &visits, "ia").marks.at(0).at.y(), lying);
}

TEST_F(GrowthCurvesTest, AgeLimitAndUnknownBirthDate) {
  struct Case {
    const char* code;
    int ageDays;
    int marks;  // -1: no marks and no message
    bool shown;
  };
  // 1856 days are 60.98 months and 1857 days are 61.01, so the marker may run up to a month past
  // the end of the five-year curves. An age of -1 stands for an unknown birth date.
  const Case cases[] = {
      {"WA", 1857, 1, false},    {"HA", 1857, 1, false},
      {"BMI", 1857, 1, false},   {"WL", 1857, 1, false},
      {"WA", 1856, 1, true},     {"HA", 1856, 1, true},
      {"WA", -1, -1, false},     {"HA", -1, -1, false},
      {"BMI", -1, -1, false},    {"WA_is", -1, -1, false},
      {"BMI_is", -1, -1, false}, {"WL", -1, 1, true},  // weight-for-length needs no age
  };
  FakeVisits visits;
  visits.setVisits(GirlsVisits(), 'w', GS);
  for (const Case& c : cases) {
    // 108 cm standing becomes 108.7 cm on the length chart, still inside its 110 cm, so the WL
    // case without an age can be shown.
    const CalcRecordData child = Measurement('w', c.ageDays, 17.5, 108, 'h');
    const GrowthChart chart = Draw(c.code, GS, child, &visits, "ia");
    // The curves do not depend on the child's age and must appear in all cases, including those
    // without marks.
    EXPECT_GT(chart.lastRow, 0) << c.code << " " << c.ageDays << ": curves";
    if (c.marks < 0) {
      EXPECT_TRUE(chart.marks.empty()) << c.code << " " << c.ageDays;
      EXPECT_EQ(chart.outOfRangeMessages, 0) << c.code << " " << c.ageDays;
      continue;
    }
    ASSERT_EQ(static_cast<int>(chart.marks.size()), c.marks) << c.code << " " << c.ageDays;
    EXPECT_EQ(chart.marks[0].shown, c.shown) << c.code << " " << c.ageDays;
    EXPECT_EQ(chart.outOfRangeMessages, c.shown ? 0 : 1) << c.code << " " << c.ageDays;
  }
}

// A typed measurement too large for the engine is a visit the growth
// standard's chart cannot show; the other visits are drawn as before. (The
// NCHS chart of all visits reads the z-score cells the visit table wrote.)
TEST_F(GrowthCurvesTest, VisitMeasurementBeyondTheEnginesRangeIsNotShown) {
  struct Case {
    const char* code;
    int column;
    const char* typed;
    bool shown;
  };
  // A value that is too large hides the visit only on charts that use its column: a huge length
  // leaves weight-for-age alone, while WL and BMI need both columns.
  const Case cases[] = {
      {"WA_is", ChartVisitColumn::kWeight, "1e10", false},
      {"WA_is", ChartVisitColumn::kLength, "1e10", true},
      {"HA_is", ChartVisitColumn::kLength, "1e10", false},
      {"HA_is", ChartVisitColumn::kWeight, "1e10", true},
      {"WL_is", ChartVisitColumn::kWeight, "1e10", false},
      {"WL_is", ChartVisitColumn::kLength, "1e10", false},
      {"BMI_is", ChartVisitColumn::kWeight, "1e10", false},
      {"BMI_is", ChartVisitColumn::kLength, "1e20", false},
  };
  FakeVisits visits;
  visits.setVisits(GirlsVisits(), 'w', GS);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.typed << " in column " << c.column);
    // The same visits without the change serve as the baseline, so the test does not have to
    // assume that the other visits are all shown.
    const GrowthChart before = Draw(c.code, GS, kGirlOfOneYear, &visits, "ia");
    ASSERT_EQ(before.marks.size(), GirlsVisits().size());
    ASSERT_TRUE(before.marks[2].shown);
    FakeVisits typed;
    typed.setVisits(GirlsVisits(), 'w', GS);
    // Table rows count from 1 and marks from 0: row 3 is the visit behind `marks[2]`.
    typed.table().setText(c.column, 3, c.typed);
    const GrowthChart chart = Draw(c.code, GS, kGirlOfOneYear, &typed, "ia");
    ASSERT_EQ(chart.marks.size(), GirlsVisits().size());
    EXPECT_EQ(chart.marks[2].shown, c.shown);
    // Only the changed visit may add a message; those already counted in the baseline stay.
    EXPECT_EQ(chart.outOfRangeMessages, before.outOfRangeMessages + (c.shown ? 0 : 1));
    for (size_t i = 0; i < chart.marks.size(); ++i) {
      if (i == 2) continue;
      EXPECT_EQ(chart.marks[i].shown, before.marks[i].shown) << i;
      EXPECT_EQ(chart.marks[i].at, before.marks[i].at) << i;
    }
  }
}

TEST_F(GrowthCurvesTest, UnreadableVisitDateGivesNoAge) {
  FakeVisits visits;
  visits.setVisits(GirlsVisits(), 'w', GS);
  // 31 February does not exist, so the date cannot be read.
  visits.table().setText(ChartVisitColumn::kDate, 3, "31.02.2020");
  const GrowthChart chart = Draw("WA_is", GS, kGirlOfOneYear, &visits, "ia");
  // The visit keeps its place in the marks, hidden, so the mark index still matches the visit's
  // row.
  ASSERT_EQ(chart.marks.size(), GirlsVisits().size());
  EXPECT_FALSE(chart.marks[2].shown);
  // One day before birth is -0.3 units, which rounds to 0 and leaves the left edge.
  EXPECT_EQ(chart.marks[2].at.x(), 30) << "age -1";
  EXPECT_EQ(chart.outOfRangeMessages, 1);
}

// The chart reads a visit date as the visit table does: "15.07.20" is the
// visit of 15 July 2020, not one of the year 20 before the child was born.
TEST_F(GrowthCurvesTest, TwoDigitYearsAreReadAsTheVisitTableReadsThem) {
  // Pins today's date, so the century given to a two-digit year cannot vary with the day the test
  // runs. The latest date rewritten below, 15.01.24, lies before it.
  SetTodayForTesting(QDate(2024, 6, 1));
  FakeVisits four;
  four.setVisits(GirlsVisits(), 'w', GS);
  FakeVisits two;
  two.setVisits(GirlsVisits(), 'w', GS);
  const QDate dates[] = {QDate(2020, 2, 15), QDate(2021, 7, 15), QDate(2024, 1, 15)};
  // The rows that hold these three dates; only their way of writing changes, so both tables
  // describe the same visits.
  const int rows[] = {1, 6, 10};
  for (int k = 0; k < 3; ++k)
    two.table().setText(ChartVisitColumn::kDate, rows[k],
                        dates[k].toString(QStringLiteral("dd.MM.yy")));
  // Makes sure the table really holds the short form, otherwise the comparison would prove
  // nothing.
  ASSERT_EQ(two.table().text(ChartVisitColumn::kDate, 6), "15.07.21");
  for (const char* code : {"WA_is", "HA_is", "BMI_is"}) {
    SCOPED_TRACE(code);
    const GrowthChart expected = Draw(code, GS, kGirlOfOneYear, &four, "ia");
    const GrowthChart chart = Draw(code, GS, kGirlOfOneYear, &two, "ia");
    ASSERT_EQ(chart.marks.size(), GirlsVisits().size());
    for (size_t i = 0; i < chart.marks.size(); ++i) {
      EXPECT_TRUE(chart.marks[i].shown) << i;
      // Equal positions mean equal ages: a year read wrongly would move the mark sideways even if
      // it were still shown.
      EXPECT_EQ(chart.marks[i].at, expected.marks[i].at) << i;
    }
    EXPECT_EQ(chart.outOfRangeMessages, 0);
  }
  SetTodayForTesting(std::nullopt);
}

TEST_F(GrowthCurvesTest, NchsWeightForHeightEndsBySex) {
  struct Case {
    char sex;
    int lastCm;
  };
  // The curves begin at 50 cm and end at 137 cm for girls and 145 cm for boys, giving last rows 87
  // and 95.
  for (const Case c : {Case{'w', 137}, Case{'m', 145}}) {
    const GrowthChart chart = Draw("WH", NCHS, Measurement(c.sex, 1500, 15, 100, 'h'));
    EXPECT_EQ(chart.lastRow, c.lastCm - 50) << c.sex;
    const CurvePoint& last = chart.table[chart.lastRow];
    // 100 cm span the 530 units, so one centimetre is 5.3 units.
    EXPECT_EQ(last.x, static_cast<int>(RoundHalfEven((c.lastCm - 50) * 5.3)) + 30);
    EXPECT_LT(last.y_hi2, 345) << c.sex << ": the reference still holds at " << c.lastCm;
    EXPECT_EQ(chart.table[chart.lastRow + 1].x, 0) << c.sex;
    ASSERT_EQ(chart.marks.size(), 1u);
    EXPECT_TRUE(chart.marks[0].shown);
    // 100 cm are 265 units from the left edge, so x is 295; 15 kg of the 45 kg axis are 100 units
    // up, so y is 245.
    EXPECT_EQ(chart.marks[0].at, QPoint(static_cast<int>(RoundHalfEven(50 * 5.3)) + 30, 345 - 100));
  }
  // The same end for girls as a fixed number: 87 x 5.3 = 461.1, and 461 + 30 = 491. This check
  // does not rely on the formula used in the loop.
  EXPECT_EQ(Draw("WH", NCHS, Measurement('w', 1500, 15, 100, 'h')).table[87].x, 491);
}

// A child with oedema gets the same NCHS reference curves as without (the
// engine has no weight results with oedema, so the steps run without it);
// only the child's own weight marker is missing.
TEST_F(GrowthCurvesTest, NchsCurvesDoNotDependOnTheChildsOedema) {
  for (const char* code : {"WA", "WH"}) {
    const GrowthChart plain = Draw(code, NCHS, Measurement('w', 1500, 15, 100, 'h', 'n'));
    const GrowthChart oedema = Draw(code, NCHS, Measurement('w', 1500, 15, 100, 'h', 'y'));
    for (int r = plain.firstRow; r <= plain.lastRow; ++r) {
      ASSERT_EQ(oedema.table[r].y_med, plain.table[r].y_med) << code << " row " << r;
      ASSERT_EQ(oedema.table[r].y_hi2, plain.table[r].y_hi2) << code << " row " << r;
    }
    // Equal curves alone could both be empty; this shows that the last step has a median above the
    // baseline.
    EXPECT_LT(plain.table[plain.lastRow].y_med, 345) << code;
    ASSERT_EQ(oedema.marks.size(), 1u);
    EXPECT_FALSE(oedema.marks[0].shown) << code;
    // The record is from the second drawing, the child with oedema.
    EXPECT_EQ(engine.oedema, 'y') << code;  // the child's value is back afterwards
  }
}

TEST_F(GrowthCurvesTest, NchsMultipleFitsTheUsableVisits) {
  const QDate birth(2020, 1, 15);
  FakeVisits visits(birth);
  visits.setVisits({{QDate(2020, 7, 20), "7.6", "n", "l", "66.0"},
                    {QDate(2021, 1, 20), "9.4", "n", "l", "74.5"},
                    {QDate(2021, 7, 20), "10.6", "n", "l", "80.5"},
                    {QDate(2022, 1, 20), "11.8", "n", "h", "85.0"}},
                   'w', NCHS);
  ASSERT_FALSE(visits.table().text(Info(Indicator::Waz).visit_column, 3).isEmpty());
  // Cleared after the check that the cell was filled, so the missing value is certain to come from
  // this line.
  visits.table().setText(Info(Indicator::Waz).visit_column, 3,
                         QString());  // the third visit has no WAZ

  const GrowthChart chart = Draw("WA_is", NCHS, kGirlOfOneYear, &visits, "ia");
  // Four visits give two marks: neither the one without a z-score nor the one after it is placed,
  // and no message is counted for them.
  ASSERT_EQ(chart.marks.size(), 2u);
  EXPECT_TRUE(chart.marks[0].shown && chart.marks[1].shown);
  EXPECT_TRUE(chart.marks[1].joined);
  EXPECT_EQ(chart.outOfRangeMessages, 0);

  // x from one month before the first to one month after the second visit.
  const int age1 = birth.daysTo(QDate(2020, 7, 20)), age2 = birth.daysTo(QDate(2021, 1, 20));
  // The visits are 187 and 371 days old, 6.1 and 12.2 months. Cut to 6 and 12 and widened by one
  // on each side, the range is 5 to 13 and the span 8.
  const int xlo = static_cast<int>(age1 / 30.4375000001) - 1;
  const int xhi = static_cast<int>(age2 / 30.4375000001) + 1;
  const int span = xhi - xlo;
  // The steps are the months 6 to 13, one per label, so eight rows end at index 7.
  EXPECT_EQ(chart.lastRow, span - 1);
  std::vector<QString> xLabels;
  for (const ChartOp* op : Ops(chart, ChartOp::Kind::Text))
    if (op->a.y() == PlotBaseline + 7) xLabels.push_back(op->text);
  std::vector<QString> expected;
  for (int k = 1; k <= span; ++k) expected.push_back(QString::number(xlo + k));
  EXPECT_EQ(xLabels, expected);
  EXPECT_NE(FindText(chart, "months"), nullptr);

  // Both visits inside the fitted frame, the later one higher and further right.
  for (const ChartMark& m : chart.marks) {
    EXPECT_GT(m.at.x(), 30);
    EXPECT_LT(m.at.x(), 560);
    EXPECT_GT(m.at.y(), 45);
    EXPECT_LT(m.at.y(), 345);
  }
  EXPECT_GT(chart.marks[1].at.x(), chart.marks[0].at.x());
  EXPECT_LT(chart.marks[1].at.y(), chart.marks[0].at.y());
  const double xs = 530.0 / span;
  // Each month is 66.25 units wide. The first visit is 1.14 months after month 5, 75.8 units, so x
  // is 76 + 30 = 106.
  EXPECT_EQ(
      chart.marks[0].at.x(),
      static_cast<int>(RoundHalfEven(xs * (age1 - xlo * 30.4375000001) / 30.4375000001)) + 30);
}

// A fitted weight-for-height range that starts below the reference's
// lengths: the curves begin where the reference has values instead of
// rising from zero.
TEST_F(GrowthCurvesTest, NchsMultipleCurvesStartWhereTheReferenceDoes) {
  const QDate birth(2020, 1, 15);
  FakeVisits visits(birth);
  // The steps take the last visit's age, past two years: the height table,
  // which starts at 55 cm, while the first visit was a 52.5 cm baby.
  visits.setVisits({{QDate(2020, 2, 15), "3.6", "n", "l", "52.5"},
                    {QDate(2022, 7, 15), "12.5", "n", "h", "88.0"}},
                   'w', NCHS);
  ASSERT_FALSE(visits.table().text(14, 1).isEmpty());
  const GrowthChart chart = Draw("WH_is", NCHS, kGirlOfOneYear, &visits, "ia");
  ASSERT_GT(chart.firstRow, 0);
  // Steps without a reference value all get the same y, so the row just before the first drawn one
  // must equal row 0.
  EXPECT_EQ(chart.table[chart.firstRow - 1].y_med, chart.table[0].y_med);  // no value there
  // The lowest curve is the one to test: if -3 SD is above the baseline, the curves over it are
  // too.
  for (int r = chart.firstRow; r <= chart.lastRow; ++r)
    EXPECT_LT(chart.table[r].y_m3, 345) << r;  // every drawn step has its curves in the plot
}

TEST_F(GrowthCurvesTest, NchsWithoutThatIndicatorShowsOnlyTheFrame) {
  for (const char* code : {"WL", "WL_percent", "BMI", "BMI_is"}) {
    const GrowthChart chart = Draw(code, NCHS, kGirlOfOneYear);
    // A last row before the first is how an empty range is expressed; a loop from one to the other
    // then runs no step.
    EXPECT_LT(chart.lastRow, chart.firstRow) << code;
    EXPECT_TRUE(chart.marks.empty()) << code;
    // Background, two axes, title, source line.
    ASSERT_EQ(chart.ops.size(), 5u) << code;
    // The operations come in the order of the list above, so index 3 is the title. "WL_percent"
    // shares the title of "WL", hence the test on the prefix.
    EXPECT_EQ(chart.ops[3].text, QString(code).startsWith("WL") ? LangOr(841, "Weight-for-length")
                                                                : LangOr(1044, "BMI-for-age"));
    EXPECT_EQ(chart.ops[4].text, LangOr(1077, "NCHS reference"));
  }
}

TEST_F(GrowthCurvesTest, FrameTitleAndSource) {
  const GrowthChart nchs = Draw("WH", NCHS, kGirlOfOneYear);
  std::vector<QString> titles;
  // Both texts stand at the same point, in drawing order, so the second of the pair is the one
  // written on top.
  for (const ChartOp* op : Ops(nchs, ChartOp::Kind::Text))
    if (op->a == QPoint(260, 1)) {
      titles.push_back(op->text);
      EXPECT_EQ(op->pointSize, 13);
      EXPECT_TRUE(op->bold);
    }
  EXPECT_EQ(titles, (std::vector<QString>{LangOr(887, "Weight-for-height"),
                                          LangOr(886, "Weight-for-length/height")}))
      << "the NCHS wording is written over the growth standard's";

  const GrowthChart gs = Draw("BMI_percent", GS, kGirlOfOneYear);
  // The axes are the first two lines drawn, and the 24-month line follows; the indexes below
  // depend on that order.
  const auto lines = Ops(gs, ChartOp::Kind::Line);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0]->a, QPoint(30, 30));
  EXPECT_EQ(lines[0]->b, QPoint(30, 361));
  EXPECT_EQ(lines[1]->a, QPoint(10, 345));
  EXPECT_EQ(lines[1]->b, QPoint(661, 345));
  // 24 of 60 months are 212 of the 530 units, so x is 242. The words "Length" and "Height" further
  // down stand on either side of it, at 120 and 385.
  EXPECT_EQ(lines[2]->a, QPoint(242, 34)) << "the 24-month line";
  EXPECT_EQ(lines[2]->style, Qt::DashDotLine);
  const ChartOp* source = FindText(gs, LangOr(1076, "QOR standards"));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->a, QPoint(0, 370));
  EXPECT_EQ(source->pointSize, 8);
  ASSERT_NE(FindText(gs, "Length"), nullptr);
  EXPECT_EQ(FindText(gs, "Length")->a, QPoint(120, 300));
  EXPECT_EQ(FindText(gs, "Height")->a, QPoint(385, 300));
  EXPECT_EQ(FindText(gs, "BMI")->a, QPoint(10, 15));
  EXPECT_EQ(FindText(gs, LangOr(842, "years"))->a, QPoint(617, 367));
}

TEST_F(GrowthCurvesTest, AxisLabels) {
  struct Case {
    const char* code;
    char reference;
    // The labels are found by their exact x. The NCHS height axis, which goes up to 190, has them
    // at 7 instead of 10.
    int yLabelX;
    std::vector<int> yLabels;  // top to bottom
    std::vector<int> xLabels;  // left to right
  };
  // Includes both ends when the step meets them, and counts down when the step is negative. The
  // step must not be zero, or the loop would not advance.
  auto range = [](int from, int to, int step) {
    std::vector<int> v;
    for (int i = from; step > 0 ? i <= to : i >= to; i += step) v.push_back(i);
    return v;
  };
  const Case cases[] = {
      {"WA", GS, 10, range(30, 0, -5), range(0, 5, 1)},
      // Counted from the top of the range: 125, 115, ..., 45.
      {"HA", GS, 10, range(125, 45, -10), range(0, 5, 1)},
      {"WL", GS, 10, range(25, 0, -5), range(50, 110, 10)},
      {"WH", GS, 10, range(30, 5, -5), range(70, 120, 10)},
      {"BMI", GS, 10, range(24, 10, -2), range(0, 5, 1)},
      {"WA", NCHS, 10, range(90, 0, -10), range(0, 18, 1)},
      {"HA", NCHS, 7, range(190, 50, -10), range(0, 18, 1)},
      {"WH", NCHS, 10, range(45, 0, -5), range(50, 150, 10)},
  };
  for (const Case& c : cases) {
    const GrowthChart chart = Draw(c.code, c.reference, Measurement('w', 900, 12, 88, 'h'));
    std::vector<int> ys, xs;
    for (const ChartOp* op : Ops(chart, ChartOp::Kind::Text)) {
      // The limits on y keep other texts in this column out, such as the axis name at y = 15. They
      // matter because toInt gives 0 for a text that is not a number, which would look like a
      // label.
      if (op->a.x() == c.yLabelX && op->a.y() > 30 && op->a.y() < 350)
        ys.push_back(op->text.toInt());
      if (op->a.y() == PlotBaseline + 7) xs.push_back(op->text.toInt());
    }
    EXPECT_EQ(ys, c.yLabels) << c.code << " " << c.reference;
    EXPECT_EQ(xs, c.xLabels) << c.code << " " << c.reference;
  }
}

TEST_F(GrowthCurvesTest, GridDotsArePlacedOnTheDevice) {
  // Weight-for-age: a dotted line at every labelled weight but the bottom
  // one (30 down to 5 kg), one dot per month.
  for (const int scale : {1, 7}) {
    const GrowthChart chart = Draw("WA", GS, kGirlOfOneYear, nullptr, "ac", scale);
    const auto dots = Ops(chart, ChartOp::Kind::Dot);
    // Six lines of 60 dots, 360 at either scale: a larger device moves the dots but does not add
    // any.
    EXPECT_EQ(dots.size(), 6u * 60u) << scale;
    std::set<std::pair<int, int>> at;
    for (const ChartOp* d : dots) at.insert({d->a.x(), d->a.y()});
    // First dot of the 25 kg line: month 1 at 38.83 units, 95 units down,
    // rounded after scaling.
    const int u = static_cast<int>(RoundHalfEven((530.0 / 60 + 30) * scale));
    EXPECT_TRUE(at.count({u, 95 * scale})) << scale;
    EXPECT_FALSE(at.count({u, 345 * scale})) << "no dots on the bottom line";
  }
  const GrowthChart printed = Draw("WA", GS, kGirlOfOneYear, nullptr, "ac", 7);
  // Lines are drawn from the top, 60 dots each, so index 60 is the first dot of the second line,
  // 25 kg. Its y is 95 x 7 = 665.
  EXPECT_EQ(Ops(printed, ChartOp::Kind::Dot)[60]->a, QPoint(272, 665)) << "272, not 7 x 39";
}

TEST_F(GrowthCurvesTest, DrawingLeavesTheEngineAsTheLastRunNeededIt) {
  // Weight-for-length steps change position and oedema; both come back
  // from the saved inputs, and the point is computed from the child.
  const CalcRecordData child = Measurement('w', 400, 9.0, 74.0, 'h', 'n');
  const GrowthChart chart = Draw("WL", GS, child);
  // The height is the measured 74.0 cm. The 0.7 cm for a standing child on the length chart moves
  // the marker and is not left in the engine record.
  EXPECT_EQ(engine.height_x1000, 74000);
  EXPECT_EQ(engine.weight_g, 9000);
  EXPECT_EQ(engine.age_days, 400);
  EXPECT_TRUE(chart.marks.at(0).shown);
  // A missing weight is replaced for the curves but never for the point.
  const GrowthChart noWeight = Draw("WL", GS, Measurement('w', 400, 0, 74.0, 'l'));
  // The engine holds the child's own zero again, not the weight that stood in for it while the
  // curves were computed.
  EXPECT_EQ(engine.weight_g, 0);
  EXPECT_FALSE(noWeight.marks.at(0).shown);
}

}  // namespace
