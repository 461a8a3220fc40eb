/*
 * Checks chart codes in both directions: valid ones are parsed, compared field by field and turned
 * back into text, while malformed ones must give no result.
 */
#include "charts/chart_code.h"

#include <gtest/gtest.h>

#include "common/qstring_print.h"

namespace {

TEST(ChartCodeTest, EveryCodeTheWindowBuildsReadsBackTheSame) {
  struct Case {
    const char* code;
    Indicator indicator;
    // WL and WH both map to Indicator::Whz, so in this table only this flag tells them apart.
    bool standing;
    bool multiple;
    bool percent;
    bool byAge;
  };
  const Case cases[] = {
      {"WA", Indicator::Waz, false, false, false, true},
      {"HA_is", Indicator::Haz, false, true, false, true},
      {"WL_percent", Indicator::Whz, false, false, true, false},
      {"WH_is_percent", Indicator::Whz, true, true, true, false},
      {"BMI_is", Indicator::Baz, false, true, false, true},
      {"HC", Indicator::Hcz, false, false, false, true},
      {"MUAC_is_percent", Indicator::Muacz, false, true, true, true},
      {"TSF", Indicator::Tsfz, false, false, false, true},
      {"SSF_is", Indicator::Ssfz, false, true, false, true},
  };
  for (const Case& c : cases) {
    const std::optional<ParsedChartCode> parsed = ParsedChartCode::Parse(c.code);
    // Stops the test here on an empty optional, because the checks below dereference it.
    ASSERT_TRUE(parsed) << c.code;
    EXPECT_EQ(parsed->indicator, c.indicator) << c.code;
    EXPECT_EQ(parsed->standing, c.standing) << c.code;
    EXPECT_EQ(parsed->multiple, c.multiple) << c.code;
    EXPECT_EQ(parsed->percent, c.percent) << c.code;
    EXPECT_EQ(parsed->byAge(), c.byAge) << c.code;
    EXPECT_EQ(parsed->text(), c.code);
  }
}

// Matching is exact: lower case, a trailing underscore, extra letters or suffixes out of order
// (_is must precede _percent) are all refused.
TEST(ChartCodeTest, AnythingElseIsNoChart) {
  // "first" is the calculator's code before its first computation.
  for (const char* code : {"", "first", "XX", "wa", "WA_percent_is", "WA_", "WAX", "BMI_is_"})
    EXPECT_FALSE(ParsedChartCode::Parse(code)) << code;
}

}  // namespace
