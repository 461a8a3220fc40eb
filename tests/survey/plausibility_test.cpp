// SMART flags, the items of the plausibility check at their class limits,
// the chi-square tail against R, and the check of a small survey with its
// TSV line.
#include "survey/plausibility.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <random>
#include <string>

#include "report_test_support.h"
#include "survey/smart_flags.h"
#include "survey/survey_columns.h"
#include "survey/survey_statistics.h"

namespace {

using report_test::Child;
using report_test::MakeSurvey;
using namespace SurveyColumn;

// The first three write a decimal point and the German one a comma, so number code that depends on
// the C locale gives itself away. setlocale changes nothing for a locale the system lacks, and the
// body then runs under the one set before.
constexpr const char* kLocales[] = {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"};

// Runs `body` under each process locale and both regional separators.
template <typename Body>
void UnderEveryLocale(Body body) {
  // Copied into a string because the returned pointer refers to storage that later setlocale calls
  // may overwrite.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const QChar separator = RegionalDecimalSeparator;
  for (const char* locale : kLocales) {
    std::setlocale(LC_ALL, locale);
    for (const QChar regional : {QLatin1Char('.'), QLatin1Char(',')}) {
      SCOPED_TRACE(std::string(locale) + " " + regional.toLatin1());
      // The separator is a global that the survey code reads and is set independently of the
      // process locale. Four locales with two separators make eight runs of the body.
      RegionalDecimalSeparator = regional;
      body();
    }
  }
  // Both settings are global and would leak into later tests. A failed ASSERT inside the body
  // returns from the body alone, so this point is still reached.
  RegionalDecimalSeparator = separator;
  std::setlocale(LC_ALL, previous.c_str());
}

// Compares relative to the expected value, because the tails reach down to 1e-19, where a fixed
// tolerance would accept a plain 0. An expected value of 0 would demand an exact match.
void ExpectRelative(double actual, double expected, double tolerance) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
      << actual << " against " << expected;
}

TEST(ChiSquareTail, UpperIncompleteGammaAsRComputesIt) {
  // pgamma(x, a, lower.tail = FALSE) in R 4.2.
  const struct {
    // `a` is the shape, `x` the lower limit of the integral and `q` the share above it. For a = 1
    // the tail is exp(-x), as in 0.6065 for x = 0.5. A chi-square value c with d degrees of
    // freedom corresponds to a = d / 2 and x = c / 2, so 14.5 stands for 29 degrees.
    double a, x, q;
  } cases[] = {
      {0.5, 0.01, 0.88753708398171505},   {0.5, 0.5, 0.31731050786291415},
      {0.5, 3, 0.014305878435429647},     {0.5, 9.7, 1.0600705986201118e-05},
      {0.5, 40, 3.7440973842028994e-19},  {1, 0.01, 0.990049833749168},
      {1, 0.5, 0.60653065971263342},      {1, 3, 0.049787068367863944},
      {1, 9.7, 6.1283495053222133e-05},   {1, 40, 4.2483542552915889e-18},
      {2.5, 0.01, 0.99999701239846794},   {2.5, 0.5, 0.96256577324729642},
      {2.5, 3, 0.30621891841327842},      {2.5, 9.7, 0.0016186939064505924},
      {2.5, 40, 8.3918251148316106e-16},  {7, 0.01, 1},
      {7, 0.5, 0.99999899762039712},      {7, 3, 0.96649146469115876},
      {7, 9.7, 0.15022094793507346},      {7, 40, 2.8295724048723887e-11},
      {14.5, 3, 0.99999847758976856},     {14.5, 9.7, 0.91059719676221818},
      {14.5, 40, 1.1584820846078948e-06}, {1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "a " << c.a << " x " << c.x);
    ExpectRelative(RegularizedGammaQ(c.a, c.x), c.q, 1e-12);
  }
  // pchisq(25.3, 29, lower.tail = FALSE)
  ExpectRelative(ChiSquareUpperTail(25.3, 29), 0.66259092722176227, 1e-12);
}

TEST(ChiSquareTail, ProportionTestWithContinuityCorrectionAsR) {
  // prop.test(x, n, p)$p.value in R 4.2.
  const struct {
    int x, n;
    // For 60 of 100 against 0.5 the statistic is (10 - 0.5)^2 / 25 = 3.61, hence p = 0.0574. For
    // 51 it is 0.5^2 / 25 = 0.01.
    double p, expected;
  } cases[] = {
      {60, 100, 0.5, 0.057433119632003746},
      {50, 100, 0.5, 1},  // the correction never passes the expected count
      {51, 100, 0.5, 0.92034432544594202},
      {290, 600, 0.85 / 1.85, 0.25743267344189491},
      {7, 40, 0.85 / 1.85, 0.00055766772409895167},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " of " << c.n);
    ExpectRelative(ProportionTestP(c.x, c.n, c.p), c.expected, 1e-12);
  }
}

