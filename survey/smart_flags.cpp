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
  std::array<double, 3> sum{};
  std::array<int, 3> count{};
  for (int r = 1; r < table.rowCount(); ++r) {
    const QStringView monthsText = table.textView(Months, r);
    if (monthsText.isEmpty() || !InSmartAgeRange(ParseReal(monthsText))) continue;
    for (size_t k = 0; k < 3; ++k) {
      const QStringView text = table.textView(Whz + static_cast<int>(k), r);
      if (text.isEmpty()) continue;
      const double z = ParseReal(text);
      if (z == MISSING_VALUE) continue;
      sum[k] += z;
      ++count[k];
    }
  }
  SmartMeans means;
  for (size_t k = 0; k < 3; ++k)
    if (count[k] > 0) means[k] = sum[k] / count[k];
  return means;
}

bool IsSmartFlag(double z, std::optional<double> mean) {
  return mean && z != MISSING_VALUE && std::fabs(z - *mean) > kSmartFlagDistance;
}

bool SmartZScoreCounts(int indicator, bool zEmpty, double z, double months, const SmartMeans& means,
                       const ZScoreLimits& limits, char selector) {
  if (indicator < 0 || indicator >= 3)
    return ZScoreCounts(zEmpty, z, months, false, limits, selector, false);
  if (!zEmpty && IsSmartFlag(z, means[static_cast<size_t>(indicator)])) return false;
  constexpr double kAny = std::numeric_limits<double>::infinity();
  return ZScoreCounts(zEmpty, z, months, false, {-kAny, kAny}, selector, false);
}
