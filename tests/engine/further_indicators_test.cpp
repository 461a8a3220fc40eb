// Head circumference, arm circumference and the two skinfolds for age: the
// second reference file and the engine's four further indicators.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <string>
#include <type_traits>

#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "engine_test_support.h"

namespace {

constexpr const char* kHcTsv = "head_circumference_for_age.tsv";
constexpr const char* kMuacTsv = "arm_circumference_for_age.tsv";
constexpr const char* kTsfTsv = "triceps_skinfold_for_age.tsv";
constexpr const char* kSsfTsv = "subscapular_skinfold_for_age.tsv";

// A record takes 24 bytes, three doubles in the order L, M, S: 14310 x 24 = 343440. The head
// sections hold days 0 to 1856 (1857 rows per sex), the other three days 91 to 1856 (1766 rows per
// sex), and 2 x 1857 + 6 x 1766 = 14310.
TEST(AdditionalReferenceFile, HasTheExactSizeAndSectionLayout) {
  EXPECT_EQ(std::filesystem::file_size(MENSOR_ADDITIONAL_FILE), 343440u);
  // The first file is untouched by the second.
  EXPECT_EQ(std::filesystem::file_size(MENSOR_REFERENCE_FILE), 325104u);
  AdditionalReferenceTableData table;
  // Fatal on a mismatch, since the row checks below would mean nothing on a table that was loaded
  // only in part.
  ASSERT_EQ(LoadAdditionalTableFrom(MENSOR_ADDITIONAL_FILE, table), 14310);

  const struct {
    // Records count from 1. The cases take the first and last row of each section, so a section
    // that is one row too long or too short shows at its border. The last case lies inside one:
    // record 5481 is day 91, so 500 records on is day 591.
    int record;
    const char* tsv;
    int sex;
    int day;
  } cases[] = {
      {1, kHcTsv, 1, 0},         {1857, kHcTsv, 1, 1856},        {1858, kHcTsv, 2, 0},
      {3714, kHcTsv, 2, 1856},   {3715, kMuacTsv, 1, 91},        {5480, kMuacTsv, 1, 1856},
      {5481, kMuacTsv, 2, 91},   {7246, kMuacTsv, 2, 1856},      {7247, kTsfTsv, 1, 91},
      {9012, kTsfTsv, 1, 1856},  {9013, kTsfTsv, 2, 91},         {10778, kTsfTsv, 2, 1856},
      {10779, kSsfTsv, 1, 91},   {12544, kSsfTsv, 1, 1856},      {12545, kSsfTsv, 2, 91},
      {14310, kSsfTsv, 2, 1856}, {5481 + 500, kMuacTsv, 2, 591},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const Lms3 want = TsvRow(c.tsv, c.sex, c.day);
    // Compared exactly: the binary file must hold the same doubles that reading the published
    // decimals gives, with no loss from a narrower type.
    EXPECT_EQ(table[c.record].L, want.L);
    EXPECT_EQ(table[c.record].M, want.M);
    EXPECT_EQ(table[c.record].S, want.S);
  }
}

// Gives a test a temporary directory and the bytes of the built file, its checksum and the first
// reference file. Tests change copies in memory and write those out, so the built files are never
// touched.
class AdditionalCheckedLoad : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so a test can rely on the three
  // images being filled.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile built(MENSOR_ADDITIONAL_FILE);
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    image_ = built.readAll();
    QFile sum(MENSOR_ADDITIONAL_FILE ".sha256");
    ASSERT_TRUE(sum.open(QIODevice::ReadOnly));
    checksum_ = sum.readAll();
    QFile first(MENSOR_REFERENCE_FILE);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    first_ = first.readAll();
  }
  std::string path() const { return (dir_.path() + "/mensor_qor2005_more.dat").toStdString(); }
  // Replaces both files of the previous case. The old checksum has to go first: left in place, it
  // would be checked against the new image and hide what the loader does without one.
  void write(const QByteArray& image, const QByteArray& checksum) {
    Write(QString::fromStdString(path()), image);
    const QString sumPath = QString::fromStdString(path()) + ".sha256";
    QFile::remove(sumPath);
    // Null, not empty, means "no checksum file": the {} in the case tables is a null QByteArray,
    // while an empty but non-null one would create an empty file.
    if (!checksum.isNull()) Write(sumPath, checksum);
  }
  // Returns void because the ASSERT macros need that. A failure leaves only this function; the
  // caller goes on. The file is closed when f goes out of scope, so the loader finds the complete
  // bytes.
  static void Write(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // Changes one bit of one byte. Record n starts at 24 * (n - 1), with L at +0, M at +8 and S at
  // +16: offset 24 * 3714 + 8 is the M of record 3715.
  QByteArray flipped(int offset) const {
    QByteArray copy = image_;
    // Writing through the non-const operator[] detaches the copy from the shared data, so image_
    // stays intact for the next case.
    copy[offset] = static_cast<char>(copy[offset] ^ 1);
    return copy;
  }

  QTemporaryDir dir_;
  QByteArray image_;
  QByteArray checksum_;
  QByteArray first_;
};

