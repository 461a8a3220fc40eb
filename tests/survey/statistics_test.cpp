// Who counts for a survey indicator (range, age, flag mode), the oedema
// rule, weights, age groups, clusters, and the interval and row formats.
#include <gtest/gtest.h>

#include "report_test_support.h"
#include "survey/survey_statistics.h"

namespace {

using report_test::Child;
using report_test::MakeSurvey;

// Checks how survey rows turn into counts, means, prevalences and the text of report rows. The
// tests build a small table with MakeSurvey, wrap it in a SurveySample together with the options,
// and ask DeskripStatCont for one indicator, one set of children and an optional age range. In the
// result, T holds the weighted children with a usable z-score and E those counted for oedema
// alone, while L2 and L3 take in both. The fixture's language_ member sets a decimal point and
// known texts before a test body runs and puts the previous ones back afterwards, so a test may
// change the global separator freely.
class StatisticsTest : public ::testing::Test {
 protected:
  report_test::ReportLanguage language_;
};

TEST_F(StatisticsTest, ConfidenceIntervalsOfTheWorkedExamples) {
  struct Case {
    double n, x;
    QChar separator;
    const char* percentage;
    const char* interval;
  } cases[] = {
      {100, 10, '.', "10.0", "(3.6%, 16.4%) "},
      {20, 0, '.', " 0.0", "(0.0%, 2.5%) "},  // lower bound clipped, 1/(2N) alone above
      {40, 8, '.', "20.0", "(6.4%, 33.6%) "},
      {1, 1, '.', "100.0", "(50.0%, 100.0%) "},  // upper bound clipped
      {100, 10, ',', "10,0", "(3,6%, 16,4%) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.x << " " << c.separator.toLatin1());
    // Both formatters read this global, so it has to be set before they are called. The last case
    // leaves a comma behind, which the fixture's destructor undoes.
    RegionalDecimalSeparator = c.separator;
    EXPECT_EQ(FormatPercentage(c.n, c.x), QString::fromLatin1(c.percentage));
    EXPECT_EQ(FormatConfidenceInterval(c.n, c.x), QString::fromLatin1(c.interval));
  }
}

// Follows one sample from the table to the finished report line, so a change in the counting and a
// change in the formatting both show up here.
TEST_F(StatisticsTest, TenOfAHundredBelowMinusTwoInTheReportRow) {
  std::vector<Child> children(100, Child{.whz = QStringLiteral(" 0.00")});
  // Hits rows 0, 10, ... 90 of the vector, ten children in all. The mean is then 10 * -2.5 / 100 =
  // -0.25.
  for (int i = 0; i < 10; ++i) children[static_cast<size_t>(i) * 10].whz = QStringLiteral("-2.50");
  const SurveySample sample(MakeSurvey(children), {});
  const StatisticsResult r = sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), {});
  EXPECT_DOUBLE_EQ(r.T, 100);
  EXPECT_DOUBLE_EQ(r.L2, 10);
  EXPECT_DOUBLE_EQ(r.L3, 0);
  EXPECT_DOUBLE_EQ(r.mean, -0.25);
  EXPECT_NEAR(r.sd, 0.7537783614, 1e-9);  // sqrt((90 * 0.25^2 + 10 * 2.25^2) / 99)

  QString row;
  AppendStatisticsRow(row, QStringLiteral("Total:"), false, r);
  // Nobody is below -3, yet the interval reaches 0.5%: with p = 0 only the 1 / (2 * 100) term is
  // left.
  EXPECT_EQ(
      row, QStringLiteral("Total:\t100\t 0.0\t(0.0%, 0.5%) \t10.0\t(3.6%, 16.4%) \t-0.25\t0.75\n"));
}

// Four children: one with oedema and no weight-based z-scores, one with
// oedema whose WHZ cell still holds a number, two without oedema.
std::vector<Child> OedemaSurvey() {
  // Fields not named here keep the defaults of Child, so the two middle children have oedema "n"
  // and FLAG "0", and the last child has no HAZ. That is why HAZ is counted for three children
  // only.
  return {
      {.months = "20.00", .haz = "-2.50", .oedema = "y", .flag = "5"},
      {.months = "30.00", .whz = "-3.50", .haz = " 0.50", .waz = "-2.50", .baz = " 1.50"},
      {.months = "40.00", .whz = " 1.50", .haz = "-1.00", .waz = " 0.50", .baz = " 3.50"},
      {.months = "50.00", .whz = "-4.00", .oedema = "y", .flag = "5"},
  };
}

