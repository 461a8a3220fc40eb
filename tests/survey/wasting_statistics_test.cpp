// MUAC and combined wasting of the children of 6 to 59 months: who counts,
// the cut-offs in millimetres, oedema, weights and the mean MUAC.
#include "survey/wasting_statistics.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "report_test_support.h"
#include "survey/survey_report.h"

namespace {

using report_test::Child;
using report_test::MakeSurvey;

// The locales the tests run under, with their decimal sign.
struct TestLocale {
  const char* name;
  QChar decimal;
};
// Three of the four use a point and de_DE a comma, so a body that builds its texts from the sign
// is tried with both.
constexpr TestLocale kLocales[] = {
    {"C", '.'}, {"en_US.UTF-8", '.'}, {"en_GB.UTF-8", '.'}, {"de_DE.UTF-8", ','}};

// Runs `body` once under each locale, with the regional decimal sign set as
// that locale has it; both come back afterwards.
template <typename Body>
void UnderEachLocale(Body body) {
  // Copied into a string because the pointer from setlocale may be overwritten by the next
  // setlocale call, and the loop makes several.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const QChar separator = RegionalDecimalSeparator;
  for (const TestLocale& locale : kLocales) {
    SCOPED_TRACE(locale.name);
    // A null return leaves the process locale as it was. The failure is recorded without ending
    // the test, and `continue` skips the body, so the remaining locales still run and the restore
    // after the loop is reached.
    if (std::setlocale(LC_ALL, locale.name) == nullptr) {
      ADD_FAILURE() << "locale " << locale.name << " is not installed";
      continue;
    }
    // Set only once the C locale has switched, so the body sees the two in agreement.
    RegionalDecimalSeparator = locale.decimal;
    body(locale.decimal);
  }
  std::setlocale(LC_ALL, previous.c_str());
  RegionalDecimalSeparator = separator;
}

// "12.5" with the given decimal sign, as a file of that region holds it.
QString Regional(const char* number, QChar decimal) {
  // A text without a point comes back unchanged: "12,5" stays "12,5" even where the sign is a
  // point, so such cases also test a comma under a point locale.
  return QString::fromLatin1(number).replace(QLatin1Char('.'), decimal);
}

// Sums of weights, not numbers of children, hence doubles: one child of weight 2.5 is expected as
// 2.5. In the expected values an oedema child adds to E, L3 and L2 but not to T, and a severe one
// adds to L2 as well as L3.
struct Counts {
  double T, E, L3, L2;
};

// Non-fatal checks, so one wrong field does not hide the others; `what` names the table row in
// each message.
void ExpectCounts(const StatisticsResult& r, Counts want, const char* what) {
  EXPECT_DOUBLE_EQ(r.T, want.T) << what;
  EXPECT_DOUBLE_EQ(r.E, want.E) << what;
  EXPECT_DOUBLE_EQ(r.L3, want.L3) << what;
  EXPECT_DOUBLE_EQ(r.L2, want.L2) << what;
  // Checked for every result, so no caller lists these three. Only their sum is compared.
  EXPECT_DOUBLE_EQ(r.H1 + r.H2 + r.H3, 0) << what;
}

class WastingTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so this is constructed before the test body
  // and destroyed after it.
  report_test::ReportLanguage language_;
};

