// Evaluation of the NCHS 1977 centile tables. Expected values were worked out
// by hand (exact decimal arithmetic on the published coefficients), not by
// this code; each case names the row(s) it comes from.
#include "engine/nchs_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Point {
  const NchsTable* table;
  double axis;
  double p3, p50, p97;
};

// WA = weight-for-age (months), HA = length/height-for-age (months),
// WL = weight-for-length (cm), WH = weight-for-height (cm).
constexpr Point kPoints[] = {
    // boys WA [0, 6), x = 0 - 0 = 0
    {&nchs::kWeightForAgeBoys, 0, 2.4974, 3.26804, 4.20915},
    // boys WA [0, 6), x = 3 - 0 = 3
    {&nchs::kWeightForAgeBoys, 3, 4.1926802, 5.9831726, 7.616151},
    // boys WA [6, 18), x = 6 - 6 = 0
    {&nchs::kWeightForAgeBoys, 6, 6.01058, 7.84554, 9.67299},
    // boys WA [18, 24), x = 23.5 - 18 = 5.5
    {&nchs::kWeightForAgeBoys, 23.5, 10.017109075, 12.5023042, 14.916592},
    // boys WA [96, 156), x = 120.25 - 96 = 24.25
    {&nchs::kWeightForAgeBoys, 120.25, 22.739496965625, 31.5176555046875, 45.28826961875},
    // boys WA [204, 216), x = 215.98 - 204 = 11.98
    {&nchs::kWeightForAgeBoys, 215.98, 51.9858557684528, 68.879206962544, 95.3232179697824},
    // girls WA [0, 6), x = 2.5 - 0 = 2.5
    {&nchs::kWeightForAgeGirls, 2.5, 3.714019375, 5.0585728125, 6.4353575},
    // girls WA [18, 24), x = 18 - 18 = 0
    {&nchs::kWeightForAgeGirls, 18, 8.62425, 10.8252, 12.9529},
    // girls WA [84, 144), x = 84 - 84 = 0
    {&nchs::kWeightForAgeGirls, 84, 16.6639, 21.8409, 29.6945},
    // girls WA [192, 216), x = 200 - 192 = 8
    {&nchs::kWeightForAgeGirls, 200, 41.881616, 56.5533936, 79.83192},
    // boys HA [0, 9), x = 0.5 - 0 = 0.5
    {&nchs::kHeightForAgeBoys, 0.5, 48.1258102125, 52.598971925, 57.071739275},
    // boys HA [9, 24), x = 23.995 - 9 = 14.995
    {&nchs::kHeightForAgeBoys, 23.995, 81.31343250869052, 87.64118863703143, 93.96749721134171},
    // boys HA [24, 138), x = 24 - 24 = 0
    {&nchs::kHeightForAgeBoys, 24, 79.6017, 85.5931, 91.5767},
    // boys HA [138, 168), x = 138 - 138 = 0
    {&nchs::kHeightForAgeBoys, 138, 133.056, 146.374, 159.692},
    // boys HA [204, 216), x = 210 - 204 = 6
    {&nchs::kHeightForAgeBoys, 210, 164.4799828, 176.7308096, 188.9791704},
    // girls HA [0, 9), x = 4 - 0 = 4
    {&nchs::kHeightForAgeGirls, 4, 57.1791992, 61.9725152, 66.7694368},
    // girls HA [9, 24), x = 23.98 - 9 = 14.98
    {&nchs::kHeightForAgeGirls, 23.98, 80.295293187392, 86.4557220266432, 92.6197303684792},
    // girls HA at 23.99: P3 from [9, 24) (x = 14.99), P50/P97 from [23.99, 54) (x = -0.01)
    {&nchs::kHeightForAgeGirls, 23.99, 80.303374677314, 84.4784252957373, 90.56866365617},
    // girls HA at 23.995: P3 from [9, 24) (x = 14.995), P50/P97 from [23.99, 54) (x = -0.005)
    {&nchs::kHeightForAgeGirls, 23.995, 80.30741498438675, 84.4828128614434, 90.57353209905625},
    // girls HA at 24: P3 from [24, 60) (x = 0), P50/P97 from [23.99, 54) (x = 0)
    {&nchs::kHeightForAgeGirls, 24, 78.4609, 84.4872, 90.5784},
    // girls HA at 30: P3 from [24, 60) (x = 6), P50/P97 from [23.99, 54) (x = 6)
    {&nchs::kHeightForAgeGirls, 30, 82.8787072, 89.4597048, 96.0531768},
    // girls HA at 54: P3 from [24, 60) (x = 30), P50/P97 from [54, 132) (x = 0)
    {&nchs::kHeightForAgeGirls, 54, 97.15564, 105.083, 112.999},
    // girls HA at 57: P3 from [24, 60) (x = 33), P50/P97 from [54, 132) (x = 3)
    {&nchs::kHeightForAgeGirls, 57, 98.638321, 106.7486249, 114.8511595},
    // girls HA at 60: P3 from [60, 132) (x = 0), P50/P97 from [54, 132) (x = 6)
    {&nchs::kHeightForAgeGirls, 60, 100.071, 108.3809804, 116.6871208},
    // girls HA at 100: P3 from [60, 132) (x = 40), P50/P97 from [54, 132) (x = 46)
    {&nchs::kHeightForAgeGirls, 100, 116.65812, 128.3195964, 139.9827288},
    // girls HA [132, 156), x = 132 - 132 = 0
    {&nchs::kHeightForAgeGirls, 132, 131.726, 144.783, 157.837},
    // girls HA [192, 216), x = 215.5 - 192 = 23.5
    {&nchs::kHeightForAgeGirls, 215.5, 152.4442567, 163.6836356, 174.9214742875},
    // boys WL [49, 72), x = 49 - 49 = 0
    {&nchs::kWeightForLengthBoys, 49, 2.50836, 3.14986, 4.09354},
    // boys WL [49, 72), x = 60.5 - 49 = 11.5
    {&nchs::kWeightForLengthBoys, 60.5, 4.5757472, 5.7992829, 7.12822325},
    // boys WL [72, 90), x = 72 - 72 = 0
    {&nchs::kWeightForLengthBoys, 72, 7.6316, 9.07905, 10.709},
    // boys WL [90, 103], x = 103 - 90 = 13
    {&nchs::kWeightForLengthBoys, 103, 14.1591532, 16.4554666, 18.5002197},
    // girls WL [49, 72), x = 55.3 - 49 = 6.3
    {&nchs::kWeightForLengthGirls, 55.3, 3.4070380638, 4.3593285304, 5.4628336466},
    // girls WL [90, 101], x = 90 - 90 = 0
    {&nchs::kWeightForLengthGirls, 90, 10.7892, 12.5756, 14.4278},
    // girls WL [90, 101], x = 101 - 90 = 11
    {&nchs::kWeightForLengthGirls, 101, 13.4728139, 15.4598275, 17.6708398},
    // boys WH [55, 80), x = 55 - 55 = 0
    {&nchs::kWeightForHeightBoys, 55, 2.88221, 4.3126, 6.58687},
    // boys WH [80, 115), x = 80 - 80 = 0
    {&nchs::kWeightForHeightBoys, 80, 9.07104, 11.0122, 13.6997},
    // boys WH [115, 145], x = 144.9 - 115 = 29.9
    {&nchs::kWeightForHeightBoys, 144.9, 29.2498860287, 36.7999233046, 48.3379485037},
    // boys WH [115, 145], x = 145 - 115 = 30
    {&nchs::kWeightForHeightBoys, 145, 29.29748, 36.88436, 48.46153},
    // girls WH [55, 85), x = 70 - 55 = 15
    {&nchs::kWeightForHeightGirls, 70, 6.737675, 8.6379725, 10.9681125},
    // girls WH [108, 137], x = 108 - 108 = 0
    {&nchs::kWeightForHeightGirls, 108, 14.7037, 17.6216, 21.1715},
    // girls WH [108, 137], x = 137 - 108 = 29
    {&nchs::kWeightForHeightGirls, 137, 25.35018, 31.5185914, 43.0153208},
};