TEST_F(AdditionalCheckedLoad, TheBuiltFileLoadsAndAWrongOneIsRefused) {
  write(image_, checksum_);
  AdditionalReferenceTableData table;
  ReferenceLoadResult r = LoadCheckedAdditionalTable(path(), table);
  EXPECT_EQ(r.status, ReferenceLoadResult::Status::Loaded) << r.problem;
  EXPECT_EQ(r.records, kAdditionalRecordCount);
  // Record 3715 is the first arm circumference row, boys at day 91, so this also shows that the
  // sections sit where the layout test puts them.
  EXPECT_EQ(table[3715].M, 13.4779);

  const struct {
    const char* what;
    QByteArray image;
    QByteArray checksum;
    // Text that must occur in the message. The blank at the end of "record 1 " keeps it from
    // matching "record 14310" or another number that starts with 1.
    const char* problem;
  } refused[] = {
      {"one M flipped, with checksum", flipped(24 * 4000 + 8), checksum_, ".sha256"},
      {"first arm circumference row, no checksum", flipped(24 * 3714 + 8), {}, "record 3715"},
      {"last record's S, no checksum", flipped(24 * 14309 + 16), {}, "record 14310"},
      // The first file where the second belongs.
      {"the other reference file", first_, {}, "record 1 "},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    write(c.image, c.checksum);
    // Puts a value into the table beforehand. Without it, a refused load that left the table alone
    // could pass the zero check below, as the case before has already cleared it.
    table[2].M = 5;
    r = LoadCheckedAdditionalTable(path(), table);
    EXPECT_EQ(r.status, ReferenceLoadResult::Status::Refused);
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
    // A refused load must leave zeros, not the rows read before the fault was found. Zero rows
    // yield no scores, so a caller that goes on with the table gets "not computed" instead of
    // wrong numbers.
    for (const int n : {1, 2, 3715, 14310}) EXPECT_EQ(table[n].M, 0.0) << n;
  }

  // The last case wrote no checksum, so now neither file exists. Absence must be told apart from a
  // file that is there but wrong.
  QFile::remove(QString::fromStdString(path()));
  r = LoadCheckedAdditionalTable(path(), table);
  EXPECT_EQ(r.status, ReferenceLoadResult::Status::Missing);
}

// Which of the four a case measures.
enum class Further { kHc, kMuac, kTsf, kSsf };

// Builds a record with one measurement and no weight or height. The value is given in the unit of
// the reference rows and stored as whole thousandths, 14.2 as 14200.
CalcRecordData Measured(char sex, double age_days, Further what, double value) {
  CalcRecordData r;
  r.sex = sex;
  r.age_days = age_days;
  r.position = 'l';
  // Rounded, not cut off: a product that comes out a hair below a whole number would otherwise
  // lose one unit.
  const int32_t x1000 = static_cast<int32_t>(RoundHalfEven(value * 1000));
  switch (what) {
    case Further::kHc:
      r.measured[BodyMeasurement::Hc] = x1000;
      break;
    case Further::kMuac:
      r.measured[BodyMeasurement::Muac] = x1000;
      break;
    case Further::kTsf:
      r.measured[BodyMeasurement::Tsf] = x1000;
      break;
    case Further::kSsf:
      r.measured[BodyMeasurement::Ssf] = x1000;
      break;
  }
  return r;
}