TEST(DigitPreference, FinalDigitsAndTheScore) {
  UnderEveryLocale([] {
    // The digit wanted is the first decimal, not the last character: 12.35 gives 3 and a whole
    // number gives 0. Point and comma are both accepted under either regional separator, and a
    // text without digits gives none.
    const struct {
      const char* text;
      int digit;  // -1: none
    } digits[] = {{"12.35", 3}, {"12", 0}, {" 9.8 ", 8}, {"7,4", 4},
                  {"11.", 0},   {"", -1},  {"kg", -1},   {"-0.6", 6}};
    for (const auto& d : digits) {
      SCOPED_TRACE(d.text);
      const std::optional<int> digit = FinalDigit(QString::fromLatin1(d.text));
      // -1 can't be a digit, so it stands for an empty result in the comparison.
      EXPECT_EQ(digit.value_or(-1), d.digit);
    }
  });
  // The score is 100 * sqrt(X2 / (9 * n)). With all ten measurements on one digit X2 = 81 + 9 =
  // 90, which gives 100, the highest score. The result is rounded to two decimals, so 29.81 has to
  // match as a double. Without measurements there is no score.
  const struct {
    std::array<int, 10> counts;
    double dps;  // -1: none
  } scores[] = {
      {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 0},
      {{10, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 100},
      // X2 = 8 against one of each digit: 100 * sqrt(8 / 90).
      {{3, 0, 2, 1, 1, 1, 0, 0, 1, 1}, 29.81},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
  };
  for (const auto& s : scores) {
    const std::optional<double> dps = DigitPreferenceScore(s.counts);
    EXPECT_DOUBLE_EQ(dps.value_or(-1), s.dps);
  }
}

// A value with the class and the penalty points it must receive.
struct Graded {
  double value;
  PlausibilityClass grade;
  int penalty;
};

// Runs one item's classifying function over its cases. `item` serves just the failure message.
void ExpectGrades(const char* item, PlausibilityItem (*classify)(double),
                  std::initializer_list<Graded> cases) {
  for (const Graded& c : cases) {
    SCOPED_TRACE(testing::Message() << item << " " << c.value);
    const PlausibilityItem got = classify(c.value);
    // Compared by name so that a failure prints the class in words and not the value of an
    // enumerator.
    EXPECT_EQ(PlausibilityClassName(got.grade), std::string(PlausibilityClassName(c.grade)));
    EXPECT_EQ(got.penalty, c.penalty);
    // The item must also hand back the value it graded. None of the cases uses -99, so a missing
    // value can't pass.
    EXPECT_DOUBLE_EQ(got.value.value_or(-99), c.value);
  }
}

TEST(PlausibilityClasses, EveryItemAtItsLimits) {
  using enum PlausibilityClass;
  // Higher is better here, and a value equal to a limit falls into the worse class: 0.1 is already
  // Good and 0.05 already Acceptable.
  ExpectGrades("ratio p", RatioItem,
               {{0.5, Excellent, 0},
                {0.1000001, Excellent, 0},
                {0.1, Good, 2},
                {0.0500001, Good, 2},
                {0.05, Acceptable, 4},
                {0.0010001, Acceptable, 4},
                {0.001, Problematic, 10},
                {0, Problematic, 10}});
  // Lower is better, and again the limit itself counts as worse: 7.99 is Excellent, 8 is Good.
  ExpectGrades("digit preference", DigitPreferenceItem,
               {{0, Excellent, 0},
                {7.99, Excellent, 0},
                {8, Good, 2},
                {11.99, Good, 2},
                {12, Acceptable, 4},
                {19.99, Acceptable, 4},
                {20, Problematic, 10}});
  // The standard deviation is graded by its distance from 1 on both sides, so 0.9 and 1.1 share a
  // class. The limits belong to the worse class, which a comparison of rounded differences from 1
  // could easily get wrong.
  ExpectGrades("sd", SdItem,
               {{1, Excellent, 0},
                {0.9001, Excellent, 0},
                {1.0999, Excellent, 0},
                {0.9, Good, 5},
                {1.1, Good, 5},
                {0.8501, Good, 5},
                {1.1499, Good, 5},
                {0.85, Acceptable, 10},
                {1.15, Acceptable, 10},
                {0.8001, Acceptable, 10},
                {1.1999, Acceptable, 10},
                {0.8, Problematic, 20},
                {1.2, Problematic, 20},
                {0.3, Problematic, 20}});
  // Graded by the absolute value, with the limits 0.2, 0.4 and 0.6 in the worse class.
  ExpectGrades("skewness, kurtosis", ShapeItem,
               {{0, Excellent, 0},
                {0.1999, Excellent, 0},
                {-0.1999, Excellent, 0},
                {0.2, Good, 1},
                {-0.2, Good, 1},
                {-0.3999, Good, 1},
                {0.4, Acceptable, 3},
                {-0.5999, Acceptable, 3},
                {0.6, Problematic, 5},
                {-0.6, Problematic, 5}});
}

TEST(PlausibilityClasses, FlaggedShareAndTheScore) {
  using enum PlausibilityClass;
  // Unlike the other items, a share equal to a limit stays in the better class: 1 of 40 is 2.5%
  // and Excellent, 1 of 39 is 2.56% and Good, 3 of 40 is 7.5% and still Acceptable.
  const struct {
    int flagged, evaluated;
    PlausibilityClass grade;
    int penalty;
  } flagged[] = {{0, 10, Excellent, 0},      {1, 40, Excellent, 0},     {1, 39, Good, 5},
                 {2, 40, Good, 5},           {21, 400, Acceptable, 10}, {3, 40, Acceptable, 10},
                 {31, 400, Problematic, 20}, {40, 40, Problematic, 20}};
  for (const auto& f : flagged) {
    SCOPED_TRACE(testing::Message() << f.flagged << " of " << f.evaluated);
    const PlausibilityItem item = FlaggedItem(f.flagged, f.evaluated);
    EXPECT_EQ(item.grade, f.grade);
    EXPECT_EQ(item.penalty, f.penalty);
    EXPECT_DOUBLE_EQ(*item.value, double(f.flagged) / f.evaluated);
  }
  // The scores stand on both sides of each change of class: Good starts at 10, Acceptable at 15
  // and Problematic at 25.
  const struct {
    int score;
    PlausibilityClass grade;
  } scores[] = {{0, Excellent},   {9, Excellent},   {10, Good},        {14, Good},
                {15, Acceptable}, {24, Acceptable}, {25, Problematic}, {80, Problematic}};
  for (const auto& s : scores) EXPECT_EQ(ScoreClass(s.score), s.grade) << s.score;
}

TEST(SmartFlags, TheMeanOfSixToFiftyNineMonthsAndTheDistanceOfThree) {
  UnderEveryLocale([] {
    const bool comma = RegionalDecimalSeparator == QLatin1Char(',');
    // Writes the ages and z-scores with the separator in force, as the cells of a survey under
    // that setting would hold them.
    auto z = [comma](const char* text) {
      QString s = QString::fromLatin1(text);
      if (comma) s.replace(QLatin1Char('.'), QLatin1Char(','));
      return s;
    };
    // WHZ mean of the four children of 6-59 months: -1; the child of 3
    // months, the one of 60 and the unreadable cell stay out of it.
    std::vector<Child> children = {
        {.months = z("6.00"), .whz = z("-2.00"), .haz = z("-1.00")},
        {.months = z("59.99"), .whz = z(" 0.00"), .haz = z("-1.00")},
        {.months = z("20.00"), .whz = z("-1.50"), .haz = z("-4.50")},
        {.months = z("30.00"), .whz = z("-0.50"), .haz = z("-1.00")},
        {.months = z("3.00"), .whz = z(" 4.00")},
        {.months = z("60.00"), .whz = z("-9.00")},
        {.months = z("25.00"), .whz = "x"},
    };
    const TextTable table = MakeSurvey(children);
    const SmartMeans means = ComputeSmartMeans(table);
    // Stops before the means are dereferenced below, since an empty optional must not be.
    ASSERT_TRUE(means[Indicator::Whz] && means[Indicator::Haz]);
    EXPECT_DOUBLE_EQ(*means[Indicator::Whz], -1);
    // (-1 - 1 - 4.5 - 1) / 4 = -1.875. The extreme -4.50 stays in the mean: no value is left out
    // before the mean is formed.
    EXPECT_DOUBLE_EQ(*means[Indicator::Haz], -1.875);
    EXPECT_FALSE(means[Indicator::Waz]);  // no WAZ at all
    // With the mean at -1 the limits are -4 and 2. A z-score exactly 3 away is not flagged, one
    // 3.01 away is.
    const struct {
      double z;
      bool flagged;
    } cases[] = {{2, false}, {-4, false}, {2.01, true}, {-4.01, true}, {-1, false}};
    for (const auto& c : cases)
      EXPECT_EQ(IsSmartFlag(c.z, means[Indicator::Whz]), c.flagged) << c.z;
    // Without a mean there is no distance to measure, so even 40 is not flagged.
    EXPECT_FALSE(IsSmartFlag(40, std::nullopt));
  });
}

TEST(SmartFlags, TheFlagZeroEvaluationLeavesOutTheFlaggedZScoresOnly) {
  report_test::ReportLanguage language;
  // Mean WHZ -2.37. Child 1: WHZ -5.20 outside the fixed limits (FLAG
  // "1") but within 3 of the mean; child 2: WHZ 1.50 flagged, its HAZ
  // still counts; child 3 with oedema and no WHZ counts below -3 and -2.
  std::vector<Child> children = {
      {.months = "20.00", .whz = "-5.20", .haz = "-1.00", .waz = "-2.00", .flag = "1"},
      {.months = "30.00", .whz = " 1.50", .haz = "-1.50", .waz = "-1.00"},
      {.months = "40.00", .haz = "-2.50", .oedema = "y", .flag = "5"},
      {.months = "50.00", .whz = "-2.50", .haz = "-1.00", .waz = "-1.00"},
      {.months = "25.00", .whz = "-2.50", .haz = "-1.00", .waz = "-1.00"},
  };
  // Six copies of the fourth child bring the survey to 11. The WHZ sum is then -5.20 + 1.50 + 8 *
  // -2.50 = -23.70 over ten values, which gives the mean of -2.37.
  for (size_t i = 0; i < 6; ++i) children.push_back(children[3]);
  const TextTable table = MakeSurvey(children);
  StatisticsOptions options;
  options.flagZeroOnly = true;
  const struct {
    FlagExclusion exclusion;
    // The sums expected for WHZ and HAZ. With the fixed limits, WHZ loses child 1 and the oedema
    // child, who has none, so 11 - 2 = 9, and HAZ loses child 1 alone. With the SMART flags, WHZ
    // loses child 2 and the oedema child, while HAZ keeps all 11.
    double whzT, whzL3, hazT;
  } cases[] = {
      // Fixed limits: child 1 is out; the oedema child counts by its rule.
      {FlagExclusion::FixedLimits, 9, 1, 10},
      // SMART: child 2's WHZ is out, child 1's counts (below -3).
      {FlagExclusion::Smart, 9, 2, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.exclusion));
    options.exclusion = c.exclusion;
    // The options go in through the constructor, so each choice of exclusion gets its own sample.
    const SurveySample sample(table, options);
    const StatisticsResult whz = sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), {});
    EXPECT_DOUBLE_EQ(whz.T, c.whzT);
    // The oedema child is counted apart from the children with a WHZ, under both choices.
    EXPECT_DOUBLE_EQ(whz.E, 1);
    EXPECT_DOUBLE_EQ(whz.L3, c.whzL3);
    EXPECT_DOUBLE_EQ(sample.DeskripStatCont(Indicator::Haz, SurveySet::All(), {}).T, c.hazT);
  }
  // Outside the flag-0 evaluation the choice changes nothing: the fixed
  // limits leave out child 1.
  options.flagZeroOnly = false;
  for (const FlagExclusion exclusion : {FlagExclusion::FixedLimits, FlagExclusion::Smart}) {
    options.exclusion = exclusion;
    const SurveySample sample(table, options);
    EXPECT_DOUBLE_EQ(sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), {}).T, 9);
    EXPECT_DOUBLE_EQ(sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), {}).L3, 1);
  }
}

