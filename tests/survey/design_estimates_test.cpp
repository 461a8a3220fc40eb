// Estimates under the survey's design on surveys small enough to work out
// by hand: cluster totals of the linearised values, the t interval on the
// logit scale, design effects; and the t quantile against R's qt().
#include "survey/design_estimates.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>
#include <string>

#include "report_test_support.h"

namespace {

using report_test::Child;
using report_test::MakeSurvey;

TEST(StudentTQuantile, AgreesWithR) {
  // qt(p, df) of R 4, printed with 17 digits.
  struct Case {
    double p, df, t;
  } cases[] = {
      {0.975, 1, 12.706204736174694},     {0.975, 2, 4.3026527297494619},
      {0.975, 3, 3.1824463052837078},     {0.975, 4, 2.7764451051977934},
      {0.975, 5, 2.5705818356363137},     {0.975, 9, 2.2621571627982049},
      {0.975, 10, 2.2281388519862739},    {0.975, 29, 2.0452296421327034},
      {0.975, 30, 2.0422724563012378},    {0.975, 59, 2.000995378088267},
      {0.975, 100, 1.9839715185235516},   {0.975, 999, 1.9623414611334493},
      {0.975, 99999, 1.9599877077718442}, {0.995, 1, 63.656741162871526},
      {0.995, 3, 5.8409093097333544},     {0.995, 30, 2.7499956535672254},
      {0.995, 99999, 2.5758784704000521}, {0.9, 1, 3.0776835371752544},
      {0.9, 10, 1.3721836411103356},      {0.9, 999, 1.2823995700373976},
      {0.6, 1, 0.32491969623290634},      {0.6, 29, 0.2556836345712562},
      {0.6, 99999, 0.25334777716392021},  {0.025, 1, -12.706204736174707},
      {0.025, 29, -2.0452296421327039},   {0.025, 999, -1.9623414611334495},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p " << c.p << " df " << c.df);
    EXPECT_NEAR(StudentTQuantile(c.p, c.df), c.t, 1e-12 * std::fabs(c.t));
  }
  EXPECT_EQ(StudentTQuantile(0.5, 7), 0.0);
}

// A child of the hand-worked surveys: its cluster cell, "Wt factor" cell
// and WHZ (none: the cell is empty); `oedema` children have no WHZ.
struct Kid {
  const char* cluster;
  const char* weight;
  std::optional<double> whz;
  bool oedema = false;
};

struct Expected {
  std::optional<double> p, se, lo, hi, deff;
};

struct Case {
  const char* name;
  std::vector<Kid> kids;
  SurveyDesign design;
  int n, clusters;
  Expected l2;  // below -2 SD
  Expected mean;
};

// t(0.975, 1) = 12.706204736174694, t(0.975, 2) = 4.3026527297494619,
// t(0.975, 4) = 2.7764451051977934.
const Case kCases[] = {
    // p = 3/5. Cluster totals Z_c = (sum w y - p sum w) / sum w: (1 - 1.8) / 5
    // and (2 - 1.2) / 5, so V = 2 * 2 * 0.16^2 = 0.1024, SE 0.32;
    // s^2 = 5/4 * 0.6 * 0.4 = 0.3, deff = 0.1024 / (0.3 / 5) = 1.70667.
    // Mean -1.5: Z_c = (-2.5 + 4.5) / 5, (-5 + 3) / 5; V = 0.64, SE 0.8;
    // s^2 = 7.5 / 4, deff = 0.64 / 0.375.
    {"two clusters of unequal size",
     {{"1", "", -2.5}, {"1", "", 0}, {"1", "", 0}, {"2", "", -2.5}, {"2", "", -2.5}},
     SurveyDesign::Cluster,
     5,
     2,
     {0.6, 0.32, 6.583321935280422e-08, 0.9999999707407903, 0.1024 / 0.06},
     {-1.5, 0.8, -1.5 - 12.706204736174694 * 0.8, -1.5 + 12.706204736174694 * 0.8, 0.64 / 0.375}},
    // Every row its own cluster: Z_i = (y_i - 0.6) / 5, V = 5/4 * 0.048 =
    // 0.06, deff exactly 1 without weights.
    {"the same as a simple random sample",
     {{"1", "", -2.5}, {"1", "", 0}, {"1", "", 0}, {"2", "", -2.5}, {"2", "", -2.5}},
     SurveyDesign::SimpleRandom,
     5,
     5,
     {0.6, std::sqrt(0.06), 0.08104502142127222, 0.9622817246844791, 1.0},
     {-1.5, std::sqrt(0.375), -1.5 - 2.7764451051977934 * std::sqrt(0.375),
      -1.5 + 2.7764451051977934 * std::sqrt(0.375), 1.0}},
    // Sum of weights 8, p = 3/8: Z_c = (2 - 1.5) / 8 and (1 - 1.5) / 8, V =
    // 2 * 2 * 0.0625^2 = 0.015625; s^2 = 5/4 * 0.375 * 0.625 (n counts
    // children, not weights).
    {"sampling weights",
     {{"1", "2", -2.5}, {"1", "1", 0}, {"1", "1", 0}, {"2", "1", -2.5}, {"2", "3", 0}},
     SurveyDesign::Cluster,
     5,
     2,
     {0.375, 0.125, 0.0006835901788330165, 0.9981034432233946,
      0.015625 / (1.25 * 0.375 * 0.625 / 5)},
     {-7.5 / 8, {}, {}, {}, {}}},
    // One cluster: an estimate, but no variance.
    {"a single cluster",
     {{"4", "", -2.5}, {"4", "", 0}, {"4", "", 1}},
     SurveyDesign::Cluster,
     3,
     1,
     {1.0 / 3, {}, {}, {}, {}},
     {-0.5, {}, {}, {}, {}}},
    // Nobody below -2: SE 0, no interval, no design effect.
    {"p = 0",
     {{"1", "", 0}, {"1", "", -1}, {"2", "", 0.5}},
     SurveyDesign::Cluster,
     3,
     2,
     {0.0, 0.0, {}, {}, {}},
     {-0.5 / 3, {}, {}, {}, {}}},
    // Two rows without a readable cluster are two more clusters: Z = 0,
    // 0.125, -0.125, V = 3/2 * 2 * 0.125^2; s^2 = 4/3 * 0.25, deff = V * 12.
    {"rows without a cluster",
     {{"1", "", -2.5}, {"1", "", 0}, {"", "", -2.5}, {"x", "", 0}},
     SurveyDesign::Cluster,
     4,
     3,
     {0.5, std::sqrt(0.046875), 0.023517624846884945, 0.976482375153115, 0.5625},
     {-1.25, {}, {}, {}, {}}},
    // "0" is a cluster number like any other (two clusters, not four); both
    // clusters alike: SE 0, the interval p itself, design effect 0.
    {"cluster 0",
     {{"0", "", -2.5}, {"0", "", 0}, {"1", "", -2.5}, {"1", "", 0}},
     SurveyDesign::Cluster,
     4,
     2,
     {0.5, 0.0, 0.5, 0.5, 0.0},
     {-1.25, 0.0, -1.25, -1.25, 0.0}},
    // A child with oedema counts below -2 and in N, not in the mean: mean
    // -1.25 over four, Z_c = (-2.5 + 3.75) / 4, (-2.5 + 1.25) / 4, V =
    // 0.390625; s^2 = 4/3 * 6.25 / 4, deff 0.75.
    {"oedema",
     {{"1", "", -2.5}, {"1", "", 0}, {"1", "", 0}, {"2", "", -2.5}, {"2", "", {}, true}},
     SurveyDesign::Cluster,
     5,
     2,
     {0.6, 0.32, 6.583321935280422e-08, 0.9999999707407903, 0.1024 / 0.06},
     {-1.25, 0.625, -1.25 - 12.706204736174694 * 0.625, -1.25 + 12.706204736174694 * 0.625, 0.75}},
};

void ExpectFigure(const char* what, const std::optional<double>& got,
                  const std::optional<double>& want) {
  SCOPED_TRACE(what);
  ASSERT_EQ(got.has_value(), want.has_value());
  if (want) {
    EXPECT_NEAR(*got, *want, 1e-12 * std::max(1.0, std::fabs(*want)));
  }
}

void ExpectEstimate(const DesignEstimate& got, const Expected& want) {
  ExpectFigure("p", got.p, want.p);
  if (want.se || want.lo || want.deff) {
    ExpectFigure("se", got.se, want.se);
    ExpectFigure("lo", got.lo, want.lo);
    ExpectFigure("hi", got.hi, want.hi);
    ExpectFigure("deff", got.deff, want.deff);
  }
}

// The regional formats of C, en_US, en_GB and de_DE.
struct Regional {
  const char* locale;
  char decimal;
};
constexpr Regional kLocales[] = {
    {"C", '.'}, {"en_US.UTF-8", '.'}, {"en_GB.UTF-8", '.'}, {"de_DE.UTF-8", ','}};

class DesignEstimatesTest : public ::testing::Test {
 protected:
  void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }
  report_test::ReportLanguage language_;
  std::string previous_ = std::setlocale(LC_ALL, nullptr);
};