// L3 and L2 are cumulative and include E. For WHZ, the -3.50 child and two oedema children give L3
// = 3, while the mean uses -3.50 and 1.50 alone: -1.0, with SD sqrt(2 * 2.5^2 / 1) = 3.5355.
TEST_F(StatisticsTest, OedemaCountsBelowMinusThreeForWeightBasedIndicatorsButNotInTheirMean) {
  const SurveySample sample(MakeSurvey(OedemaSurvey()), {});
  struct Case {
    Indicator indicator;
    double T, E, L3, L2, H1, H2, H3, mean, sd;
  } cases[] = {
      // The WHZ of -4 of the second oedema child is in neither mean nor SD.
      {Indicator::Whz, 2, 2, 3, 3, 1, 0, 0, -1.0, 3.5355339059},
      // Length/height-for-age: oedema plays no part.
      {Indicator::Haz, 3, 0, 0, 1, 0, 0, 0, -1.0, 1.5},
      {Indicator::Waz, 2, 2, 2, 3, 0, 0, 0, -1.0, 2.1213203436},
      {Indicator::Baz, 2, 2, 2, 2, 2, 1, 1, 2.5, 1.4142135624},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(IndicatorName(c.indicator));
    const StatisticsResult r = sample.DeskripStatCont(c.indicator, SurveySet::All(), {});
    EXPECT_DOUBLE_EQ(r.T, c.T);
    EXPECT_DOUBLE_EQ(r.E, c.E);
    EXPECT_DOUBLE_EQ(r.L3, c.L3);
    EXPECT_DOUBLE_EQ(r.L2, c.L2);
    EXPECT_DOUBLE_EQ(r.H1, c.H1);
    EXPECT_DOUBLE_EQ(r.H2, c.H2);
    EXPECT_DOUBLE_EQ(r.H3, c.H3);
    EXPECT_NEAR(r.mean, c.mean, 1e-9);
    EXPECT_NEAR(r.sd, c.sd, 1e-9);
  }
  // Without the flag mode both oedema children count, whether or not their WHZ cell is filled.
  EXPECT_DOUBLE_EQ(sample.OedemaTotal(), 2);
}

// Uses the same four children as the previous test, so the differences come from flagZeroOnly
// alone: E drops from 2 to 1 and L3 from 3 to 2.
TEST_F(StatisticsTest, InFlagModeFlagZeroAndTheOedemaFlagCount) {
  StatisticsOptions options;
  options.flagZeroOnly = true;
  const SurveySample sample(MakeSurvey(OedemaSurvey()), options);
  const StatisticsResult whz = sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), {});
  // The first oedema child (flag 5 with no weight-based z-score) counts by
  // the oedema rule; the second's flag 5 comes with a WHZ the engine would
  // not have written, so it is not the oedema rule's.
  EXPECT_DOUBLE_EQ(whz.T, 2);
  EXPECT_DOUBLE_EQ(whz.E, 1);
  // One from the -3.50 child and one from the first oedema child.
  EXPECT_DOUBLE_EQ(whz.L3, 2);
  EXPECT_DOUBLE_EQ(whz.L2, 2);
  EXPECT_DOUBLE_EQ(sample.OedemaTotal(), 1);
  const StatisticsResult haz = sample.DeskripStatCont(Indicator::Haz, SurveySet::All(), {});
  // The first child's FLAG is 5, but its HAZ of -2.50 still counts because the row meets the
  // oedema rule. It is also the one child in L2.
  EXPECT_DOUBLE_EQ(haz.T, 3);
  EXPECT_DOUBLE_EQ(haz.L2, 1);

  // The flag decides alone: a z-score outside the limits with FLAG "0"
  // counts, one inside with another code does not; flag 5 counts only with
  // oedema and both WHZ and WAZ empty.
  const TextTable table = MakeSurvey({{.whz = "-5.50", .flag = "0"},
                                      {.whz = "-1.00", .flag = "1"},
                                      {.whz = "-1.00", .flag = ""},
                                      {.whz = "-1.00", .flag = " 0"},
                                      {.haz = "-1.00", .flag = "5"},
                                      {.haz = "-1.00", .oedema = "y", .flag = "7"},
                                      {.haz = "-1.00", .waz = "-6.50", .oedema = "y", .flag = "5"},
                                      {.haz = "-1.00", .oedema = "y", .flag = "5"}});
  const SurveySample flagged(table, options);
  const StatisticsResult r = flagged.DeskripStatCont(Indicator::Whz, SurveySet::All(), {});
  EXPECT_DOUBLE_EQ(r.T, 2);
  // Only the last row qualifies: the fifth has no oedema, the sixth has code 7 and the seventh has
  // a WAZ.
  EXPECT_DOUBLE_EQ(r.E, 1);
  // The -5.50 child, which only its FLAG "0" lets in, plus the oedema child of the last row.
  EXPECT_DOUBLE_EQ(r.L3, 2);
  EXPECT_DOUBLE_EQ(flagged.OedemaTotal(), 1);
  const StatisticsResult rh = flagged.DeskripStatCont(Indicator::Haz, SurveySet::All(), {});
  // The last row again. Rows five to seven hold the same HAZ, but none of them has FLAG "0" or
  // meets the oedema rule.
  EXPECT_DOUBLE_EQ(rh.T, 1);
}