// Eleven children of 6-59 months (one with oedema and no WHZ), one of 3
// months and one of 62 outside the check; figures from R on the same
// values.
TextTable CheckedSurvey() {
  // The order of the rows matters: the tests address the oedema child as row 11 and derive the
  // counts by team and cluster from these lines. One weight is written without a decimal and must
  // count as final digit 0.
  const struct {
    const char* sex;
    const char* months;
    const char* whz;
    const char* weight;
    const char* height;
    const char* cluster;
    const char* team;
  } rows[] = {
      {"m", "6.50", "-1.20", "10.2", "80.5", "1", "1"},
      {"m", "12.00", "-0.50", "9.8", "78.0", "1", "1"},
      {"f", "29.99", " 0.30", "11.0", "85.3", "1", "1"},
      {"m", "30.00", "-2.10", "12.5", "90.1", "2", "1"},
      {"f", "45.00", "-1.00", "8.3", "72.4", "2", "1"},
      {"m", "59.90", " 1.10", "10.2", "81.6", "2", "2"},
      {"m", "8.00", "-0.80", "13.0", "95.0", "3", "2"},
      {"f", "18.00", "-4.60", "7.9", "70.2", "3", "2"},  // the SMART flag
      {"m", "24.00", "-1.50", "11.4", "88.8", "3", "2"},
      {"f", "40.00", " 0.20", "12", "92.5", "3", "2"},
      {"f", "20.00", "", "9.1", "80.0", "1", "2"},  // oedema: no WHZ
      {"m", "3.00", " 3.50", "6.1", "60.1", "1", "1"},
      {"f", "62.00", "-3.90", "16.1", "110.1", "1", "1"},
  };
  std::vector<Child> children;
  for (const auto& r : rows)
    children.push_back({.sex = r.sex, .months = r.months, .whz = r.whz, .cluster = r.cluster});
  TextTable table = MakeSurvey(children);
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    const auto& r = rows[i];
    // Body weight, height and team are written into the finished table, in the row of the same
    // child, one below its index because of the row of names.
    table.setText(Weight, i + 1, QString::fromLatin1(r.weight));
    table.setText(Height, i + 1, QString::fromLatin1(r.height));
    table.setText(Team, i + 1, QString::fromLatin1(r.team));
  }
  table.setText(Oedema, 11, "y");
  return table;
}