std::vector<Child> Children(const std::vector<Kid>& kids, char decimal) {
  std::vector<Child> children;
  for (const Kid& k : kids) {
    Child c;
    c.cluster = QString::fromLatin1(k.cluster);
    c.weight = QString::fromLatin1(k.weight);
    if (k.whz) c.whz = QString::number(*k.whz, 'f', 2).replace(QLatin1Char('.'), decimal);
    if (k.oedema) c.oedema = QStringLiteral("y");
    children.push_back(c);
  }
  return children;
}

TEST_F(DesignEstimatesTest, HandWorkedSurveys) {
  for (const Regional& regional : kLocales) {
    std::setlocale(LC_ALL, regional.locale);
    RegionalDecimalSeparator = QLatin1Char(regional.decimal);
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << regional.locale << ": " << c.name);
      const SurveySample sample(MakeSurvey(Children(c.kids, regional.decimal)), {});
      DesignEstimator estimator(sample, c.design);
      const DesignEstimates e = estimator.Estimate(Indicator::Whz, SurveySet::All(), {});
      EXPECT_EQ(e.n_children(), c.n);
      EXPECT_EQ(e.clusters(), c.clusters);
      {
        SCOPED_TRACE("below -2");
        ExpectEstimate(e.proportions[1], c.l2);
      }
      {
        SCOPED_TRACE("mean");
        ExpectEstimate(e.mean, c.mean);
      }
    }
  }
}

