/*
 * Scores single children against the NCHS reference and checks which z-scores are computed and
 * which stay at the sentinel. Each test builds a record with Child and passes it to a small
 * wrapper, which returns the scored record together with the curves it filled. Many cases sit in
 * pairs on either side of an age or size limit, so that a shift of one step shows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/indicators.h"
#include "engine/nchs_tables.h"
#include "engine_test_support.h"

namespace {

constexpr double kMonth = 30.4375000001;

struct Result {
  CalcRecordData rec;
  ReferenceCurvesData curves;
};

Result Nchs(CalcRecordData rec) {
  Result r{rec, {}};
  static ReferenceTableData zero;  // the NCHS path never reads the table
  CalculateIndicators(r.rec, r.curves, kReferenceNchs, zero);
  return r;
}

// NaN counts as not computed too, since any comparison with it by < is false.
bool Computed(double z) { return std::fabs(z) < 98; }

TEST(Nchs, NewbornBoyWeightForAge) {
  const Result a = Nchs(Child('m', 0, 3.0, 50, 'l'));
  EXPECT_DOUBLE_EQ(a.curves[Indicator::Waz].p3, 2.4974);
  EXPECT_DOUBLE_EQ(a.curves[Indicator::Waz].p50, 3.26804);
  EXPECT_DOUBLE_EQ(a.curves[Indicator::Waz].p97, 4.20915);
  EXPECT_NEAR(a.rec.z[Indicator::Waz], -0.6542, 5e-5);
  // The formula puts P3 at exactly -1.8807936, the normal deviate of the 3rd percentile. Below the
  // median the spread is P50 - P3: -0.26804 x 1.8807936 / 0.77064 = -0.6542.
  EXPECT_NEAR(a.rec.z[Indicator::Waz], (3.0 - 3.26804) * 1.8807936 / (3.26804 - 2.4974), 1e-12);
  // Above the median the spread is P97 - P50: 0.73196 x 1.8807936 / 0.94111 = 1.4628.
  EXPECT_NEAR(Nchs(Child('m', 0, 4.0, 50, 'l')).rec.z[Indicator::Waz], 1.4628, 5e-5);

  // BMI is not part of this reference; other curve values stay reset.
  EXPECT_EQ(a.rec.bmi, 0);
  EXPECT_EQ(a.rec.z[Indicator::Baz], ZScoreNotComputed);
  EXPECT_EQ(a.rec.pct[Indicator::Baz], 0);
  EXPECT_EQ(a.curves[Indicator::Waz].sd_m2, 0);
}

// At 30.4375 days a month, 6574 days is 215.98 months and 6575 is 216.02; the tables stop just
// short of 216.
TEST(Nchs, AgeLimit) {
  const Result last = Nchs(Child('w', 6574, 50, 160, 'h'));
  EXPECT_TRUE(Computed(last.rec.z[Indicator::Waz]));
  EXPECT_TRUE(Computed(last.rec.z[Indicator::Haz]));
  const Result past = Nchs(Child('w', 6575, 50, 160, 'h'));
  EXPECT_EQ(past.rec.z[Indicator::Waz], ZScoreNotComputed);
  EXPECT_EQ(past.rec.z[Indicator::Haz], ZScoreNotComputed);
  EXPECT_EQ(past.curves[Indicator::Waz].p50, 0);
}

// A known age decides: 730 days takes the length table, 731 the height table. With age -1 the
// measurement decides, changing over between 84.9 and 85.0 cm. Position is 'l' throughout, so it
// cannot be what switches.
TEST(Nchs, LengthOrHeightTable) {
  struct Case {
    double age;
    double cm;
    bool lengthTable;
  } cases[] = {{730, 80, true}, {731, 80, false}, {-1, 84.9, true}, {-1, 85.0, false}};
  for (const Case& c : cases) {
    const Result r = Nchs(Child('m', c.age, 10, c.cm, 'l'));
    const NchsCurveValues want =
        EvaluateNchs(c.lengthTable ? nchs::kWeightForLengthBoys : nchs::kWeightForHeightBoys, c.cm);
    EXPECT_DOUBLE_EQ(r.curves[Indicator::Whz].p50, want.p50) << c.age << ' ' << c.cm;
    EXPECT_TRUE(Computed(r.rec.z[Indicator::Whz]));
  }
  // The two tables really differ at 80 cm, so the cases above tell them apart.
  EXPECT_NE(EvaluateNchs(nchs::kWeightForLengthBoys, 80).p50,
            EvaluateNchs(nchs::kWeightForHeightBoys, 80).p50);
}

// Both heights lie inside their tables, which end at 145 cm for boys and 137 cm for girls, so age
// alone stops the score.
TEST(Nchs, WeightForHeightAgeLimits) {
  struct Case {
    char sex;
    double months;
    double cm;
    bool computed;
  } cases[] = {{'m', 137.9, 140, true},
               {'m', 138.0, 140, false},
               {'w', 120.0, 130, true},
               {'w', 120.1, 130, false}};
  for (const Case& c : cases) {
    const Result r = Nchs(Child(c.sex, c.months * kMonth, 30, c.cm, 'h'));
    EXPECT_EQ(Computed(r.rec.z[Indicator::Whz]), c.computed) << c.sex << ' ' << c.months;
    if (!c.computed) {
      EXPECT_EQ(r.curves[Indicator::Whz].p97, 0);
    }
  }
}

// Age 300 days selects the length table and 1000 the height table. The end value itself still
// counts: a boy of 300 days is scored at 103.0 cm but not at 103.1.
TEST(Nchs, LengthAndHeightRanges) {
  struct Case {
    char sex;
    double age;
    double cm;
    bool computed;
  } cases[] = {{'m', 300, 103.0, true},   {'m', 300, 103.1, false},  {'w', 300, 101.0, true},
               {'w', 300, 101.1, false},  {'m', 300, 48.9, false},   {'m', 300, 49.0, true},
               {'m', 1000, 145.0, true},  {'m', 1000, 145.1, false}, {'w', 1000, 137.0, true},
               {'w', 1000, 137.1, false}, {'w', 1000, 54.9, false}};
  for (const Case& c : cases) {
    const Result r = Nchs(Child(c.sex, c.age, 12, c.cm, 'l'));
    EXPECT_EQ(Computed(r.rec.z[Indicator::Whz]), c.computed) << c.sex << ' ' << c.cm;
  }
}

TEST(Nchs, PositionHasNoEffectAndGirlsTablesForOtherCodes) {
  const Result lying = Nchs(Child('m', 800, 12, 88, 'l'));
  const Result standing = Nchs(Child('m', 800, 12, 88, 'h'));
  EXPECT_EQ(lying.rec.z[Indicator::Haz], standing.rec.z[Indicator::Haz]);
  EXPECT_EQ(lying.rec.z[Indicator::Whz], standing.rec.z[Indicator::Whz]);
  EXPECT_EQ(lying.rec.position, 'l');  // not touched on this path
  EXPECT_EQ(lying.rec.height_x1000, 88000);

  const Result girl = Nchs(Child('w', 800, 12, 88, 'l'));
  for (char code : {'f', 'x', '2'}) {
    const Result other = Nchs(Child(code, 800, 12, 88, 'l'));
    EXPECT_EQ(other.rec.z[Indicator::Waz], girl.rec.z[Indicator::Waz]) << code;
    EXPECT_EQ(other.rec.z[Indicator::Whz], girl.rec.z[Indicator::Whz]) << code;
    EXPECT_EQ(other.rec.sex, code);  // only the growth standard rewrites 'f'
  }
}

TEST(Nchs, OedemaAndMissingValues) {
  // Oedema drops both weight-based scores, while height-for-age, which uses no weight, remains.
  const Result oedema = Nchs(Child('w', 500, 9, 78, 'l', 'y'));
  EXPECT_EQ(oedema.rec.z[Indicator::Waz], ZScoreNotComputed);
  EXPECT_EQ(oedema.rec.z[Indicator::Whz], ZScoreNotComputed);
  EXPECT_EQ(oedema.curves[Indicator::Waz].p50, 0);
  EXPECT_TRUE(Computed(oedema.rec.z[Indicator::Haz]));

  // Curves are stored even without a measurement.
  const Result none = Nchs(Child('w', 500, 0, 0, 'l'));
  EXPECT_EQ(none.rec.z[Indicator::Waz], ZScoreNotComputed);
  EXPECT_EQ(none.rec.z[Indicator::Haz], ZScoreNotComputed);
  EXPECT_GT(none.curves[Indicator::Waz].p50, 0);
  EXPECT_GT(none.curves[Indicator::Haz].p97, 0);

  const Result unknownAge = Nchs(Child('w', -1, 9, 78, 'l'));
  EXPECT_EQ(unknownAge.rec.z[Indicator::Waz], ZScoreNotComputed);
  EXPECT_EQ(unknownAge.rec.z[Indicator::Haz], ZScoreNotComputed);
  // Weight-for-height needs no age; 78 cm is below 85, so the length table serves.
  EXPECT_TRUE(Computed(unknownAge.rec.z[Indicator::Whz]));
}

}  // namespace