TEST(PlausibilityCheck, TheItemsOfASmallSurveyAsRComputesThem) {
  const std::vector<PlausibilityResult> results =
      CheckPlausibility(CheckedSurvey(), PlausibilityGrouping::All);
  ASSERT_EQ(results.size(), 1u);
  const PlausibilityResult& r = results[0];
  EXPECT_EQ(r.group, "all");
  // 13 rows less the two outside 6-59 months leave 11, and the oedema child without a WHZ leaves
  // 10 to evaluate.
  EXPECT_EQ(r.n, 11);
  EXPECT_EQ(r.evaluated, 10);
  // The mean WHZ of the ten is -10.1 / 10 = -1.01. The child at -4.60 lies 3.59 below it and is
  // flagged; the next farthest, at 1.10, is 2.11 away.
  EXPECT_EQ(r.flagged, 1);
  // In the order of kPlausibilityItemNames. The ratios and digit scores use the ten evaluated
  // children, the flagged one included: six boys of ten, six of ten below 30 months. The last
  // digits of the heights give X2 = 4 and so 100 * sqrt(4 / 90) = 21.08. The three figures on the
  // distribution leave out the flagged child.
  const struct {
    double value;
    PlausibilityClass grade;
    int penalty;
  } expected[] = {
      {0.1, PlausibilityClass::Problematic, 20},
      {0.75182963404584935, PlausibilityClass::Excellent, 0},  // prop.test(6, 10)
      {0.5656157945014948, PlausibilityClass::Excellent, 0},   // prop.test(6, 10, 0.85/1.85)
      {29.81, PlausibilityClass::Problematic, 10},
      {21.08, PlausibilityClass::Problematic, 10},
      {0.99805366143865792, PlausibilityClass::Excellent, 0},  // sd() without the flagged
      {0.27053907756729018, PlausibilityClass::Good, 1},
      {-0.82061295880459673, PlausibilityClass::Problematic, 5},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(kPlausibilityItemNames[i]);
    // An item without a value would make the dereference below undefined, so the test ends here in
    // that case.
    ASSERT_TRUE(r.items[i].value);
    ExpectRelative(*r.items[i].value, expected[i].value, 1e-12);
    EXPECT_EQ(r.items[i].grade, expected[i].grade);
    EXPECT_EQ(r.items[i].penalty, expected[i].penalty);
  }
  // The sum of the penalties: 20 + 0 + 0 + 10 + 10 + 0 + 1 + 5.
  EXPECT_EQ(r.score, 46);
  EXPECT_EQ(r.scoreClass, PlausibilityClass::Problematic);
  // The oedema child is the one without a WHZ, out of the 11 in the age range.
  ExpectRelative(r.missingWhz.value_or(0), 1.0 / 11, 1e-15);
  // Cases below -2 without the flagged by cluster: 0, 1, 0.
  ExpectRelative(r.dispersionIndex.value_or(0), 1, 1e-15);
  // The mean of the counts 0, 1, 0 is 1/3 and so is their variance, which makes the index 1. Times
  // two degrees of freedom that is a chi-square of 2, whose tail is exp(-1).
  ExpectRelative(r.dispersionP.value_or(0), 0.36787944117144233, 1e-12);  // pchisq(2, 2)
}