TEST_F(DesignEstimatesTest, NoChildOrOnlyWeightZero) {
  for (const std::vector<Kid>& kids :
       {std::vector<Kid>{}, std::vector<Kid>{{"1", "0", -2.5}, {"2", "0", 0}}}) {
    const SurveySample sample(MakeSurvey(Children(kids, '.')), {});
    DesignEstimator estimator(sample, SurveyDesign::Cluster);
    const DesignEstimates e = estimator.Estimate(Indicator::Whz, SurveySet::All(), {});
    EXPECT_EQ(e.n_children(), static_cast<int>(kids.size()));
    for (const DesignEstimate& p : e.proportions) {
      EXPECT_FALSE(p.p.has_value());
    }
    EXPECT_FALSE(e.mean.p.has_value());
  }
}

// A pass after another leaves nothing behind in the cluster sums, and the
// sets and age ranges are those of the weighted counts.
TEST_F(DesignEstimatesTest, PassesOfSetsAndAgesAreTheCountedChildren) {
  std::vector<Child> children = Children(
      {{"1", "", -2.5}, {"1", "", 0}, {"1", "", 0}, {"2", "", -2.5}, {"2", "", -2.5}}, '.');
  children[0].sex = QStringLiteral("f");
  children[3].months = QStringLiteral("5.00");
  const SurveySample sample(MakeSurvey(children), {});
  DesignEstimator estimator(sample, SurveyDesign::Cluster);
  for (int twice = 0; twice < 2; ++twice) {
    const DesignEstimates boys = estimator.Estimate(Indicator::Whz, SurveySet::Boys(), {});
    EXPECT_EQ(boys.n_children(), 4);
    EXPECT_DOUBLE_EQ(*boys.proportions[1].p, 0.5);
    const DesignEstimates older =
        estimator.Estimate(Indicator::Whz, SurveySet::All(), AgeRange{6, 60});
    EXPECT_EQ(older.n_children(), 4);
    EXPECT_EQ(older.clusters(), 2);
    const StatisticsResult counts =
        sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), AgeRange{6, 60});
    EXPECT_DOUBLE_EQ(*older.proportions[1].p, counts.L2 / counts.N());
    EXPECT_DOUBLE_EQ(*older.mean.p, counts.mean);
  }
  EXPECT_EQ(estimator.TableClusters(), 2);

  // Several sets and ranges in one sweep give what each pass gives alone.
  const std::vector<DesignEstimator::PassSelection> passes = {{SurveySet::All(), std::nullopt},
                                                              {SurveySet::Boys(), AgeRange{6, 60}},
                                                              {SurveySet::Girls(), std::nullopt},
                                                              {SurveySet::All(), AgeRange{0, 5}},
                                                              {SurveySet::Boys(), std::nullopt}};
  const std::vector<DesignEstimates> together = estimator.EstimatePasses(Indicator::Whz, passes);
  ASSERT_EQ(together.size(), passes.size());
  for (size_t i = 0; i < passes.size(); ++i) {
    SCOPED_TRACE(i);
    const DesignEstimates alone = estimator.Estimate(Indicator::Whz, passes[i].set, passes[i].ages);
    EXPECT_EQ(together[i].n_children(), alone.n_children());
    EXPECT_EQ(together[i].clusters(), alone.clusters());
    for (size_t x = 0; x < 5; ++x) {
      ExpectFigure("p", together[i].proportions[x].p, alone.proportions[x].p);
      ExpectFigure("se", together[i].proportions[x].se, alone.proportions[x].se);
      ExpectFigure("hi", together[i].proportions[x].hi, alone.proportions[x].hi);
    }
    ExpectFigure("mean", together[i].mean.p, alone.mean.p);
    ExpectFigure("mean se", together[i].mean.se, alone.mean.se);
    ExpectFigure("mean deff", together[i].mean.deff, alone.mean.deff);
  }
}

