// SMART flags: a WHZ, HAZ or WAZ further than 3 from the mean of the
// survey's own values of that indicator, the mean taken over the children
// of 6 to 59 months. They replace the fixed limits of "FLAG" where the
// evaluation of "Only with flag = 0" is asked to exclude them.
#pragma once

#include <array>
#include <optional>

#include "common/text_table.h"
#include "survey/survey_rows.h"

inline constexpr double kSmartFlagDistance = 3.0;

// 6 <= months < 60: whole months 6 to 59.
bool InSmartAgeRange(double months);

// The means of WHZ, HAZ and WAZ (in this order) over the rows 1 ..
// rowCount() - 1 of children of 6 to 59 months whose cell holds a number;
// none when no child has one.
using SmartMeans = std::array<std::optional<double>, 3>;
SmartMeans ComputeSmartMeans(const TextTable& table);

// |z - mean| > 3; never without a mean.
bool IsSmartFlag(double z, std::optional<double> mean);

// Whether a z-score counts for the evaluation that excludes SMART flags:
// for WHZ, HAZ and WAZ (indicator 0, 1, 2) it must carry no SMART flag, the
// fixed limits playing no part; the other indicators have no SMART flag and
// keep their limits. The reference's age limit holds for all. An empty
// cell counts, as in the other evaluation, so that a child with oedema
// reaches the oedema rule.
bool SmartZScoreCounts(int indicator, bool zEmpty, double z, double months, const SmartMeans& means,
                       const ZScoreLimits& limits, char selector);
