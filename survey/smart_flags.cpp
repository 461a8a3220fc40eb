/*
 * Takes one pass over the survey table to average each flagged indicator, then judges single
 * z-scores against those averages. The means have to be computed over the whole survey first,
 * because the caller hands them to every later decision and nothing is kept here between calls.
 */
#include "survey/smart_flags.h"

#include <cmath>
#include <limits>

#include "common/text.h"
#include "survey/survey_columns.h"

bool InSmartAgeRange(double months) {
  return months != MISSING_VALUE && months >= 6 && months < 60;
}

SmartMeans ComputeSmartMeans(const TextTable& table) {
  using namespace SurveyColumn;
  IndicatorArray<double> sum{};
  IndicatorArray<int> count{};
  for (int r = 1; r < table.rowCount(); ++r) {
    const QStringView monthsText = table.textView(Months, r);
    if (monthsText.isEmpty() || !InSmartAgeRange(ParseReal(monthsText))) continue;
    for (const Indicator k : kSmartIndicators) {
      const QStringView text = table.textView(Info(k).survey_column, r);
      if (text.isEmpty()) continue;
      const double z = ParseReal(text);
      if (z == MISSING_VALUE) continue;
      sum[k] += z;
      ++count[k];
    }
  }
  SmartMeans means;
  for (const Indicator k : kSmartIndicators)
    if (count[k] > 0) means[k] = sum[k] / count[k];
  return means;
}

bool IsSmartFlag(double z, std::optional<double> mean) {
  return mean && z != MISSING_VALUE && std::fabs(z - *mean) > kSmartFlagDistance;
}

bool SmartZScoreCounts(Indicator indicator, bool zEmpty, double z, double months,
                       const SmartMeans& means, const ZScoreLimits& limits, char selector) {
  if (!HasSmartFlags(indicator))
    return ZScoreCounts(zEmpty, z, months, false, limits, selector, false);
  // An empty cell skips the flag test and is left to ZScoreCounts. With a mean of -0.8, a z-score
  // of -3.9 lies 3.1 away and is refused, while -3.7 lies 2.9 away and goes on.
  if (!zEmpty && IsSmartFlag(z, means[indicator])) return false;
  // Infinite bounds keep the fixed limits from excluding a z-score that passed the flag test.
  constexpr double kAny = std::numeric_limits<double>::infinity();
  return ZScoreCounts(zEmpty, z, months, false, {-kAny, kAny}, selector, false);
}