// Reads the score that belongs to the measurement set by Measured, so one table of cases can serve
// the four indicators.
double Z(const CalcRecordData& r, Further what) {
  switch (what) {
    case Further::kHc:
      return r.z[Indicator::Hcz];
    case Further::kMuac:
      return r.z[Indicator::Muacz];
    case Further::kTsf:
      return r.z[Indicator::Tsfz];
    case Further::kSsf:
      return r.z[Indicator::Ssfz];
  }
  // Not reached for the four enumerators; it gives the function a value on the path after the
  // switch, which compilers otherwise warn about.
  return 0;
}

double Pct(const CalcRecordData& r, Further what) {
  switch (what) {
    case Further::kHc:
      return r.pct[Indicator::Hcz];
    case Further::kMuac:
      return r.pct[Indicator::Muacz];
    case Further::kTsf:
      return r.pct[Indicator::Tsfz];
    case Further::kSsf:
      return r.pct[Indicator::Ssfz];
  }
  return 0;
}

// Expected values worked out from the published rows with the LMS formula,
// the +-3 SD rule and the percentile approximation, outside the program.
struct KnownCase {
  const char* what;
  char sex;
  double age_days;
  Further indicator;
  double value;
  double z;    // 99: not computed
  double pct;  // of the unadjusted z
};

// Beyond 3 SD the two expected numbers come from different z-scores. Arm, girl, day 1856, 11.0:
// the formula gives about -4.753, and the percentile 0.0001016 belongs to that. The adjusted score
// is -3 - (12.8406 - 11) / (14.0517 - 12.8406) = -4.5198. With L = 1 the SD curves are evenly
// spaced, so the adjustment changes nothing and the head cases have one z for both.
const KnownCase kKnownCases[] = {
    {"head, boy, day 0", 'm', 0, Further::kHc, 36.0, 1.2109313378, 88.7049434488},
    {"head, girl, day 0", 'w', 0, Further::kHc, 33.0, -0.7418950361, 22.9080720302},
    {"head, boy, day 1856, beyond +3 (L = 1)", 'm', 1856, Further::kHc, 56.0, 3.4905233600,
     99.9757386520},
    {"head, girl, day 1856, below -3 (L = 1)", 'f', 1856, Further::kHc, 44.0, -4.1919625498,
     0.0013989413},
    {"arm, boy, day 91", 'm', 91, Further::kMuac, 14.2, 0.7055123027, 75.9747325590},
    {"arm, girl, day 91", 'w', 91, Further::kMuac, 12.5, -0.4992773961, 30.8803383892},
    {"arm, boy, day 1856", 'm', 1856, Further::kMuac, 21.0, 2.6234432048, 99.5638754088},
    {"arm, girl, day 1856, below -3", 'w', 1856, Further::kMuac, 11.0, -4.5198085606, 0.0001016446},
    {"triceps, boy, day 91, beyond +3", 'm', 91, Further::kTsf, 20.0, 4.6006330238, 99.9992103682},
    {"triceps, girl, day 91", 'w', 91, Further::kTsf, 7.5, -1.4625637011, 7.1787014532},
    {"triceps, boy, day 1856", 'm', 1856, Further::kTsf, 6.0, -0.9313281875, 17.5837987431},
    {"triceps, girl, day 1856, below -3", 'w', 1856, Further::kTsf, 4.0, -3.2989003512,
     0.0390010756},
    {"subscapular, boy, day 91", 'm', 91, Further::kSsf, 6.0, -1.5160113460, 6.4753416644},
    {"subscapular, girl, day 91, beyond +3", 'w', 91, Further::kSsf, 15.0, 3.3904670502,
     99.9566424947},
    {"subscapular, boy, day 1856", 'm', 1856, Further::kSsf, 5.0, -0.3654528929, 35.7393280490},
    {"subscapular, girl, day 1856, below -3", 'w', 1856, Further::kSsf, 3.0, -3.9284566906,
     0.0010362183},
    // The age is rounded as for the other indicators, halves to even.
    {"arm, boy, 90.6 days reads day 91", 'm', 90.6, Further::kMuac, 14.2, 0.7055123027,
     75.9747325590},
    {"head, boy, 1856.5 days reads day 1856", 'm', 1856.5, Further::kHc, 56.0, 3.4905233600,
     99.9757386520},
    // Just outside the tables, age unknown, nothing measured.
    {"arm, boy, day 90", 'm', 90, Further::kMuac, 14.2, 99, 0},
    {"triceps, girl, 90.5 days rounds to 90", 'w', 90.5, Further::kTsf, 7.5, 99, 0},
    {"subscapular, boy, day 1857", 'm', 1857, Further::kSsf, 5.0, 99, 0},
    {"head, girl, day 1857", 'w', 1857, Further::kHc, 44.0, 99, 0},
    {"head, age unknown", 'm', -1, Further::kHc, 36.0, 99, 0},
    {"head, sex unknown", 'x', 0, Further::kHc, 36.0, 99, 0},
    {"arm not measured", 'm', 91, Further::kMuac, 0, 99, 0},
    {"arm negative", 'm', 91, Further::kMuac, -14.2, 99, 0},
};