TEST(PlausibilityCheck, TooFewChildrenLeaveTheirItemsEmpty) {
  TextTable table = CheckedSurvey();
  // Blanks the WHZ of all rows but the first, which leaves a single evaluated child.
  for (int r = 2; r <= 13; ++r) table.setText(Whz, r, "");
  const PlausibilityResult r = CheckPlausibility(table, PlausibilityGrouping::All).front();
  EXPECT_EQ(r.evaluated, 1);
  EXPECT_TRUE(r.items[0].value && r.items[1].value && r.items[2].value);
  // Standard deviation, skewness and kurtosis can't be had from one value. They have to come back
  // empty and not as 0, which for the two shape figures would be graded Excellent.
  for (size_t i = 5; i < 8; ++i) EXPECT_FALSE(r.items[i].value) << kPlausibilityItemNames[i];
  EXPECT_FALSE(r.dispersionIndex);
  // The empty items add nothing to the score, so it is the sum over the first five.
  EXPECT_EQ(r.score, r.items[0].penalty + r.items[1].penalty + r.items[2].penalty +
                         r.items[3].penalty + r.items[4].penalty);
}

TEST(PlausibilityCheck, TsvColumnsAndLinesByTeamAndCluster) {
  UnderEveryLocale([] {
    const TextTable table = CheckedSurvey();
    const QStringList lines =
        FormatPlausibilityTsv(CheckPlausibility(table, PlausibilityGrouping::Team))
            .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);  // header, two teams, the empty rest after the last line end
    // The column names and their order are fixed text for whoever reads the TSV. Each of the eight
    // items takes three columns: the value, its class and its penalty.
    EXPECT_EQ(lines[0],
              "group\tn\tevaluated\tflagged\tflagged_p\tflagged_p_class\tflagged_p_penalty\t"
              "sex_ratio_p\tsex_ratio_p_class\tsex_ratio_p_penalty\tage_ratio_p\t"
              "age_ratio_p_class\tage_ratio_p_penalty\tdps_weight\tdps_weight_class\t"
              "dps_weight_penalty\tdps_height\tdps_height_class\tdps_height_penalty\tsd\t"
              "sd_class\tsd_penalty\tskewness\tskewness_class\tskewness_penalty\tkurtosis\t"
              "kurtosis_class\tkurtosis_penalty\tscore\tscore_class\tmissing_whz_p\t"
              "dispersion_index\tdispersion_p");
    EXPECT_TRUE(lines[3].isEmpty());
    const QStringList team1 = lines[1].split(QLatin1Char('\t'));
    const QStringList team2 = lines[2].split(QLatin1Char('\t'));
    // 4 columns up front, 8 * 3 for the items, 2 for the score and 3 at the end make 33.
    ASSERT_EQ(team1.size(), 33);
    ASSERT_EQ(team2.size(), 33);
    // Team 1 has seven rows in the table, but the children of 3 and 62 months are outside the
    // check, so n is 5.
    EXPECT_EQ(team1.mid(0, 7), QStringList({"team:1", "5", "5", "0", "0", "Excellent", "0"}));
    // Team 2: the flagged child of six; 1/6 with 17 significant digits.
    EXPECT_EQ(team2.mid(0, 7),
              QStringList({"team:2", "6", "5", "1", "0.20000000000000001", "Problematic", "20"}));
    EXPECT_EQ(team2[30], "0.16666666666666666");  // missing_whz_p
    // The numbers keep the decimal point under each locale and separator, unlike those of the
    // readable report.
    for (const QString& field : team1 + team2) EXPECT_FALSE(field.contains(QLatin1Char(',')));

    const QStringList byCluster =
        FormatPlausibilityTsv(CheckPlausibility(table, PlausibilityGrouping::Cluster))
            .split(QLatin1Char('\n'));
    // A header, three clusters and the empty piece after the last line end.
    ASSERT_EQ(byCluster.size(), 5);
    QStringList groups;
    for (int i = 1; i <= 3; ++i) groups << byCluster[i].section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(groups, QStringList({"cluster:1", "cluster:2", "cluster:3"}));
  });
}