TEST_F(StatisticsTest, AZScoreCountsWithinItsLimitsAndTheReferenceAgeRange) {
  struct Case {
    char reference;
    const char* months;
    const char* whz;
    bool counted;
  } cases[] = {
      {kReferenceGrowthStandard, "30.00", "-5.00", true},
      {kReferenceGrowthStandard, "30.00", " 5.00", true},
      {kReferenceGrowthStandard, "30.00", "-5.20", false},
      {kReferenceGrowthStandard, "30.00", " 5,01", false},  // a comma reads as well
      {kReferenceGrowthStandard, "60.97", " 1.00", true},
      {kReferenceGrowthStandard, "61.00", " 1.00", false},
      {kReferenceGrowthStandard, "", " 1.00", true},  // unknown age
      {kReferenceNchs, "30.00", "-4.50", false},
      {kReferenceNchs, "30.00", " 5.50", true},
      {kReferenceNchs, "61.00", " 1.00", true},
      {kReferenceNchs, "215.99", " 1.00", true},
      {kReferenceNchs, "216.00", " 1.00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reference << " " << c.months << " " << c.whz);
    StatisticsOptions options;
    options.reference = c.reference;
    // The limits are an option of their own, so they are set along with the reference. With the
    // growth standard's limits, which reach to -5.00, the NCHS case at -4.50 would count.
    options.limits = DefaultZScoreLimits(c.reference);
    const TextTable table = MakeSurvey({{.months = c.months, .whz = c.whz}});
    const StatisticsResult r =
        SurveySample(table, options).DeskripStatCont(Indicator::Whz, SurveySet::All(), {});
    EXPECT_DOUBLE_EQ(r.T, c.counted ? 1 : 0);
  }
}

TEST_F(StatisticsTest, LimitsComeFromTheVariableListAsGiven) {
  StatisticsOptions options;
  // Read as -2 to 3: -2.50 falls below, 3.10 above, and only 2.90 is left, so it is also the mean.
  options.limits[Indicator::Haz] = {-2, -3};  // the upper limit is |max|
  const TextTable table = MakeSurvey({{.haz = "-2.50"}, {.haz = " 2.90"}, {.haz = " 3.10"}});
  const StatisticsResult r =
      SurveySample(table, options).DeskripStatCont(Indicator::Haz, SurveySet::All(), {});
  EXPECT_DOUBLE_EQ(r.T, 1);
  EXPECT_DOUBLE_EQ(r.mean, 2.9);
}

// Zero is a real weight and takes the child out of the sums. Empty, negative or partly numeric
// text falls back to 1 and is reported as not coming from the cell.
TEST_F(StatisticsTest, WeightsFromWtFactor) {
  struct Case {
    const char* text;
    double weight;
    bool fromCell;
  } cases[] = {
      {"2", 2, true}, {"0", 0, true},   {"1,5", 1.5, true}, {" 0.25 ", 0.25, true},
      {"", 1, false}, {"-2", 1, false}, {"abc", 1, false},  {"2kg", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as the opposite of the expected value, so the check fails if ChildWeight does not
    // write it.
    bool fromCell = !c.fromCell;
    EXPECT_DOUBLE_EQ(ChildWeight(QString::fromLatin1(c.text), &fromCell), c.weight);
    EXPECT_EQ(fromCell, c.fromCell);
  }
}

TEST_F(StatisticsTest, AWeightedChildCountsItsWeightInEveryFigure) {
  // Weights 2, 1 (empty), 1 (negative reads as none), 0.
  const TextTable table = MakeSurvey({{.whz = "-2.50", .weight = "2"},
                                      {.whz = " 0.00"},
                                      {.whz = " 1.50", .weight = "-3"},
                                      {.whz = " 4.00", .weight = "0"}});
  const SurveySample sample(table, {});
  const StatisticsResult r = sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), {});
  // T is the sum of weights, 2 + 1 + 1 + 0, not the number of rows.
  EXPECT_DOUBLE_EQ(r.T, 4);
  EXPECT_DOUBLE_EQ(r.L2, 2);
  EXPECT_DOUBLE_EQ(r.H1, 1);
  // The child at 4.00 lies above +3 but has weight 0, so it adds nothing.
  EXPECT_DOUBLE_EQ(r.H3, 0);
  // (2 * -2.5 + 1 * 0 + 1 * 1.5) / 4. The SD below divides by the sum of weights less one, 4 - 1 =
  // 3.
  EXPECT_DOUBLE_EQ(r.mean, -0.875);
  EXPECT_NEAR(r.sd, 1.9737865471, 1e-9);  // sqrt(11.6875 / 3)
  EXPECT_TRUE(sample.Weighted(Indicator::Whz));

  // Only negative weights: nothing was weighted.
  const SurveySample unweighted(MakeSurvey({{.whz = "-2.50", .weight = "-1"}}), {});
  EXPECT_FALSE(unweighted.Weighted(Indicator::Whz));
  // A weight on a child whose z-score does not count does not make the
  // figures weighted.
  const SurveySample outside(MakeSurvey({{.whz = "-5.50", .weight = "2"}, {.whz = " 1.00"}}), {});
  EXPECT_FALSE(outside.Weighted(Indicator::Whz));
}