void ExpectRelNear(double actual, double expected) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-9);
}

TEST(NchsTables, CurvesAtPointsInsideTheSegments) {
  for (const Point& p : kPoints) {
    SCOPED_TRACE(testing::Message() << "case " << &p - kPoints << ", axis " << p.axis);
    const NchsCurveValues v = EvaluateNchs(*p.table, p.axis);
    EXPECT_TRUE(v.any);
    ExpectRelNear(v.p3, p.p3);
    ExpectRelNear(v.p50, p.p50);
    ExpectRelNear(v.p97, p.p97);
  }
}

struct Outside {
  const NchsTable* table;
  double axis;
};

// Just outside the first or last segment: the upper bound is excluded at 216
// months, included at the end of the length/height tables.
constexpr Outside kOutside[] = {
    {&nchs::kWeightForAgeBoys, -0.01},
    {&nchs::kWeightForAgeBoys, 216},
    {&nchs::kWeightForAgeGirls, 216},
    {&nchs::kHeightForAgeBoys, 216},
    {&nchs::kHeightForAgeGirls, -0.01},
    {&nchs::kHeightForAgeGirls, 216},
    {&nchs::kWeightForLengthBoys, 48.9},
    {&nchs::kWeightForLengthBoys, 103.1},
    {&nchs::kWeightForLengthGirls, 48.9},
    {&nchs::kWeightForLengthGirls, 101.1},
    {&nchs::kWeightForHeightBoys, 54.9},
    {&nchs::kWeightForHeightBoys, 145.1},
    {&nchs::kWeightForHeightGirls, 54.9},
    {&nchs::kWeightForHeightGirls, 137.1},
    {&nchs::kWeightForHeightGirls, std::numeric_limits<double>::quiet_NaN()},
};