TEST(FurtherIndicators, KnownCasesThroughTheFullAndTheScoresPath) {
  for (const KnownCase& c : kKnownCases) {
    SCOPED_TRACE(c.what);
    // The record is copied before either calculation runs, since both write their results into the
    // record they are given.
    CalcRecordData full = Measured(c.sex, c.age_days, c.indicator, c.value);
    CalcRecordData fast = full;
    ReferenceCurvesData curves;
    CalculateIndicators(full, curves, kReferenceGrowthStandard, RealTable(), RealAdditionalTable());
    CalculateScores(fast, kReferenceGrowthStandard, RealTable(), RealAdditionalTable());
    for (const CalcRecordData* r : {&full, &fast}) {
      // 99 is the mark of the case table, compared exactly because it is typed in as a literal and
      // never calculated.
      if (c.z == 99) {
        EXPECT_EQ(Z(*r, c.indicator), ZScoreNotComputed);
        EXPECT_EQ(Pct(*r, c.indicator), 0.0);
      } else {
        // The expected values carry ten decimals, so the tolerances leave room for their rounding
        // and for small differences in pow, but not for a wrong row.
        EXPECT_NEAR(Z(*r, c.indicator), c.z, 1e-9);
        EXPECT_NEAR(Pct(*r, c.indicator), c.pct, 1e-8);
      }
    }
    // The fast path gives the full one's results bit for bit.
    EXPECT_EQ(fast.z[Indicator::Hcz], full.z[Indicator::Hcz]);
    // Exact on purpose, unlike the checks against the table: a tolerance would let the two paths
    // drift apart in their last digits.
    EXPECT_EQ(fast.z[Indicator::Muacz], full.z[Indicator::Muacz]);
    EXPECT_EQ(fast.z[Indicator::Tsfz], full.z[Indicator::Tsfz]);
    EXPECT_EQ(fast.z[Indicator::Ssfz], full.z[Indicator::Ssfz]);
    EXPECT_EQ(fast.pct[Indicator::Tsfz], full.pct[Indicator::Tsfz]);
  }
}

// All eight at once, with oedema (which the four ignore): each of the four
// as on its own, the first four as without them.
TEST(FurtherIndicators, AllEightAtOnceAndOedemaDoesNotMatter) {
  CalcRecordData r = Child('m', 1856, 18.5, 110.5, 'h', 'y');
  // The same values at the same age as the boys' day 1856 entries in kKnownCases, so the z-scores
  // expected below are those of that table.
  r.measured[BodyMeasurement::Hc] = 56000;
  r.measured[BodyMeasurement::Muac] = 21000;
  r.measured[BodyMeasurement::Tsf] = 6000;
  r.measured[BodyMeasurement::Ssf] = 5000;
  // Taken before the calculation, so the second run starts from the same inputs and not from
  // results already filled in.
  CalcRecordData without = r;
  ReferenceCurvesData curves;
  CalculateIndicators(r, curves, kReferenceGrowthStandard, RealTable(), RealAdditionalTable());
  EXPECT_NEAR(r.z[Indicator::Hcz], 3.4905233600, 1e-9);
  EXPECT_NEAR(r.z[Indicator::Muacz], 2.6234432048, 1e-9);
  EXPECT_NEAR(r.z[Indicator::Tsfz], -0.9313281875, 1e-9);
  EXPECT_NEAR(r.z[Indicator::Ssfz], -0.3654528929, 1e-9);
  EXPECT_EQ(r.z[Indicator::Waz], ZScoreNotComputed);  // oedema

  ReferenceCurvesData c2;
  CalculateIndicators(without, c2, kReferenceGrowthStandard, RealTable());
  // Length-for-age is the one of the first four that oedema leaves standing, so it can show that
  // the second table has no influence on them.
  EXPECT_EQ(without.z[Indicator::Haz], r.z[Indicator::Haz]);
  EXPECT_EQ(without.bmi, r.bmi);
  EXPECT_EQ(without.position, r.position);
  // Without the second table the four stay not computed.
  for (const double z : {without.z[Indicator::Hcz], without.z[Indicator::Muacz],
                         without.z[Indicator::Tsfz], without.z[Indicator::Ssfz]})
    EXPECT_EQ(z, ZScoreNotComputed);
  // The measurement was given but could not be scored. It must still be there afterwards, not
  // cleared along with the score.
  EXPECT_EQ(without.measured[BodyMeasurement::Hc], 56000);  // inputs are left as they were
}