// Bounds are whole months, and the upper month belongs to the group until it ends: 5.99 is still
// in the first group and 6.00 opens the second.
TEST_F(StatisticsTest, AgeGroupBounds) {
  const AgeGroups groups = DefaultAgeGroups();
  struct Case {
    const char* months;
    int group;  // index into the default groups, -1 none
    bool inAllAges;
  } cases[] = {
      {"5.99", 0, true},  {" 6.00", 1, true},   {"11,99", 1, true},
      {"60.50", 5, true}, {"61.00", -1, false},  // beyond the growth standard: not valid at all
      {"", -1, true},                            // no age: all ages only
      {"abc", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.months);
    const SurveySample sample(MakeSurvey({{.months = c.months, .whz = " 1.00"}}), {});
    // Asks all six groups, so a child counted in two neighbouring groups fails as well as one that
    // is missed.
    for (int g = 0; g < 6; ++g) {
      const StatisticsResult r =
          sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), groups[static_cast<size_t>(g)]);
      EXPECT_DOUBLE_EQ(r.T, g == c.group ? 1 : 0) << "group " << g;
    }
    EXPECT_DOUBLE_EQ(sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), {}).T,
                     c.inAllAges ? 1 : 0);
  }
}

// An upper bound of 0 covers ages below 1.00, so 0.50 is in and 1.00 is out. The child without an
// age appears only when no range is given, which {} stands for.
TEST_F(StatisticsTest, AnAgeGroupFromZeroToZeroIsTheFirstMonthNotAllAges) {
  const SurveySample sample(MakeSurvey({{.months = "0.50", .whz = "-1.00"},
                                        {.months = "1.00", .whz = "-1.00"},
                                        {.months = "", .whz = "-1.00"}}),
                            {});
  EXPECT_DOUBLE_EQ(sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), AgeRange{0, 0}).T, 1);
  EXPECT_DOUBLE_EQ(sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), {}).T, 3);
}

