/*
 * Picks the children of a sample that count for a wasting indicator and sums their weights.
 * WastingMembers walks the rows once and settles for each child kept whether it is severe, global
 * or oedema; WastingPass only adds up that list, so a list of children and the totals follow the
 * same rules. MuacMillimetres puts a reading in centimetres on the scale of the cut-offs.
 */
#include "survey/wasting_statistics.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"

namespace {

bool InAges(double months, AgeRange range) {
  // Ages may be fractional: with an upper bound of 59, 59.9 months is inside and 60.0 is not.
  return months != MISSING_VALUE && range.lower <= months && months < range.upper + 1.0;
}

bool InSet(const StatisticsRow& row, SurveySet set) {
  switch (set.kind) {
    case SurveySet::Kind::All:
      return true;
    case SurveySet::Kind::Boys:
      return row.sex == 1;
    case SurveySet::Kind::Girls:
      return row.sex == 2;
    case SurveySet::Kind::Cluster:
      // A cluster number outside 1 to kMaxCluster selects no rows, even if rows carry it.
      return set.cluster >= 1 && set.cluster <= kMaxCluster && row.cluster == set.cluster;
  }
  return false;
}

}  // namespace

const char* WastingIndicatorName(WastingIndicator indicator) {
  return indicator == WastingIndicator::Muac ? "MUAC" : "GAM";
}

std::optional<AgeRange> WastingAgeGroup(AgeRange group) {
  // The group 0-11 becomes 6-11; 60-71 becomes 60-59, which is empty.
  const AgeRange both{std::max(group.lower, kWastingAges.lower),
                      std::min(group.upper, kWastingAges.upper)};
  if (both.lower > both.upper) return std::nullopt;
  return both;
}

std::optional<double> MuacMillimetres(QStringView centimetres) {
  return MuacMillimetres(ParseReal(centimetres));
}

std::optional<double> MuacMillimetres(double cm) {
  // Written as !(cm > 0) so that a NaN is refused along with zero and negatives.
  if (cm == MISSING_VALUE || !(cm > 0)) return std::nullopt;
  // The parsed decimal is not exact; a reading has at most a few decimals.
  return std::round(cm * 10000.0) / 1000.0;
}

std::vector<WastingMember> WastingMembers(const SurveySample& sample, WastingIndicator indicator,
                                          SurveySet set, std::optional<AgeRange> ages) {
  constexpr Indicator whz = Indicator::Whz;
  const std::vector<StatisticsRow>& rows = sample.rows();
  std::vector<WastingMember> members;
  for (size_t i = 0; i < rows.size(); ++i) {
    const StatisticsRow& row = rows[i];
    if (!InSet(row, set) || !InAges(row.months, kWastingAges)) continue;
    if (ages && !InAges(row.months, *ages)) continue;
    WastingMember m;
    m.index = static_cast<int>(i);
    m.weight = row.weight;
    // Oedema is settled before either measurement: without a valid WHZ the child is left out,
    // however low its MUAC.
    if (row.oedema) {
      // As the weight-for-height pass: counted when its WHZ counts, below
      // both cut-offs, and for nothing else.
      if (!row.valid[whz]) continue;
      m.oedema = m.severe = m.global = true;
      members.push_back(m);
      continue;
    }
    // Tested first so that the missing marker is never compared with the cut-offs.
    const bool muac = row.muacMm != MISSING_VALUE;
    const bool muacSevere = muac && row.muacMm < kMuacSevereMm;
    const bool muacGlobal = muac && row.muacMm < kMuacGlobalMm;
    if (indicator == WastingIndicator::Muac) {
      if (!muac) continue;
      m.severe = muacSevere;
      m.global = muacGlobal;
      m.value = row.muacMm / 10.0;
    } else {
      const double z = row.z[whz];
      const bool withWhz = row.valid[whz] && z != MISSING_VALUE;
      if (!withWhz && !muac) continue;
      // Either measure is enough: WHZ -2.5 with MUAC 112 mm is severe through MUAC alone.
      m.severe = (withWhz && z < -3) || muacSevere;
      m.global = (withWhz && z < -2) || muacGlobal;
    }
    members.push_back(m);
  }
  return members;
}

StatisticsResult WastingPass(const SurveySample& sample, WastingIndicator indicator, SurveySet set,
                             std::optional<AgeRange> ages) {
  const std::vector<WastingMember> members = WastingMembers(sample, indicator, set, ages);
  StatisticsResult result;
  result.hasMean = indicator == WastingIndicator::Muac;
  double sum = 0;
  // A severe child adds to both L3 and L2, and oedema adds to these but not to T.
  for (const WastingMember& m : members) {
    (m.oedema ? result.E : result.T) += m.weight;
    if (m.severe) result.L3 += m.weight;
    if (m.global) result.L2 += m.weight;
    if (m.value) sum += m.weight * *m.value;
  }
  // For MUAC, members without oedema all have a value, so T is exactly the weight behind the sum.
  if (result.hasMean && result.T > 0) {
    result.mean = sum / result.T;
    double squares = 0;
    for (const WastingMember& m : members) {
      if (!m.value) continue;
      const double d = *m.value - result.mean;
      squares += m.weight * d * d;
    }
    // Weights act as counts: 12 and 13 cm at weight 1 give mean 12.5 and SD sqrt(0.5 / 1), about
    // 0.71. A T of 1 or less gives 0 instead of dividing by zero or a negative.
    result.sd = result.T > 1 ? std::sqrt(squares / (result.T - 1)) : 0.0;
  }
  return result;
}
