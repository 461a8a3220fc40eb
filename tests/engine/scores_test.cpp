// CalculateScores must leave a record exactly as CalculateIndicators does:
// the same bits in every z-score, percentile and BMI, the same sex and
// position rewrites, the caller's weight and height restored.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "engine/indicators.h"
#include "engine_test_support.h"

namespace {

std::string Describe(const CalcRecordData& r, char selector) {
  std::ostringstream out;
  out << "ref " << selector << " sex " << static_cast<int>(r.sex) << " age " << r.age_days << " g "
      << r.weight_g << " h " << r.height_x1000 << " pos " << static_cast<int>(r.position)
      << " oedema " << r.oedema;
  return out.str();
}

// Bit for bit, so that -0.0 against 0.0 or two NaNs would show too.
::testing::AssertionResult SameRecord(const CalcRecordData& full, const CalcRecordData& scores) {
  const struct {
    const char* name;
    double a, b;
  } doubles[] = {
      {"z_wa", full.z[Indicator::Waz], scores.z[Indicator::Waz]},
      {"z_ha", full.z[Indicator::Haz], scores.z[Indicator::Haz]},
      {"z_wh", full.z[Indicator::Whz], scores.z[Indicator::Whz]},
      {"z_bmi", full.z[Indicator::Baz], scores.z[Indicator::Baz]},
      {"pct_wa", full.pct[Indicator::Waz], scores.pct[Indicator::Waz]},
      {"pct_ha", full.pct[Indicator::Haz], scores.pct[Indicator::Haz]},
      {"pct_wh", full.pct[Indicator::Whz], scores.pct[Indicator::Whz]},
      {"pct_bmi", full.pct[Indicator::Baz], scores.pct[Indicator::Baz]},
      {"bmi", full.bmi, scores.bmi},
      {"age_days", full.age_days, scores.age_days},
  };
  for (const auto& d : doubles) {
    if (std::bit_cast<uint64_t>(d.a) != std::bit_cast<uint64_t>(d.b))
      return ::testing::AssertionFailure() << d.name << ": " << d.a << " vs " << d.b;
  }
  if (full.sex != scores.sex) return ::testing::AssertionFailure() << "sex";
  if (full.position != scores.position) return ::testing::AssertionFailure() << "position";
  if (full.oedema != scores.oedema) return ::testing::AssertionFailure() << "oedema";
  if (full.weight_g != scores.weight_g) return ::testing::AssertionFailure() << "weight_g";
  if (full.height_x1000 != scores.height_x1000)
    return ::testing::AssertionFailure() << "height_x1000";
  return ::testing::AssertionSuccess();
}

// Runs both paths on the same input; the outputs start from values neither
// path may keep.
CalcRecordData RunBoth(const CalcRecordData& input, char selector, const ReferenceTableData& table,
                       CalcRecordData& scores) {
  CalcRecordData full = input;
  full.z[Indicator::Waz] = full.z[Indicator::Haz] = full.z[Indicator::Whz] =
      full.z[Indicator::Baz] = -7;
  full.pct[Indicator::Waz] = full.pct[Indicator::Haz] = full.pct[Indicator::Whz] =
      full.pct[Indicator::Baz] = full.bmi = -7;
  scores = full;
  ReferenceCurvesData curves;
  CalculateIndicators(full, curves, selector, table);
  CalculateScores(scores, selector, table);
  return full;
}

struct Tally {
  int records = 0;
  int computed[4] = {};  // wa, ha, wh, bmi
  int beyond3 = 0;       // z-scores moved by the +-3 SD rule
};

void CompareGrid(const ReferenceTableData& table, char selector, Tally& tally) {
  const char sexes[] = {'m', 'w', 'f', 'x'};
  const double ages[] = {-1,    0,    0.5,  1.5,    45,   364.6, 730,  730.5, 731,
                         731.5, 1200, 1856, 1856.5, 1857, 4000,  6574, 6575};
  const int32_t weights[] = {0, 700, 2500, 6000, 9500, 13000, 21000, 45000};
  const int32_t heights[] = {0,     44900,  45000,  49999,  65000,  72350,  72399, 86900,
                             87000, 101000, 110000, 110100, 120000, 120100, 150000};
  const char positions[] = {'l', 'h', 0};
  const char oedemas[] = {'n', 'y'};
  for (const char sex : sexes)
    for (const double age : ages)
      for (const int32_t g : weights)
        for (const int32_t h : heights)
          for (const char position : positions)
            for (const char oedema : oedemas) {
              CalcRecordData in;
              in.sex = sex;
              in.age_days = age;
              in.weight_g = g;
              in.height_x1000 = h;
              in.position = position;
              in.oedema = oedema;
              CalcRecordData scores;
              const CalcRecordData full = RunBoth(in, selector, table, scores);
              ASSERT_TRUE(SameRecord(full, scores)) << Describe(in, selector);
              ++tally.records;
              const double zs[] = {full.z[Indicator::Waz], full.z[Indicator::Haz],
                                   full.z[Indicator::Whz], full.z[Indicator::Baz]};
              for (int i = 0; i < 4; ++i) {
                if (std::fabs(zs[i]) < 98) ++tally.computed[i];
                if (std::fabs(zs[i]) > 3 && std::fabs(zs[i]) < 98) ++tally.beyond3;
              }
            }
}

TEST(CalculateScores, SameResultsAsTheFullComputationOnTheGrowthStandard) {
  Tally tally;
  CompareGrid(RealTable(), kReferenceGrowthStandard, tally);
  // The grid reaches every indicator and the +-3 SD rule, not only sentinels.
  for (const int n : tally.computed) EXPECT_GT(n, 1000);
  EXPECT_GT(tally.beyond3, 1000);
}

TEST(CalculateScores, SameResultsAsTheFullComputationOnNchs) {
  Tally tally;
  CompareGrid(RealTable(), kReferenceNchs, tally);
  for (int i = 0; i < 3; ++i) EXPECT_GT(tally.computed[i], 1000) << i;
  EXPECT_EQ(tally.computed[3], 0);  // no BMI-for-age on this reference
}

// Tables no published standard has: a zero table (file missing), and rows
// whose parameters make the curve values fault (a negative power base, an
// overflow, L = 0, NaN) while the z-score alone would not. Both paths must
// still agree, including on which indicators are not computed.
TEST(CalculateScores, SameResultsWhereTheCurveValuesFault) {
  const ReferenceTableData zero{};
  Tally tally;
  CompareGrid(zero, kReferenceGrowthStandard, tally);
  EXPECT_EQ(tally.computed[0], 0);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ReferenceRecord odd[] = {
      {1.0, 10.0, 0.5},     // 1 - 3 L S < 0: -3 SD curve is a negative base
      {-0.3, 10.0, 0.4},    // |L S| small enough, S not: passes the z, faults nowhere
      {0.5, 10.0, 0.6},     // base 1 - 0.9 > 0 but |L S| > 0.25
      {1e-9, 10.0, 0.1},    // tiny L: 1/L huge
      {0.0, 10.0, 0.1},     // L = 0: z divides by zero
      {2.0, 1e300, 0.1},    // M huge: curve values overflow
      {-1.0, 10.0, 0.34},   // 1 + 3 L S barely positive
      {nan, 10.0, 0.1},     // NaN
      {0.3, -10.0, 0.1},    // negative median
      {0.3487, 3.3464, 0},  // S = 0
  };
  ReferenceTableData table;
  for (int n = 1; n <= kReferenceRecordCount; ++n) table[n] = odd[n % std::size(odd)];
  Tally oddTally;
  CompareGrid(table, kReferenceGrowthStandard, oddTally);
  EXPECT_GT(oddTally.computed[0], 0);

  // The four further indicators through the same odd rows.
  AdditionalReferenceTableData more;
  for (int n = 1; n <= kAdditionalRecordCount; ++n) more[n] = odd[n % std::size(odd)];
  int computed = 0;
  for (const double age : {0.0, 91.0, 400.0, 1000.0, 1856.0})
    for (const int32_t value : {1, 5000, 12000, 40000, 90000}) {
      CalcRecordData in = Child('m', age, 9.5, 75, 'l');
      in.measured.values.fill(value);
      CalcRecordData full = in, scores = in;
      ReferenceCurvesData curves;
      CalculateIndicators(full, curves, kReferenceGrowthStandard, RealTable(), more);
      CalculateScores(scores, kReferenceGrowthStandard, RealTable(), more);
      for (const auto& [a, b] : {std::pair{full.z[Indicator::Hcz], scores.z[Indicator::Hcz]},
                                 {full.z[Indicator::Muacz], scores.z[Indicator::Muacz]},
                                 {full.z[Indicator::Tsfz], scores.z[Indicator::Tsfz]},
                                 {full.z[Indicator::Ssfz], scores.z[Indicator::Ssfz]},
                                 {full.pct[Indicator::Hcz], scores.pct[Indicator::Hcz]},
                                 {full.pct[Indicator::Ssfz], scores.pct[Indicator::Ssfz]}}) {
        EXPECT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b)) << age << " " << value;
      }
      if (std::fabs(full.z[Indicator::Muacz]) < 98) ++computed;
    }
  EXPECT_GT(computed, 0);
}

