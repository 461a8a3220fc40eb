// Wasting as a survey report states it: mid-upper arm circumference below
// 125 and 115 mm, and combined wasting (WHZ or MUAC or oedema), for the
// children of 6 to 59 months. The cut-offs are fixed millimetres, the same
// under either reference.
//
// A pass gives a StatisticsResult as the z-score passes do (L3 the severe
// count, L2 the global one), so the report's rows and intervals treat the
// two tables like the others.
#pragma once

#include <QStringView>
#include <optional>
#include <vector>

#include "survey/survey_statistics.h"

enum class WastingIndicator { Muac, Combined };
inline constexpr WastingIndicator kWastingIndicators[] = {WastingIndicator::Muac,
                                                          WastingIndicator::Combined};

// "MUAC", "GAM": the indicator's name in the tidy figures.
const char* WastingIndicatorName(WastingIndicator indicator);

// 6 to 59 whole months: 6 <= months < 60.
inline constexpr AgeRange kWastingAges{6, 59};
// The part of an age group within 6 to 59 months; none when they do not
// meet.
std::optional<AgeRange> WastingAgeGroup(AgeRange group);

inline constexpr double kMuacGlobalMm = 125;  // below: moderate or severe
inline constexpr double kMuacSevereMm = 115;  // below: severe

// "MUAC (cm)" as millimetres, to a thousandth of a millimetre so that a
// typed 12.5 is exactly 125; none when the cell holds no positive number.
std::optional<double> MuacMillimetres(QStringView centimetres);
// The same for the number the cell reads as (ParseReal; MISSING_VALUE for
// none), as a row's state holds it.
std::optional<double> MuacMillimetres(double centimetres);

// One child of a pass and what it counts for.
struct WastingMember {
  int index = 0;  // into SurveySample::rows()
  double weight = 1;
  bool severe = false;          // L3
  bool global = false;          // L2
  bool oedema = false;          // counted by the oedema rule (E), else T
  std::optional<double> value;  // MUAC in cm for the mean; none for GAM and oedema
};

// The children of `set` within 6 to 59 months (and within `ages` when
// given) that count for the indicator, in table order.
//
// MUAC: a child with oedema whose WHZ counts (the oedema rule of the
// weight-for-height pass) is below both cut-offs; any other child counts
// with a MUAC reading, whatever its FLAG (the flag judges the z-scores).
// Combined: oedema as for MUAC; otherwise a child counts with a WHZ that
// counts for the statistics or a MUAC reading, severe when WHZ < -3 or
// MUAC < 115 mm, global when WHZ < -2 or MUAC < 125 mm.
std::vector<WastingMember> WastingMembers(const SurveySample& sample, WastingIndicator indicator,
                                          SurveySet set, std::optional<AgeRange> ages);

// The weighted sums of those children: T and E, L3 severe, L2 global; for
// MUAC the mean and SD in cm of the children counted with a reading. H1..H3
// stay 0.
StatisticsResult WastingPass(const SurveySample& sample, WastingIndicator indicator, SurveySet set,
                             std::optional<AgeRange> ages);