TEST(NchsTables, NothingOutsideEverySegment) {
  for (const Outside& o : kOutside) {
    SCOPED_TRACE(testing::Message() << "case " << &o - kOutside << ", axis " << o.axis);
    const NchsCurveValues v = EvaluateNchs(*o.table, o.axis);
    EXPECT_FALSE(v.any);
    EXPECT_EQ(v.p3, 0);
    EXPECT_EQ(v.p50, 0);
    EXPECT_EQ(v.p97, 0);
  }
}

// Overlapping rows: each covering row sets only the curves it has, later rows
// win, and a curve no covering row has stays 0 even though `any` is set.
TEST(NchsTables, LaterCoveringRowOverridesOnlyItsCurves) {
  constexpr NchsCubic kNone{false, 0, 0, 0, 0};
  constexpr NchsSegment kRows[] = {
      {0, 10, false, 0, {true, 1, 1, 0, 0}, {true, 2, 0, 0, 0}, kNone},
      {5, 10, true, 5, kNone, {true, 10, 0, 1, 0}, kNone},
      {20, 30, false, 20, kNone, kNone, kNone},
  };
  const NchsTable table{kRows, 3};

  const NchsCurveValues before = EvaluateNchs(table, 4);  // first row only
  EXPECT_TRUE(before.any);
  EXPECT_EQ(before.p3, 5);
  EXPECT_EQ(before.p50, 2);
  EXPECT_EQ(before.p97, 0);

  const NchsCurveValues both = EvaluateNchs(table, 8);  // P50 = 10 + (8 - 5)^2
  EXPECT_EQ(both.p3, 9);
  EXPECT_EQ(both.p50, 19);
  EXPECT_EQ(both.p97, 0);

  const NchsCurveValues end = EvaluateNchs(table, 10);  // second row's bound only
  EXPECT_EQ(end.p3, 0);
  EXPECT_EQ(end.p50, 35);

  const NchsCurveValues empty = EvaluateNchs(table, 25);
  EXPECT_TRUE(empty.any);
  EXPECT_EQ(empty.p3, 0);
  EXPECT_EQ(empty.p50, 0);
  EXPECT_EQ(empty.p97, 0);

  EXPECT_FALSE(EvaluateNchs(table, 15).any);
}

}  // namespace