TEST_F(DesignEstimatesTest, ReportRowAndTsvColumns) {
  for (const Regional& regional : kLocales) {
    SCOPED_TRACE(regional.locale);
    std::setlocale(LC_ALL, regional.locale);
    RegionalDecimalSeparator = QLatin1Char(regional.decimal);
    const SurveySample sample(MakeSurvey(Children(kCases[5].kids, regional.decimal)), {});
    DesignEstimator estimator(sample, SurveyDesign::Cluster);
    const DesignEstimates e = estimator.Estimate(Indicator::Whz, SurveySet::All(), {});
    const StatisticsResult r = sample.DeskripStatCont(Indicator::Whz, SurveySet::All(), {});

    QString row;
    AppendDesignStatisticsRow(row, QStringLiteral("Total:"), false, r, e);
    AppendDesignEffectRow(row, e);
    QString want = QString::fromUtf8(
        "Total:\t4\t 0.0\t–\t50.0\t(2.4%, 97.6%) \t-1.25\t1.44\n"
        "Design effect:\t\t–\t\t0.56\n");
    want.replace(QLatin1Char('.'), QLatin1Char(regional.decimal));
    EXPECT_EQ(row, want);

    QString line;
    AppendDesignColumns(line, e, false);
    const QStringList cells = line.split(QLatin1Char('\t'));
    const QStringList names = DesignColumnsHeader().split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), names.size());
    auto cell = [&](const char* name) {
      return cells[static_cast<int>(names.indexOf(QLatin1String(name)))];
    };
    EXPECT_EQ(cell("n_children"), QStringLiteral("4"));
    EXPECT_EQ(cell("clusters"), QStringLiteral("3"));
    // L3: p 0 with SE 0, nothing else; H1..H3 not shown in a short row.
    for (const char* name : {"dp_L3", "dse_L3"}) EXPECT_EQ(cell(name), QStringLiteral("0"));
    for (const char* name : {"dlo_L3", "dhi_L3", "deff_L3", "dp_H1", "deff_H3"}) {
      EXPECT_EQ(cell(name), QString()) << name;
    }
    EXPECT_EQ(cell("dp_L2"), QStringLiteral("0.5"));
    // 17 significant digits, a point whatever the regional formats.
    const QString se = cell("dse_L2");
    EXPECT_TRUE(se.startsWith(QLatin1String("0.2165063509461")) && se.size() == 19)
        << se.toStdString();
    EXPECT_NEAR(se.toDouble(), std::sqrt(0.046875), 1e-16);
    EXPECT_EQ(cell("dmean"), QStringLiteral("-1.25"));
  }
}

}  // namespace
