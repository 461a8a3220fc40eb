// SMART flags: a WHZ, HAZ or WAZ further than 3 from the mean of the
// survey's own values of that indicator, the mean taken over the children
// of 6 to 59 months. They replace the fixed limits of "FLAG" where the
// evaluation of "Only with flag = 0" is asked to exclude them.
#pragma once

#include <array>
#include <optional>

#include "common/text_table.h"
#include "engine/indicator_catalog.h"
#include "survey/survey_rows.h"

inline constexpr double kSmartFlagDistance = 3.0;

// 6 <= months < 60: whole months 6 to 59.
bool InSmartAgeRange(double months);

// The indicators that carry SMART flags.
inline constexpr std::array<Indicator, 3> kSmartIndicators = {Indicator::Whz, Indicator::Haz,
                                                              Indicator::Waz};
constexpr bool HasSmartFlags(Indicator indicator) {
  return indicator == Indicator::Whz || indicator == Indicator::Haz || indicator == Indicator::Waz;
}

// The means of WHZ, HAZ and WAZ over the rows 1 .. rowCount() - 1 of
// children of 6 to 59 months whose cell holds a number; none when no child
// has one, and none for the indicators without SMART flags.
using SmartMeans = IndicatorArray<std::optional<double>>;
SmartMeans ComputeSmartMeans(const TextTable& table);

// |z - mean| > 3; never without a mean.
bool IsSmartFlag(double z, std::optional<double> mean);

// Whether a z-score counts for the evaluation that excludes SMART flags:
// for WHZ, HAZ and WAZ it must carry no SMART flag, the
// fixed limits playing no part; the other indicators have no SMART flag and
// keep their limits. The reference's age limit holds for all. An empty
// cell counts, as in the other evaluation, so that a child with oedema
// reaches the oedema rule.
bool SmartZScoreCounts(Indicator indicator, bool zEmpty, double z, double months,
                       const SmartMeans& means, const ZScoreLimits& limits, char selector);