TEST_F(StatisticsTest, AgeGroupsFromTheTwelveBounds) {
  // The bounds are taken in pairs of lower and upper month; the range over all groups runs from
  // the first lower to the last upper bound.
  const AgeGroups groups = AgeGroupsFromBounds({0, 5, 6, 11, 12, 23, 24, 35, 36, 47, 48, 59});
  EXPECT_EQ(groups[1], (AgeRange{6, 11}));
  EXPECT_EQ(groups[5], (AgeRange{48, 59}));
  EXPECT_EQ(AllAgeGroups(groups), (AgeRange{0, 59}));
}

// Boys are "m" or "1" and girls "f" or "2". The empty sex and the capital "M" belong to neither,
// so 2 + 3 is two short of the 7 in All. The child in cluster "x" likewise counts in All but in no
// cluster, not even cluster 0.
TEST_F(StatisticsTest, SetsBySexAndCluster) {
  const TextTable table = MakeSurvey({
      {.sex = "m", .whz = "-1.00", .cluster = "1"},
      {.sex = "1", .whz = "-1.00", .cluster = "08"},
      {.sex = "f", .whz = "-1.00", .cluster = "2"},
      {.sex = "2", .whz = "-1.00", .cluster = "7"},
      {.sex = "", .whz = "-1.00", .cluster = "7"},
      {.sex = "M", .whz = "-1.00", .cluster = "100"},
      {.sex = "f", .whz = "-1.00", .cluster = "x"},
  });
  const SurveySample sample(table, {});
  struct Case {
    SurveySet set;
    double T;
  } cases[] = {
      {SurveySet::All(), 7},        {SurveySet::Boys(), 2},         {SurveySet::Girls(), 3},
      {SurveySet::OfCluster(1), 1}, {SurveySet::OfCluster(2), 1},   {SurveySet::OfCluster(7), 2},
      {SurveySet::OfCluster(8), 1}, {SurveySet::OfCluster(100), 0}, {SurveySet::OfCluster(0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.set.kind) << " " << c.set.cluster);
    EXPECT_DOUBLE_EQ(sample.DeskripStatCont(Indicator::Whz, c.set, {}).T, c.T);
  }
  EXPECT_EQ(sample.LargestCluster(), 8);  // "08" is cluster 8; 100 is beyond the clusters
}

// The count shown is T + E, and the mean and SD need T above 0. A long row adds the three columns
// above +1, +2 and +3. For T = 2.5 the count is rounded to 2, but the interval uses the unrounded
// sum: 1 / (2 * 2.5) = 20%, where 2 would give 25%.
TEST_F(StatisticsTest, ReportRowsShowWhatTheirChildrenAllow) {
  struct Case {
    const char* label;
    bool longRow;
    StatisticsResult result;
    const char* expected;
  } cases[] = {
      {"(0-5)", false, {}, "(0-5)\t0\n"},
      // Everybody counted has oedema: a prevalence, but no mean.
      {"(6-11)",
       true,
       {.T = 0, .E = 1, .L3 = 1, .L2 = 1},
       "(6-11)\t1\t100.0\t(50.0%, 100.0%) \t100.0\t(50.0%, 100.0%) \t 0.0\t(0.0%, 50.0%) "
       "\t 0.0\t(0.0%, 50.0%) \t 0.0\t(0.0%, 50.0%) \n"},
      {"7",
       false,
       {.T = 2, .E = 0, .L3 = 0, .L2 = 1, .mean = -1.5, .sd = 0.70710678},
       "7\t2\t 0.0\t(0.0%, 25.0%) \t50.0\t(0.0%, 100.0%) \t-1.50\t0.71\n"},
      // Weighted sums are rounded for the count, halves to the even number.
      {"Total:",
       false,
       {.T = 2.5, .E = 0, .L3 = 0, .L2 = 0, .mean = 0.5, .sd = 0},
       "Total:\t2\t 0.0\t(0.0%, 20.0%) \t 0.0\t(0.0%, 20.0%) \t0.50\t0.00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Has to be new for each case, because AppendStatisticsRow adds to the text it is given.
    QString row;
    AppendStatisticsRow(row, QString::fromLatin1(c.label), c.longRow, c.result);
    EXPECT_EQ(row, QString::fromLatin1(c.expected));
  }
}

}  // namespace