// Head circumference, arm circumference and skinfolds: both paths agree
// over ages around the tables' ends and measurements from far below to far
// above, with every other input varied too.
TEST(CalculateScores, SameResultsForTheFurtherIndicators) {
  int computed[4] = {};
  int beyond3 = 0;
  for (const char sex : {'m', 'w', 'f', 'x'})
    for (const double age :
         {-1.0, 0.0, 0.5, 45.0, 90.0, 90.5, 91.0, 91.5, 730.0, 1856.0, 1856.5, 1857.0})
      for (const char oedema : {'n', 'y'})
        for (const char selector : {kReferenceGrowthStandard, kReferenceNchs})
          for (const int32_t value : {0, 2000, 6000, 10000, 14000, 20000, 35000, 50000, 60000}) {
            CalcRecordData in = Child(sex, age, 9.5, 75, 'l', oedema);
            in.measured[BodyMeasurement::Hc] = value + 25000;
            in.measured[BodyMeasurement::Muac] = value;
            in.measured[BodyMeasurement::Tsf] = value;
            in.measured[BodyMeasurement::Ssf] = value / 2;
            CalcRecordData full = in, scores = in;
            ReferenceCurvesData curves;
            CalculateIndicators(full, curves, selector, RealTable(), RealAdditionalTable());
            CalculateScores(scores, selector, RealTable(), RealAdditionalTable());
            ASSERT_TRUE(SameRecord(full, scores)) << Describe(in, selector);
            const double pairs[][2] = {{full.z[Indicator::Hcz], scores.z[Indicator::Hcz]},
                                       {full.z[Indicator::Muacz], scores.z[Indicator::Muacz]},
                                       {full.z[Indicator::Tsfz], scores.z[Indicator::Tsfz]},
                                       {full.z[Indicator::Ssfz], scores.z[Indicator::Ssfz]},
                                       {full.pct[Indicator::Hcz], scores.pct[Indicator::Hcz]},
                                       {full.pct[Indicator::Muacz], scores.pct[Indicator::Muacz]},
                                       {full.pct[Indicator::Tsfz], scores.pct[Indicator::Tsfz]},
                                       {full.pct[Indicator::Ssfz], scores.pct[Indicator::Ssfz]}};
            for (const auto& p : pairs)
              ASSERT_EQ(std::bit_cast<uint64_t>(p[0]), std::bit_cast<uint64_t>(p[1]))
                  << Describe(in, selector) << " value " << value;
            const double zs[] = {full.z[Indicator::Hcz], full.z[Indicator::Muacz],
                                 full.z[Indicator::Tsfz], full.z[Indicator::Ssfz]};
            for (int i = 0; i < 4; ++i) {
              if (std::fabs(zs[i]) < 98) ++computed[i];
              if (std::fabs(zs[i]) > 3 && std::fabs(zs[i]) < 98) ++beyond3;
            }
          }
  for (const int n : computed) EXPECT_GT(n, 50);
  EXPECT_GT(beyond3, 50);
}

}  // namespace