// One child alone in a survey: what it counts for in MUAC and in combined
// wasting (T, E, severe, global).
TEST_F(WastingTest, WhoCountsAndWhere) {
  struct Case {
    const char* what;
    Child child;
    Counts muac, combined;
    // Defaulted so that only the flag-mode cases at the end of the table need to give it.
    bool flagMode = false;
  };
  // A field left out keeps Child's default. Both limits are tested from either side: 5.99 months
  // is out and 59.99 in, 11.49 cm (114.9 mm) is severe and 11.5 cm (115 mm) is not. In combined
  // wasting the worse of the two readings decides, and an unusable WHZ still leaves the child
  // counted by its MUAC: WHZ -5.50 with MUAC 13.0 gives T = 1.
  const Case cases[] = {
      {"5 months", {.months = "5.00", .muac = "11.0"}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"5.99 months", {.months = "5.99", .muac = "11.0"}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"6 months", {.months = "6.00", .muac = "11.0"}, {1, 0, 1, 1}, {1, 0, 1, 1}},
      {"59 months", {.months = "59.00", .muac = "11.0"}, {1, 0, 1, 1}, {1, 0, 1, 1}},
      {"59.99 months", {.months = "59.99", .muac = "11.0"}, {1, 0, 1, 1}, {1, 0, 1, 1}},
      {"60 months", {.months = "60.00", .muac = "11.0"}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"age unknown", {.months = "", .muac = "11.0"}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"MUAC 11.4", {.muac = "11.4"}, {1, 0, 1, 1}, {1, 0, 1, 1}},
      {"MUAC 11.5: not below 115 mm", {.muac = "11.5"}, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {"MUAC 12.4", {.muac = "12.4"}, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {"MUAC 12.5: not below 125 mm", {.muac = "12.5"}, {1, 0, 0, 0}, {1, 0, 0, 0}},
      {"MUAC 11.49", {.muac = "11.49"}, {1, 0, 1, 1}, {1, 0, 1, 1}},
      {"MUAC 12,5 typed with a comma", {.muac = "12,5"}, {1, 0, 0, 0}, {1, 0, 0, 0}},
      {"MUAC 12,4 typed with a comma", {.muac = "12,4"}, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {"MUAC not a number", {.muac = "abc"}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"MUAC 0", {.muac = "0"}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"oedema alone", {.oedema = "y", .flag = "5"}, {0, 1, 1, 1}, {0, 1, 1, 1}},
      {"oedema with MUAC and WHZ",
       {.whz = " 1.00", .oedema = "y", .muac = "14.0"},
       {0, 1, 1, 1},
       {0, 1, 1, 1}},
      {"oedema at 5 months", {.months = "5.00", .oedema = "y"}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"WHZ -2.5 alone", {.whz = "-2.50"}, {0, 0, 0, 0}, {1, 0, 0, 1}},
      {"WHZ -3.5 alone", {.whz = "-3.50"}, {0, 0, 0, 0}, {1, 0, 1, 1}},
      {"WHZ -3.5, MUAC 13.0", {.whz = "-3.50", .muac = "13.0"}, {1, 0, 0, 0}, {1, 0, 1, 1}},
      {"WHZ 0.5, MUAC 11.9", {.whz = " 0.50", .muac = "11.9"}, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {"WHZ -2.5, MUAC 11.0", {.whz = "-2.50", .muac = "11.0"}, {1, 0, 1, 1}, {1, 0, 1, 1}},
      // Outside the plausible range (-5 .. 5): the WHZ does not count.
      {"implausible WHZ", {.whz = "-5.50"}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"implausible WHZ, MUAC 13.0", {.whz = "-5.50", .muac = "13.0"}, {1, 0, 0, 0}, {1, 0, 0, 0}},
      {"weight 3", {.weight = "3", .muac = "11.0"}, {3, 0, 3, 3}, {3, 0, 3, 3}},
      {"weight 2.5 with oedema",
       {.oedema = "y", .weight = "2.5"},
       {0, 2.5, 2.5, 2.5},
       {0, 2.5, 2.5, 2.5}},
      // Flag mode: the flag decides for the WHZ, not for the MUAC reading.
      {"flag 1: WHZ left out",
       {.whz = "-2.50", .flag = "1", .muac = "13.0"},
       {1, 0, 0, 0},
       {1, 0, 0, 0},
       true},
      {"flag 0", {.whz = "-2.50", .flag = "0", .muac = "13.0"}, {1, 0, 0, 0}, {1, 0, 0, 1}, true},
      {"flag 5 from oedema alone", {.oedema = "y", .flag = "5"}, {0, 1, 1, 1}, {0, 1, 1, 1}, true},
      {"flag 7 with oedema", {.oedema = "y", .flag = "7"}, {0, 0, 0, 0}, {0, 0, 0, 0}, true},
  };
  UnderEachLocale([&](QChar decimal) {
    for (const Case& c : cases) {
      // A fresh copy for each locale, since the table is const and must keep its points for the
      // next round.
      Child child = c.child;
      // What the file of this region holds: its decimal sign in the
      // readings typed with a point.
      child.muac = Regional(child.muac.toLatin1().constData(), decimal);
      child.weight = Regional(child.weight.toLatin1().constData(), decimal);
      StatisticsOptions options;
      options.flagZeroOnly = c.flagMode;
      // Both indicators are computed from the same sample, so a difference between the two
      // expectations comes from the indicator alone.
      const SurveySample sample(MakeSurvey({child}), options);
      ExpectCounts(WastingPass(sample, WastingIndicator::Muac, SurveySet::All(), {}), c.muac,
                   c.what);
      ExpectCounts(WastingPass(sample, WastingIndicator::Combined, SurveySet::All(), {}),
                   c.combined, c.what);
    }
  });
}

TEST_F(WastingTest, MeanMuacInCentimetresWithoutOedemaAndNoMeanForCombined) {
  UnderEachLocale([](QChar decimal) {
    // The oedema child's 9.0 must stay out of the mean: with it the result would be (12 + 42 + 9)
    // / 5 = 12.6. The last child has no MUAC, so it counts in combined wasting only.
    const SurveySample sample(MakeSurvey({{.muac = Regional("12.0", decimal)},
                                          {.weight = "3", .muac = Regional("14.0", decimal)},
                                          {.oedema = "y", .muac = Regional("9.0", decimal)},
                                          {.whz = "-1.00"}}),
                              {});
    const StatisticsResult muac = WastingPass(sample, WastingIndicator::Muac, SurveySet::All(), {});
    ExpectCounts(muac, {4, 1, 1, 2}, "MUAC");
    EXPECT_TRUE(muac.hasMean);
    EXPECT_DOUBLE_EQ(muac.mean, 13.5);  // (12 + 3 * 14) / 4
    EXPECT_DOUBLE_EQ(muac.sd, 1.0);     // sqrt((2.25 + 3 * 0.25) / 3)

    const StatisticsResult combined =
        WastingPass(sample, WastingIndicator::Combined, SurveySet::All(), {});
    // One more in T than for MUAC, from the child with only a WHZ; -1.00 is not wasted, so L3 and
    // L2 stay the same.
    ExpectCounts(combined, {5, 1, 1, 2}, "combined");
    EXPECT_FALSE(combined.hasMean);
    QString row;
    AppendStatisticsRow(row, QStringLiteral("Total:"), false, combined);
    // The total is T + E = 6, and the shares are 1/6 = 16.7% and 2/6 = 33.3%. With no mean the row
    // ends after the second interval, and its numbers carry the regional decimal sign.
    EXPECT_EQ(row, QStringLiteral("Total:\t6\t16") + decimal + "7\t(0" + decimal + "0%, 54" +
                       decimal + "8%) \t33" + decimal + "3\t(0" + decimal + "0%, 79" + decimal +
                       "4%) \n");
  });
}

TEST_F(WastingTest, SetsAndAgeRows) {
  // The fourth child, 3 months old, must appear in no result: "all" gives 3, cluster 1 gives 1,
  // and "0-5" gives 0 although the age matches.
  const SurveySample sample(
      MakeSurvey({{.sex = "m", .months = "8.00", .cluster = "1", .muac = "11.0"},
                  {.sex = "f", .months = "50.00", .cluster = "2", .muac = "12.0"},
                  {.sex = "f", .months = "59.50", .cluster = "2", .muac = "13.0"},
                  {.sex = "m", .months = "3.00", .cluster = "1", .muac = "10.0"}}),
      {});
  struct Case {
    const char* what;
    SurveySet set;
    // Empty means no narrowing by age; the limit of 6 to 59 months still applies.
    std::optional<AgeRange> ages;
    Counts muac;
  } cases[] = {
      {"all", SurveySet::All(), {}, {3, 0, 1, 2}},
      {"boys", SurveySet::Boys(), {}, {1, 0, 1, 1}},
      {"girls", SurveySet::Girls(), {}, {2, 0, 0, 1}},
      {"cluster 1", SurveySet::OfCluster(1), {}, {1, 0, 1, 1}},
      {"cluster 2", SurveySet::OfCluster(2), {}, {2, 0, 0, 1}},
      {"cluster 3", SurveySet::OfCluster(3), {}, {0, 0, 0, 0}},
      {"6-11", SurveySet::All(), AgeRange{6, 11}, {1, 0, 1, 1}},
      {"48-59", SurveySet::All(), AgeRange{48, 59}, {2, 0, 0, 1}},
      {"0-5", SurveySet::All(), AgeRange{0, 5}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ExpectCounts(WastingPass(sample, WastingIndicator::Muac, c.set, c.ages), c.muac, c.what);
  }

  struct Group {
    AgeRange group;
    // The part of the group that lies within 6 to 59 months, so 3-8 becomes 6-8. Here nullopt
    // means that no part is left. Passed on to WastingPass it would mean no age limit and count
    // every eligible child, so callers must tell the two apart.
    std::optional<AgeRange> within;
  } groups[] = {{{0, 5}, std::nullopt},       {{6, 11}, AgeRange{6, 11}},
                {{48, 60}, AgeRange{48, 59}}, {{0, 60}, AgeRange{6, 59}},
                {{3, 8}, AgeRange{6, 8}},     {{60, 70}, std::nullopt}};
  for (const Group& g : groups) {
    EXPECT_EQ(WastingAgeGroup(g.group), g.within) << g.group.lower << "-" << g.group.upper;
  }
}

TEST_F(WastingTest, MuacMillimetresOfTypedReadings) {
  struct Case {
    const char* text;
    // Empty where the text holds no usable reading: blank, zero, negative, or with anything but
    // blanks after the number.
    std::optional<double> mm;
  } cases[] = {{"12.5", 125.0},      {"12,5", 125.0},    {"11.5", 115.0},
               {" 13.25 ", 132.5},   {"12.49", 124.9},   {"0", std::nullopt},
               {"-1", std::nullopt}, {"", std::nullopt}, {"12.5cm", std::nullopt}};
  // The sign is ignored on purpose: the same texts, with point and with comma, must give the same
  // millimetres under every locale.
  UnderEachLocale([&](QChar) {
    for (const Case& c : cases) {
      // Compares the doubles exactly, without tolerance. The cut-offs depend on it: 11.5 has to
      // become 115.0 and not a value just below, which would count as severe.
      EXPECT_EQ(MuacMillimetres(QString::fromLatin1(c.text)), c.mm) << c.text;
    }
  });
}

}  // namespace