TEST(FurtherIndicators, NotUnderNchsNorWithAMissingSecondFile) {
  // A head and an arm value at an age inside both sections, so the missing scores below cannot be
  // blamed on the age limits.
  CalcRecordData r = Measured('m', 400, Further::kHc, 46.0);
  r.measured[BodyMeasurement::Muac] = 15000;
  ReferenceCurvesData curves;
  // Stands for a curve left over from an earlier calculation, which a chart would otherwise draw
  // for a reference that has no such indicator.
  curves[Indicator::Hcz].p50 = 7;
  CalculateIndicators(r, curves, kReferenceNchs, RealTable(), RealAdditionalTable());
  EXPECT_EQ(r.z[Indicator::Hcz], ZScoreNotComputed);
  EXPECT_EQ(r.z[Indicator::Muacz], ZScoreNotComputed);
  EXPECT_EQ(curves[Indicator::Hcz].p50, 0.0);  // reset with the other blocks

  // A table without data, in the same state that the refused loads above have to leave behind.
  const AdditionalReferenceTableData zero;
  // The two paths are separate entry points, so the all-zero rows are tried on both.
  for (const bool fast : {false, true}) {
    CalcRecordData z = Measured('m', 400, Further::kHc, 46.0);
    z.measured[BodyMeasurement::Muac] = 15000;
    if (fast)
      CalculateScores(z, kReferenceGrowthStandard, RealTable(), zero);
    else
      CalculateIndicators(z, curves, kReferenceGrowthStandard, RealTable(), zero);
    EXPECT_EQ(z.z[Indicator::Hcz], ZScoreNotComputed);
    EXPECT_EQ(z.pct[Indicator::Hcz], 0.0);
    EXPECT_EQ(z.z[Indicator::Muacz], ZScoreNotComputed);
  }
}

// The curve block of each: the median is M, the other values those of the
// LMS curve at their z (worked out from the rows outside the program).
TEST(FurtherIndicators, CurveBlocksForTheCharts) {
  CalcRecordData r = Measured('w', 1856, Further::kMuac, 11.0);
  // A second measurement on the same record, so that two blocks must be filled side by side
  // without mixing their rows.
  r.measured[BodyMeasurement::Hc] = 44000;
  ReferenceCurvesData curves;
  CalculateIndicators(r, curves, kReferenceGrowthStandard, RealTable(), RealAdditionalTable());
  // Arm circumference, girls, day 1856: L -0.1733, M 16.9004, S 0.09379.
  EXPECT_EQ(curves[Indicator::Muacz].p50, 16.9004);
  // value(z) = M (1 + L S z)^(1/L). For z = -3: 1 + 0.1733 * 0.09379 * 3 = 1.04876, to the power 1
  // / -0.1733 gives 0.75978, times 16.9004 is 12.8406.
  EXPECT_NEAR(curves[Indicator::Muacz].sd_m3, 12.8406014396, 1e-9);
  EXPECT_NEAR(curves[Indicator::Muacz].sd_m2, 14.0516759705, 1e-9);
  EXPECT_NEAR(curves[Indicator::Muacz].sd_p2, 20.4510435015, 1e-9);
  EXPECT_NEAR(curves[Indicator::Muacz].sd_p3, 22.5514368001, 1e-9);
  // The percentile curves use fixed z-scores: -1.88 for the 3rd and +1.036 for the 85th.
  EXPECT_NEAR(curves[Indicator::Muacz].p3, 14.2058298881, 1e-9);
  EXPECT_NEAR(curves[Indicator::Muacz].p85, 18.6403972706, 1e-9);
  // Head circumference, girls, day 1856: L 1, so value(z) = M (1 + S z).
  EXPECT_EQ(curves[Indicator::Hcz].p50, 49.9652);
  // 49.9652 * 1.05696 is about 52.811. As L is 1 there is no power to take, and the expected value
  // can be written out in full.
  EXPECT_NEAR(curves[Indicator::Hcz].sd_p2, 49.9652 * (1 + 0.02848 * 2), 1e-9);
  EXPECT_NEAR(curves[Indicator::Hcz].p15, 49.9652 * (1 - 0.02848 * 1.036), 1e-9);
  // Not measured: no block.
  EXPECT_EQ(curves[Indicator::Tsfz].p50, 0.0);
  EXPECT_EQ(curves[Indicator::Ssfz].sd_m3, 0.0);
}

}  // namespace