TEST(PlausibilityCheck, TheReportShowsEveryItemWithTheRegionalSeparator) {
  UnderEveryLocale([] {
    const QString report = BuildPlausibilityReport(CheckedSurvey());
    EXPECT_TRUE(report.startsWith("Plausibility check\n\nAll children\n"));
    // Read inside the body because UnderEveryLocale changes it between runs.
    const QChar sep = RegionalDecimalSeparator;
    // The share of 0.1 is shown as a percentage with two decimals, 10.00, with the regional
    // separator in between. The class and the penalty follow after TABs.
    EXPECT_TRUE(report.contains(QStringLiteral("Flagged data (SMART flags of WHZ, % of the "
                                               "evaluated)\t10") +
                                sep + QStringLiteral("00\tProblematic\t20\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("Digit preference score of height\t21") + sep +
                                QStringLiteral("08\tProblematic\t10\n")));
    EXPECT_TRUE(report.contains("Overall score\t46\tProblematic\n"));
    // Besides the part for all children the report has one for each team.
    EXPECT_TRUE(report.contains("Team 1\n"));
    EXPECT_TRUE(report.contains("Team 2\n"));
  });
}

// Six hundred children in 30 clusters drawn at random (a fixed seed), the
// check compared item by item with what R computes from the same texts
// with its own functions (plausibility_check.R beside this file).
TEST(PlausibilityCheck, AGeneratedSurveyAsRComputesIt) {
  const QString rscript = QStandardPaths::findExecutable(QStringLiteral("Rscript"));
  // Skips the test rather than failing it, so the suite also runs on machines without R.
  if (rscript.isEmpty()) GTEST_SKIP() << "R is not installed";
  std::mt19937 random(20261221);
  // The C++ standard fixes the numbers that mt19937 yields but not those of its distributions, so
  // scaling by hand gives the same survey with each standard library. Adding 0.5 before dividing
  // by 2^32 keeps the result strictly between 0 and 1.
  const auto uniform = [&random] { return (random() + 0.5) / 4294967296.0; };
  std::vector<Child> children;
  QStringList weights, heights;
  QString tsv = QStringLiteral("months\tsex\twhz\tweight\theight\tcluster\n");
  for (int i = 0; i < 600; ++i) {
    // 20 children in a row share a cluster: 0 to 19 are in cluster 1, 580 to 599 in cluster 30.
    const int cluster = i / 20 + 1;
    double whz = -0.8 + 0.1 * (cluster % 5);
    // The sum of twelve uniform draws, each less 0.5, has mean 0 and variance 12 / 12 = 1, which
    // comes close to a standard normal value.
    for (int k = 0; k < 12; ++k) whz += uniform() - 0.5;
    if (i % 37 == 0) whz += i % 2 ? 4.2 : -4.5;  // a few far off the mean
    Child c;
    // Ages run from 0 to 66 months, so some children fall outside the check. The blanks in this
    // and the next columns use different primes, so the gaps mostly hit different children. A
    // blank cell skips its draw: changing one of these conditions shifts the numbers drawn after
    // it and makes another survey.
    c.months = i % 53 == 0 ? QString() : QString::number(66 * uniform(), 'f', 2);
    c.sex = i % 41 == 0 ? QString() : uniform() < 0.52 ? QStringLiteral("m") : QStringLiteral("f");
    c.whz = i % 29 == 0 ? QString() : QString::number(whz, 'f', 2);
    c.cluster = i % 47 == 0 ? QString() : QString::number(cluster);
    // Weights with a preference for 0 and 5, heights without.
    const double kg = 6 + 12 * uniform();
    // About three in ten weights are rounded to the nearest half, 8.3 to 8.5 for example. Of the
    // others, those at each eleventh index are written without a decimal.
    weights << (uniform() < 0.3 ? QString::number(std::round(kg * 2) / 2, 'f', 1)
                                : QString::number(kg, 'f', i % 11 == 0 ? 0 : 1));
    heights << QString::number(60 + 50 * uniform(), 'f', 1);
    // R gets the very texts that the table gets, in the order of the header line. Rounding them
    // for one side alone would make the comparison fail.
    tsv += QStringList({c.months, c.sex, c.whz, weights.last(), heights.last(), c.cluster})
               .join(QLatin1Char('\t')) +
           QLatin1Char('\n');
    children.push_back(c);
  }
  TextTable table = MakeSurvey(children);
  for (int r = 1; r <= 600; ++r) {
    // The lists count from 0 and the table's children from 1.
    table.setText(Weight, r, weights[r - 1]);
    table.setText(Height, r, heights[r - 1]);
  }

  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("children.tsv")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(tsv.toUtf8());
  // R runs as a separate process, so the data must have left the buffer before it starts.
  file.close();
  QProcess r;
  r.start(rscript, {QStringLiteral(MENSOR_SOURCE_DIR "/tests/survey/plausibility_check.R"),
                    file.fileName()});
  ASSERT_TRUE(r.waitForFinished(60000));
  // If the script fails, its error output becomes the message of the test.
  ASSERT_EQ(r.exitCode(), 0) << r.readAllStandardError().toStdString();
  const QStringList fields =
      QString::fromUtf8(r.readAllStandardOutput()).trimmed().split(QLatin1Char('\t'));
  // Three counts, the eight items, the share of missing WHZ, and the dispersion index with its
  // p-value.
  ASSERT_EQ(fields.size(), 14);
  std::vector<double> expected;
  for (const QString& f : fields) expected.push_back(f.toDouble());

  UnderEveryLocale([&] {
    const PlausibilityResult p = CheckPlausibility(table, PlausibilityGrouping::All).front();
    EXPECT_EQ(p.n, expected[0]);
    EXPECT_EQ(p.evaluated, expected[1]);
    EXPECT_EQ(p.flagged, expected[2]);
    // Makes sure that the drawn survey has flagged children, so that leaving them out is really
    // put to the test.
    EXPECT_GT(p.flagged, 5);
    for (size_t i = 0; i < kPlausibilityItemCount; ++i) {
      SCOPED_TRACE(kPlausibilityItemNames[i]);
      ASSERT_TRUE(p.items[i].value);
      // The items start after the three counts, so item i is field 3 + i, up to field 10.
      ExpectRelative(*p.items[i].value, expected[3 + i], 1e-9);
    }
    // None of these three figures can be negative, so -1 makes a missing one fail.
    ExpectRelative(p.missingWhz.value_or(-1), expected[11], 1e-9);
    ExpectRelative(p.dispersionIndex.value_or(-1), expected[12], 1e-9);
    ExpectRelative(p.dispersionP.value_or(-1), expected[13], 1e-9);
  });
}

}  // namespace
