/*
 * Checks the growth standard calculation for weight, length or height, weight-for-length/height
 * and BMI against z-scores worked out independently from the published TSV rows. Most tests build
 * a record with Child, run it through Compute and compare the result with OracleZ on the row that
 * should have been used. Others fix the rules around the formula: age rounding, the 0.7 cm change
 * between lying and standing, the limits of the tables and what is reset when a score cannot be
 * calculated. A few call the engine directly, because they need curves that already hold values,
 * the other reference or the global variables.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/indicators.h"
#include "engine_test_support.h"

namespace {

constexpr double kTol = 1e-9;

// The record is input and output at once: the calculation writes scores, BMI, sex code and
// position into it, next to the measurements it was given.
struct Result {
  CalcRecordData rec;
  ReferenceCurvesData curves;
};

// Takes the record by value and starts with empty curves, so calls do not influence each other.
// Tests about leftover curve values must therefore call CalculateIndicators themselves.
Result Compute(CalcRecordData rec, const ReferenceTableData& table = RealTable()) {
  Result r{rec, {}};
  CalculateIndicators(r.rec, r.curves, kReferenceGrowthStandard, table);
  return r;
}

// True for a real score. The sentinel fails the limit, and so does a NaN, since a comparison with
// NaN is false.
bool Computed(double z) { return std::fabs(z) < 98; }

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  // 730.5 and 731.5 are the halves next to the day where lying changes to standing; rounding
  // halves up would turn 730.5 into 731 and move the child to the standing rows. For -0.5 a result
  // of -0.0 passes too, as it compares equal to 0.
  const std::pair<double, double> cases[] = {{730.5, 730},  {731.5, 732}, {2.5, 2},  {3.5, 4},
                                             {-1.5, -2},    {-0.5, 0},    {0.49, 0}, {1856.6, 1857},
                                             {730.51, 731}, {-2.5, -2}};
  for (auto [in, out] : cases) EXPECT_EQ(RoundHalfEven(in), out) << in;
}

TEST(ZToPercentile, KnownValues) {
  const std::pair<double, double> cases[] = {
      {1.96, 97.4994}, {-1.96, 2.5006}, {1, 84.1351}, {-3, 0.1355}, {0, 50.0000}};
  // 5e-5 is half a unit in the last of the four decimals given above.
  for (auto [z, p] : cases) EXPECT_NEAR(ZToPercentile(z), p, 5e-5) << z;
  EXPECT_LT(ZToPercentile(0), 50.0);  // the approximation's 49.99999, not 50
  EXPECT_NEAR(ZToPercentile(0), 49.99999, 5e-6);
  // So far out the tail is too small to change 100 in a double, so the result is exactly 100.
  EXPECT_EQ(ZToPercentile(40), 100.0);
}

// Each indicator against the published parameters of the row it must use.
TEST(GrowthStandard, EachIndicatorUsesItsRow) {
  // Girl, 400 days, 9.5 kg, 75.0 cm lying.
  const Result r = Compute(Child('w', 400, 9.5, 75.0, 'l'));
  // The TSV files code boys as 1 and girls as 2, and their age tables are keyed by day.
  EXPECT_NEAR(r.rec.z[Indicator::Waz], OracleZ(TsvRow("weight_for_age.tsv", 2, 400), 9.5), kTol);
  EXPECT_NEAR(r.rec.z[Indicator::Haz], OracleZ(TsvRow("length_height_for_age.tsv", 2, 400), 75.0),
              kTol);
  EXPECT_NEAR(r.rec.z[Indicator::Whz], OracleZ(TsvRow("weight_for_length.tsv", 2, 75.0), 9.5),
              kTol);
  // 9.5 kg / (0.75 m)^2 = 16.889. The engine has to derive this itself, as the record carries only
  // weight and height.
  const double bmi = 9.5 / (0.75 * 0.75);
  EXPECT_NEAR(r.rec.bmi, bmi, kTol);
  EXPECT_NEAR(r.rec.z[Indicator::Baz], OracleZ(TsvRow("bmi_for_age.tsv", 2, 400), bmi), kTol);
  // Holds because this score lies within 3 SD, where the adjusted and the unadjusted z are the
  // same; beyond that the percentile follows the unadjusted one.
  EXPECT_NEAR(r.rec.pct[Indicator::Waz], ZToPercentile(r.rec.z[Indicator::Waz]), kTol);
  EXPECT_EQ(r.rec.position, 'l');

  // The curve block: P50 is the median, the others M(1+LSz)^(1/L).
  const Lms3 p = TsvRow("weight_for_age.tsv", 2, 400);
  // The LMS formula solved for the measurement. At z = 0 it gives M itself, which is why p50 can
  // be compared exactly.
  auto v = [&](double z) { return p.M * std::pow(1 + p.L * p.S * z, 1 / p.L); };
  EXPECT_EQ(r.curves[Indicator::Waz].p50, p.M);
  EXPECT_NEAR(r.curves[Indicator::Waz].p3, v(-1.88), kTol);
  EXPECT_NEAR(r.curves[Indicator::Waz].p15, v(-1.036), kTol);
  EXPECT_NEAR(r.curves[Indicator::Waz].p85, v(1.036), kTol);
  EXPECT_NEAR(r.curves[Indicator::Waz].p97, v(1.88), kTol);
  EXPECT_NEAR(r.curves[Indicator::Waz].sd_m3, v(-3), kTol);
  EXPECT_NEAR(r.curves[Indicator::Waz].sd_m2, v(-2), kTol);
  EXPECT_NEAR(r.curves[Indicator::Waz].sd_p2, v(2), kTol);
  EXPECT_NEAR(r.curves[Indicator::Waz].sd_p3, v(3), kTol);

  // Boy, same measures: the boys' sections.
  const Result b = Compute(Child('m', 400, 9.5, 75.0, 'l'));
  // Same measurements with the other sex, so a score read from the girls' section would differ.
  EXPECT_NEAR(b.rec.z[Indicator::Waz], OracleZ(TsvRow("weight_for_age.tsv", 1, 400), 9.5), kTol);
  EXPECT_NEAR(b.rec.z[Indicator::Whz], OracleZ(TsvRow("weight_for_length.tsv", 1, 75.0), 9.5),
              kTol);
}

TEST(GrowthStandard, MedianAndPublishedSdValues) {
  // Boys at birth: the median 3.3464 kg reaches the engine as 3346 g, a
  // hair below it; the SD curves round to the published 2.1, 2.5, 4.4, 5.0.
  const Result r = Compute(Child('m', 0, 3.3464, 49.9, 'l'));
  // 3.3464 * 1000 = 3346.4 is rounded to whole grams. The missing 0.4 g is what makes the z-score
  // below slightly negative instead of 0.
  EXPECT_EQ(r.rec.weight_g, 3346);
  EXPECT_LT(r.rec.z[Indicator::Waz], 0);
  EXPECT_GT(r.rec.z[Indicator::Waz], -0.002);
  EXPECT_NEAR(r.rec.pct[Indicator::Waz], 50, 0.1);
  EXPECT_NEAR(r.curves[Indicator::Waz].sd_m2, 2.5, 0.05);
  EXPECT_NEAR(r.curves[Indicator::Waz].sd_p2, 4.4, 0.05);
  EXPECT_NEAR(r.curves[Indicator::Waz].sd_m3, 2.1, 0.05);
  EXPECT_NEAR(r.curves[Indicator::Waz].sd_p3, 5.0, 0.05);
}

TEST(GrowthStandard, PositionConversionAtTheAgeBoundary) {
  // Lying at 731 days: 0.7 cm less, standing rows, weight-for-height.
  const Result lying = Compute(Child('m', 731, 12, 86.0, 'l'));
  // 86.0 lying less 0.7 is 85.3 standing, so the two records must end in the same scores.
  const Result standing = Compute(Child('m', 731, 12, 85.3, 'h'));
  // The position reported is the one the rows were chosen by, not the one entered, while the
  // height goes back to the value entered.
  EXPECT_EQ(lying.rec.position, 'h');
  EXPECT_EQ(lying.rec.height_x1000, 86000);  // restored
  EXPECT_EQ(lying.rec.weight_g, 12000);
  EXPECT_DOUBLE_EQ(lying.rec.z[Indicator::Haz], standing.rec.z[Indicator::Haz]);
  EXPECT_DOUBLE_EQ(lying.rec.z[Indicator::Whz], standing.rec.z[Indicator::Whz]);
  EXPECT_DOUBLE_EQ(lying.rec.bmi, standing.rec.bmi);
  EXPECT_NEAR(lying.rec.z[Indicator::Whz], OracleZ(TsvRow("weight_for_height.tsv", 1, 85.3), 12),
              kTol);

  // Standing at 730 days: 0.7 cm more, lying rows, weight-for-length.
  const Result h730 = Compute(Child('w', 730, 11, 84.0, 'h'));
  EXPECT_EQ(h730.rec.position, 'l');
  EXPECT_EQ(h730.rec.height_x1000, 84000);
  // The row is that of 84.0 + 0.7 = 84.7 cm; a lookup at the entered 84.0 would give another
  // score.
  EXPECT_NEAR(h730.rec.z[Indicator::Whz], OracleZ(TsvRow("weight_for_length.tsv", 2, 84.7), 11),
              kTol);
  EXPECT_NEAR(h730.rec.z[Indicator::Haz],
              OracleZ(TsvRow("length_height_for_age.tsv", 2, 730), 84.7), kTol);

  // Position not stated: by the rounded age.
  struct Case {
    // Day 730 is the last one lying and 731 the first standing, after rounding: 730.5 goes to 730
    // and 'l', 730.51 to 731 and 'h'.
    double age;
    char expected;
  } cases[] = {{730.5, 'l'}, {730.49, 'l'}, {731.5, 'h'}, {730.51, 'h'}, {0, 'l'}};
  for (const Case& c : cases) {
    // 84.0 cm is below the 87 cm limit that decides when the age is unknown, so an 'h' here can
    // only come from the age.
    EXPECT_EQ(Compute(Child('w', c.age, 11, 84.0, 0)).rec.position, c.expected) << c.age;
  }
  // 731.5 days reads the row of day 732.
  EXPECT_NEAR(Compute(Child('w', 731.5, 11, 84.0, 'h')).rec.z[Indicator::Waz],
              OracleZ(TsvRow("weight_for_age.tsv", 2, 732), 11), kTol);
}

TEST(GrowthStandard, AgeLimits) {
  const Result last = Compute(Child('m', 1856, 18, 110, 'h'));
  EXPECT_TRUE(Computed(last.rec.z[Indicator::Waz]));
  EXPECT_NEAR(last.rec.z[Indicator::Waz], OracleZ(TsvRow("weight_for_age.tsv", 1, 1856), 18), kTol);

  const Result past = Compute(Child('m', 1856.6, 18, 110, 'h'));  // rounds to 1857
  // Past the last day even weight-for-height and the BMI value are left out, although neither is
  // looked up by age. An unknown age, tested next, is treated differently.
  for (double z : {past.rec.z[Indicator::Waz], past.rec.z[Indicator::Haz],
                   past.rec.z[Indicator::Whz], past.rec.z[Indicator::Baz]})
    EXPECT_EQ(z, ZScoreNotComputed);
  for (double p : {past.rec.pct[Indicator::Waz], past.rec.pct[Indicator::Haz],
                   past.rec.pct[Indicator::Whz], past.rec.pct[Indicator::Baz]})
    EXPECT_EQ(p, 0);
  EXPECT_EQ(past.rec.bmi, 0);
  EXPECT_EQ(past.curves[Indicator::Waz].p50, 0);
}

TEST(GrowthStandard, UnknownAge) {
  // -1 stands for an unknown age. Scores that need an age row drop out, while weight-for-length
  // and the BMI value remain.
  const Result r = Compute(Child('m', -1, 10, 80, 'l'));
  EXPECT_EQ(r.rec.z[Indicator::Waz], ZScoreNotComputed);
  EXPECT_EQ(r.rec.z[Indicator::Haz], ZScoreNotComputed);
  EXPECT_EQ(r.rec.z[Indicator::Baz], ZScoreNotComputed);
  EXPECT_NEAR(r.rec.z[Indicator::Whz], OracleZ(TsvRow("weight_for_length.tsv", 1, 80), 10), kTol);
  EXPECT_NEAR(r.rec.bmi, 15.625, 1e-12);

  // No conversion with an unknown age; position from the length.
  EXPECT_EQ(Compute(Child('m', -1, 10, 86.9, 0)).rec.position, 'l');
  // 87.0 cm itself already counts as standing.
  EXPECT_EQ(Compute(Child('m', -1, 10, 87.0, 0)).rec.position, 'h');
  const Result h = Compute(Child('m', -1, 10, 87.0, 0));
  // Looked up at 87.0 as entered: the 0.7 cm change depends on the age, so it does not apply here.
  EXPECT_NEAR(h.rec.z[Indicator::Whz], OracleZ(TsvRow("weight_for_height.tsv", 1, 87.0), 10), kTol);
}

TEST(GrowthStandard, OedemaKeepsOnlyLengthForAgeAndBmiValue) {
  // Fluid held in the tissue adds weight, so the scores built on weight are withheld. The BMI
  // value is still given, but without score or percentile.
  const Result r = Compute(Child('w', 400, 9.5, 75.0, 'l', 'y'));
  EXPECT_EQ(r.rec.z[Indicator::Waz], ZScoreNotComputed);
  EXPECT_EQ(r.rec.z[Indicator::Whz], ZScoreNotComputed);
  EXPECT_EQ(r.rec.z[Indicator::Baz], ZScoreNotComputed);
  EXPECT_EQ(r.rec.pct[Indicator::Baz], 0);
  EXPECT_TRUE(Computed(r.rec.z[Indicator::Haz]));
  EXPECT_NEAR(r.rec.bmi, 9.5 / (0.75 * 0.75), kTol);
}

TEST(GrowthStandard, MissingWeightOrHeight) {
  const Result noWeight = Compute(Child('w', 400, 0, 75.0, 'l'));
  EXPECT_EQ(noWeight.rec.z[Indicator::Waz], ZScoreNotComputed);
  EXPECT_EQ(noWeight.rec.z[Indicator::Whz], ZScoreNotComputed);
  EXPECT_EQ(noWeight.rec.bmi, 0);
  // Only the indicators that need the missing measurement drop out; the others are still
  // calculated.
  EXPECT_TRUE(Computed(noWeight.rec.z[Indicator::Haz]));

  const Result noHeight = Compute(Child('m', 1000, 14, 0, 'l'));
  EXPECT_TRUE(Computed(noHeight.rec.z[Indicator::Waz]));
  EXPECT_EQ(noHeight.rec.z[Indicator::Haz], ZScoreNotComputed);
  EXPECT_EQ(noHeight.rec.z[Indicator::Whz], ZScoreNotComputed);
  EXPECT_EQ(noHeight.rec.height_x1000, 0);  // restored, though 700 was taken off
  // The position step is carried out even without a height: at 1000 days the child counts as
  // standing.
  EXPECT_EQ(noHeight.rec.position, 'h');
}

TEST(GrowthStandard, LengthAndHeightRangesOfWeightForLengthHeight) {
  struct Case {
    double cm;
    char position;
    // Lying goes with day 100 and standing with day 800, on either side of the change at 731. With
    // a conversion, 45.0 would be looked up 0.7 cm away and the limits would seem shifted.
    double age;  // chosen so no conversion happens
    bool computed;
  } cases[] = {
      {44.9, 'l', 100, false},  {45.0, 'l', 100, true},   {110.0, 'l', 100, true},
      {110.1, 'l', 100, false}, {64.9, 'h', 800, false},  {65.0, 'h', 800, true},
      {120.0, 'h', 800, true},  {120.1, 'h', 800, false},
  };
  for (const Case& c : cases) {
    for (char sex : {'m', 'w'}) {
      // The same 8 kg throughout, since only whether a score exists matters here, not how
      // plausible it is.
      const Result r = Compute(Child(sex, c.age, 8, c.cm, c.position));
      EXPECT_EQ(Computed(r.rec.z[Indicator::Whz]), c.computed) << c.cm << ' ' << sex;
    }
  }
  // At the top of a section the successor row (the other sex's first row)
  // has weight 0: the result is that of the last row alone.
  const Result top = Compute(Child('m', 100, 20, 110.0, 'l'));
  EXPECT_NEAR(top.rec.z[Indicator::Whz], OracleZ(TsvRow("weight_for_length.tsv", 1, 110.0), 20),
              kTol);
  const Result topH = Compute(Child('w', 800, 22, 120.0, 'h'));
  EXPECT_NEAR(topH.rec.z[Indicator::Whz], OracleZ(TsvRow("weight_for_height.tsv", 2, 120.0), 22),
              kTol);
}

TEST(GrowthStandard, InterpolationBetweenTenthsOfACentimetre) {
  struct Case {
    double cm;
    // The distance from the 72.3 row in tenths of a centimetre: 72.35 lies 0.05 above it, which is
    // 0.5 of the step to 72.4.
    double weight;  // of the 72.4 row
  } cases[] = {{72.35, 0.5}, {72.399, 0.99}, {72.3, 0.0}};
  const Lms3 a = TsvRow("weight_for_length.tsv", 1, 72.3);
  const Lms3 b = TsvRow("weight_for_length.tsv", 1, 72.4);
  for (const Case& c : cases) {
    // L, M and S are interpolated one by one and the score is taken from the mixed row. Averaging
    // the scores of the two rows would give a slightly different number.
    const Lms3 p{a.L + c.weight * (b.L - a.L), a.M + c.weight * (b.M - a.M),
                 a.S + c.weight * (b.S - a.S)};
    const Result r = Compute(Child('m', 200, 9, c.cm, 'l'));
    EXPECT_NEAR(r.rec.z[Indicator::Whz], OracleZ(p, 9), kTol) << c.cm;
    // The curves must come from the same mixed row, or the chart would not fit the score.
    EXPECT_NEAR(r.curves[Indicator::Whz].p50, p.M, kTol) << c.cm;
  }
}

TEST(GrowthStandard, AdjustmentBeyondThreeSd) {
  const Lms3 p = TsvRow("weight_for_age.tsv", 1, 365);
  auto v = [&](double z) { return p.M * std::pow(1 + p.L * p.S * z, 1 / p.L); };
  for (double y : {5.0, 4.2, 15.5, 17.0}) {
    const Result r = Compute(Child('m', 365, y, 75, 'l'));
    const double raw = OracleRawZ(p, y);
    // Makes sure the chosen weights really lie beyond 3 SD; otherwise the formula below would not
    // be the rule that applies.
    ASSERT_GT(std::fabs(raw), 3) << y;
    // Outside 3 SD the distance is measured in steps as wide as the gap between the 2 and 3 SD
    // curves on that side, so the z grows in a straight line with the weight.
    const double expected =
        raw < -3 ? -3 - (v(-3) - y) / (v(-2) - v(-3)) : 3 + (y - v(3)) / (v(3) - v(2));
    EXPECT_NEAR(r.rec.z[Indicator::Waz], expected, kTol) << y;
    EXPECT_NEAR(r.rec.pct[Indicator::Waz], ZToPercentile(raw), kTol) << y;  // of the raw z
  }
}

TEST(GrowthStandard, SexCodes) {
  const Result f = Compute(Child('f', 400, 9.5, 75, 'l'));
  // 'f' is accepted but written back as 'w', so code that reads the record later meets one code
  // for girls.
  EXPECT_EQ(f.rec.sex, 'w');
  EXPECT_DOUBLE_EQ(f.rec.z[Indicator::Waz],
                   Compute(Child('w', 400, 9.5, 75, 'l')).rec.z[Indicator::Waz]);
  const Result x = Compute(Child('x', 400, 9.5, 75, 'l'));
  EXPECT_EQ(x.rec.z[Indicator::Waz], ZScoreNotComputed);
  EXPECT_EQ(x.rec.z[Indicator::Haz], ZScoreNotComputed);
  // An unknown sex ends the calculation early, so even the BMI value, which needs no table, is
  // missing.
  EXPECT_EQ(x.rec.bmi, 0);
  EXPECT_EQ(x.rec.position, 'l');  // ended before the position step
}

TEST(GrowthStandard, ZeroTableGivesSentinelsButBmiValue) {
  // Static storage starts out zeroed, so the rows read as 0, as they would with no reference
  // loaded.
  static ReferenceTableData zero;
  const Result r = Compute(Child('w', 400, 9.5, 75.0, 'l'), zero);
  for (double z : {r.rec.z[Indicator::Waz], r.rec.z[Indicator::Haz], r.rec.z[Indicator::Whz],
                   r.rec.z[Indicator::Baz]})
    EXPECT_EQ(z, ZScoreNotComputed);
  for (double p : {r.rec.pct[Indicator::Waz], r.rec.pct[Indicator::Haz], r.rec.pct[Indicator::Whz],
                   r.rec.pct[Indicator::Baz]})
    EXPECT_EQ(p, 0);
  EXPECT_EQ(r.curves[Indicator::Waz].p3, 0);
  EXPECT_EQ(r.curves[Indicator::Waz].p50, 0);
  EXPECT_NEAR(r.rec.bmi, 9.5 / (0.75 * 0.75), kTol);  // the BMI value needs no table

  // And the NCHS reference does not need the table at all.
  Result n{Child('w', 400, 9.5, 75.0, 'l'), {}};
  // Called directly because Compute always selects the growth standard.
  CalculateIndicators(n.rec, n.curves, kReferenceNchs, zero);
  EXPECT_TRUE(Computed(n.rec.z[Indicator::Waz]));
}

TEST(GrowthStandard, FaultInACurveKeepsTheCurvesBefore) {
  // L = 2, S = 0.2: 1 + L*S*z0 turns negative at z0 = -3, so -3 SD is an
  // invalid operation after P3..P97 were stored.
  static ReferenceTableData table;
  // The row of day 100 for girls, the one the record below is looked up in. The other rows stay
  // zero.
  table[refsec::WA_GIRLS + 100] = {2.0, 6.0, 0.2};
  ReferenceCurvesData curves;
  // The block is cleared before the curves are calculated, so a curve the calculation never gets
  // to reads 0 and not a value from an earlier child.
  curves[Indicator::Waz].sd_m2 = 42;  // must be reset, not left over
  CalcRecordData rec = Child('w', 100, 6.5, 60, 'l');
  CalculateIndicators(rec, curves, kReferenceGrowthStandard, table);
  // The weight alone would score: ((6.5 / 6)^2 - 1) / 0.4 = 0.43. The fault in the curves still
  // takes the whole indicator with it.
  EXPECT_EQ(rec.z[Indicator::Waz], ZScoreNotComputed);
  EXPECT_EQ(rec.pct[Indicator::Waz], 0);
  // With L = 2 the power 1/L is a square root: 6 * sqrt(1 - 0.752) is about 2.99.
  EXPECT_NEAR(curves[Indicator::Waz].p3, 6.0 * std::sqrt(1 - 0.4 * 1.88), kTol);
  EXPECT_NEAR(curves[Indicator::Waz].p97, 6.0 * std::sqrt(1 + 0.4 * 1.88), kTol);
  EXPECT_EQ(curves[Indicator::Waz].p50, 6.0);
  EXPECT_EQ(curves[Indicator::Waz].sd_m3, 0);
  // At -2 the root would exist, sqrt(1 - 0.8), but the calculation has stopped at -3 before it. A
  // curve of 0 can therefore mean "not reached".
  EXPECT_EQ(curves[Indicator::Waz].sd_m2, 0);
  // The other indicators (all-zero rows) fail on their own.
  EXPECT_EQ(rec.z[Indicator::Haz], ZScoreNotComputed);
}

TEST(GrowthStandard, FifteenAndEightyFiveAreNotReset) {
  ReferenceCurvesData curves;
  CalcRecordData rec = Child('w', 400, 9.5, 75.0, 'l');
  CalculateIndicators(rec, curves, kReferenceGrowthStandard, RealTable());
  const double p15 = curves[Indicator::Waz].p15;
  // Guards the comparison below, which two zeros would also pass.
  ASSERT_GT(p15, 0);
  rec = Child('w', 400, 0, 75.0, 'l');  // no weight: weight-for-age not computed
  // The same curves object is passed again on purpose, as a program that goes from child to child
  // would do.
  CalculateIndicators(rec, curves, kReferenceGrowthStandard, RealTable());
  EXPECT_EQ(curves[Indicator::Waz].p15, p15);
  // p50 is cleared while p15 keeps the value of the run before, so p50, not p15, tells whether the
  // block belongs to the current record.
  EXPECT_EQ(curves[Indicator::Waz].p50, 0);
}

TEST(GrowthStandard, GlobalApiMatchesTheReentrantForm) {
  // The form without arguments takes its inputs from these three globals and leaves its results in
  // CalcRecord and ReferenceCurves, so they have to be set before the call.
  ReferenceTable = RealTable();
  CalcRecord = Child('m', 900, 12.3, 88.8, 'h');
  ReferenceSelector = kReferenceGrowthStandard;
  CalculateIndicators();
  const Result r = Compute(Child('m', 900, 12.3, 88.8, 'h'));
  // Exact equality, because both forms are given the same inputs and table and should do the same
  // arithmetic.
  EXPECT_EQ(CalcRecord.z[Indicator::Waz], r.rec.z[Indicator::Waz]);
  EXPECT_EQ(CalcRecord.z[Indicator::Baz], r.rec.z[Indicator::Baz]);
  EXPECT_EQ(ReferenceCurves[Indicator::Haz].sd_p3, r.curves[Indicator::Haz].sd_p3);
  ReferenceSelector = kReferenceNchs;
  CalculateIndicators();
  // BMI-for-age had a score after the first run, so this also shows that a new run overwrites old
  // results.
  EXPECT_EQ(CalcRecord.z[Indicator::Baz], ZScoreNotComputed);
  // Empties the global table again so that tests run later in the same process do not find
  // reference data they never loaded.
  ReferenceTable = ReferenceTableData{};
}

}  // namespace