// Each measurement of the catalog, alone on the record, scores the
// catalog's indicator for it and no other. The measurement is the median of
// its row at 400 days, so the z-score is about 0 and the percentile 50.
TEST(FurtherIndicators, EachMeasurementScoresItsOwnIndicatorOnly) {
  for (const MeasurementInfo& m : kMeasurementCatalog) {
    for (const char sex : {'m', 'w'}) {
      SCOPED_TRACE(std::string(Info(m.indicator).code) + " " + sex);
      const ReferenceSection& section = Info(m.indicator).section;
      // The section's start is the record of its first day, so that day has to be taken off. For
      // the girls' arm circumference, which begins at record 5481 with day 91, day 400 is 5481 +
      // 400 - 91 = 5790.
      const int row = (sex == 'm' ? section.boys : section.girls) + 400 - section.first;
      // Weight and height of 0 count as not measured, which keeps the first four indicators out of
      // the result.
      CalcRecordData full = Child(sex, 400, 0, 0, 'l');
      // Storing whole thousandths shifts the median slightly: an M of 13.4779 becomes 13478. That
      // is why the z-score below is only near 0, while the curve's median must equal M exactly.
      full.measured[m.measurement] =
          static_cast<int32_t>(std::lround(RealAdditionalTable()[row].M * 1000));
      CalcRecordData fast = full;
      ReferenceCurvesData curves;
      CalculateIndicators(full, curves, kReferenceGrowthStandard, RealTable(),
                          RealAdditionalTable());
      CalculateScores(fast, kReferenceGrowthStandard, RealTable(), RealAdditionalTable());
      // Goes through every indicator, not just the four new ones, so a measurement wired to a
      // second indicator by mistake is noticed as well.
      for (const Indicator i : kIndicators) {
        if (i == m.indicator) {
          EXPECT_NEAR(full.z[i], 0, 0.01);
          EXPECT_NEAR(full.pct[i], 50, 0.5);
          EXPECT_EQ(curves[i].p50, RealAdditionalTable()[row].M);
        } else {
          EXPECT_EQ(full.z[i], ZScoreNotComputed) << Info(i).code;
        }
        // Holds for the sentinel too: the fast path must agree on what is not computed, not only
        // on the scores.
        EXPECT_EQ(fast.z[i], full.z[i]) << Info(i).code;
        EXPECT_EQ(fast.pct[i], full.pct[i]) << Info(i).code;
      }
    }
  }
}

// The records are plain values: a copy or an assignment takes the
// measurements with it and shares none of them with the original.
static_assert(std::is_trivially_copyable_v<CalcRecordData>);

TEST(FurtherIndicators, CopiedRecordsKeepTheirOwnMeasurements) {
  for (const BodyMeasurement m : kMeasurements) {
    SCOPED_TRACE(Info(m).column);
    CalcRecordData original;
    original.measured[m] = 23456;
    CalcRecordData copied = original;
    CalcRecordData assigned;
    // Assignment to an existing record is tried apart from the copy construction above, because a
    // type can define the two differently.
    assigned = original;
    for (CalcRecordData* r : {&copied, &assigned}) {
      EXPECT_EQ(r->measured[m], 23456);
      // Written after the check so that storage shared with the original would show below as 7 in
      // place of 23456.
      r->measured[m] = 7;
    }
    EXPECT_EQ(original.measured[m], 23456);
  }
}
