/*
 * Turns survey rows into weighted prevalence counts, means and standard deviations, and formats
 * these as tab-separated report lines. A sample is filled in its constructor: each row passes
 * through add, which decides per indicator whether the z-score counts and files the row's index by
 * sex and cluster. DeskripStatCont then walks one of these index lists, and AppendStatisticsRow
 * writes its result. Under smart exclusion the means have to exist before the first add, because
 * add tests each z-score against them.
 */
#include "survey/survey_statistics.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "survey/survey_columns.h"
#include "survey/wasting_statistics.h"

namespace {

// The exclusion kind has an effect only while flagZeroOnly is set.
bool SmartExclusion(const StatisticsOptions& options) {
  return options.flagZeroOnly && options.exclusion == FlagExclusion::Smart;
}

// A z-score of a row state as the statistics read it; MISSING_VALUE: empty
// or not a number.
double StateZ(const SurveyRowState& state, const TextTable& table, int r, int k) {
  // Bit k of emptyZ and element k of z belong to the same indicator, so k must be the numeric
  // value of that Indicator.
  if ((state.emptyZ >> k) & 1) return MISSING_VALUE;
  const int16_t hundredths = state.z[static_cast<size_t>(k)];
  // Stored as whole hundredths: -215 gives -2.15. Without a stored value the cell's text is parsed
  // instead.
  if (hundredths != kNoHundredths) return hundredths / 100.0;
  return ParseReal(table.textView(IndicatorColumn(static_cast<Indicator>(k)), r));
}

}  // namespace

// The bounds lie in pairs, lower then upper: group 1 takes bounds[2] and bounds[3].
AgeGroups AgeGroupsFromBounds(const std::array<int32_t, 12>& bounds) {
  AgeGroups groups;
  for (size_t k = 0; k < groups.size(); ++k) groups[k] = {bounds[2 * k], bounds[2 * k + 1]};
  return groups;
}

AgeGroups DefaultAgeGroups() { return {{{0, 5}, {6, 11}, {12, 23}, {24, 35}, {36, 47}, {48, 60}}}; }

// Reads only the first lower and the last upper bound, so the groups must be in ascending order.
// The default groups give 0 to 60.
AgeRange AllAgeGroups(const AgeGroups& groups) {
  return {groups.front().lower, groups.back().upper};
}

ZScoreLimitSet DefaultZScoreLimits(char reference) {
  ZScoreLimitSet limits;
  for (const Indicator indicator : kIndicators) {
    const FlagLimits l = DefaultFlagLimits(indicator, reference == kReferenceNchs);
    limits[indicator] = {static_cast<double>(l.min), static_cast<double>(l.max)};
  }
  return limits;
}

namespace {

// "0", "+00", " -0": a cluster numbered 0 rather than an unreadable one.
bool IsZeroNumber(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
  // At most one sign is skipped, so "+-0" is no zero; nor is "0 ", as blanks are skipped only in
  // front.
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
  // Empty, blank or a lone sign: no digit, hence no zero.
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] != QLatin1Char('0')) return false;
  return true;
}

}  // namespace

// A missing or negative weight becomes 1.0, while a weight of 0 is kept and takes the child out of
// the weighted sums. The same rule is applied to the typed weight in add.
double ChildWeight(QStringView text, bool* fromCell) {
  const double w = ParseReal(text);
  const bool own = w != MISSING_VALUE && w >= 0;
  if (fromCell) *fromCell = own;
  return own ? w : 1.0;
}

SurveySample::SurveySample(const TextTable& table, const StatisticsOptions& options)
    : options_(options), clusters_(kMaxCluster + 1) {
  // Row 0 is not read, and a table without rows gives 0 instead of -1.
  const int count = std::max(table.rowCount() - 1, 0);
  rows_.reserve(static_cast<size_t>(count));
  all_.reserve(static_cast<size_t>(count));
  SurveyRowState state;
  if (SmartExclusion(options_)) smartMeans_ = ComputeSmartMeans(table);
  for (int r = 1; r <= count; ++r) {
    ReadRowValues(table, r, state, RowDates::Skip);
    add(state, table, r);
  }
}

SurveySample::SurveySample(const Survey& survey, const StatisticsOptions& options)
    : options_(options), clusters_(kMaxCluster + 1) {
  const TextTable& table = survey.table;
  const int count = std::max(table.rowCount() - 1, 0);
  rows_.reserve(static_cast<size_t>(count));
  all_.reserve(static_cast<size_t>(count));
  SurveyRowState fresh;
  // Prefers the state kept with the survey and reads the texts only for a row changed since. The
  // result may point to `fresh`, which the next call overwrites, so it must be used before another
  // row is asked for.
  const auto stateOf = [&](int r) {
    const SurveyRowState* state = CurrentRowState(survey, r);
    if (state != nullptr) return state;
    ReadRowValues(table, r, fresh, RowDates::Skip);
    return static_cast<const SurveyRowState*>(&fresh);
  };
  if (SmartExclusion(options_)) {
    // The means the texts give (ComputeSmartMeans), from the typed values.
    std::array<double, 3> sum{};
    std::array<int, 3> n{};
    for (int r = 1; r <= count; ++r) {
      const SurveyRowState& state = *stateOf(r);
      if (!InSmartAgeRange(state.months)) continue;
      // StateZ takes k as an indicator number and kSmartIndicators is indexed by the same k, so
      // both orders must agree for these three.
      for (int k = 0; k < 3; ++k) {
        const double z = StateZ(state, table, r, k);
        if (z == MISSING_VALUE) continue;
        sum[static_cast<size_t>(k)] += z;
        ++n[static_cast<size_t>(k)];
      }
    }
    // An indicator without a single value keeps its initial mean, which avoids a division by zero.
    for (size_t k = 0; k < 3; ++k)
      if (n[k] > 0) smartMeans_[kSmartIndicators[k]] = sum[k] / n[k];
  }
  for (int r = 1; r <= count; ++r) add(*stateOf(r), table, r);
}

void SurveySample::add(const SurveyRowState& state, const TextTable& table, int r) {
  StatisticsRow row;
  row.months = state.months;
  const bool smart = SmartExclusion(options_);
  const bool flagZero = options_.flagZeroOnly && state.flagZero;
  for (const Indicator k : kSurveyIndicators) {
    const int bit = static_cast<int>(k);
    const bool empty = (state.emptyZ >> bit) & 1;
    row.z[k] = StateZ(state, table, r, bit);
    // An empty z-score can still be valid here: ZScoreCounts takes it as 0 or goes by the flag
    // alone. Valid therefore does not mean that row.z holds a number.
    row.valid[k] = smart ? SmartZScoreCounts(k, empty, row.z[k], row.months, smartMeans_,
                                             options_.limits[k], options_.reference)
                         : ZScoreCounts(empty, row.z[k], row.months, flagZero, options_.limits[k],
                                        options_.reference, options_.flagZeroOnly);
  }
  row.weightFromCell = state.weightFactor != MISSING_VALUE && state.weightFactor >= 0;
  row.weight = row.weightFromCell ? state.weightFactor : 1.0;
  row.oedema = state.oedema;
  row.sex = state.sex;
  row.cluster = state.cluster;
  // The text is looked at only for cluster 0, to tell a real 0 from a cell that gave no number.
  row.clusterRead = row.cluster != 0 || IsZeroNumber(table.textView(SurveyColumn::Cluster, r));
  row.muacMm = MuacMillimetres(state.muac).value_or(MISSING_VALUE);

  // Equals the row's position in rows_ only because rows arrive in order from 1 and each call
  // appends exactly one.
  const int index = r - 1;
  all_.push_back(index);
  if (row.sex == 1) boys_.push_back(index);
  if (row.sex == 2) girls_.push_back(index);
  // A cluster number outside the range leaves the row in the overall and sex lists but in no
  // cluster list.
  if (row.cluster >= 1 && row.cluster <= kMaxCluster) {
    clusters_[static_cast<size_t>(row.cluster)].push_back(index);
    largestCluster_ = std::max(largestCluster_, row.cluster);
  }
  for (const Indicator k : kSurveyIndicators) {
    if (row.valid[k] && row.weightFromCell) weighted_[k] = true;
  }
  // Sums weights, not heads. A child with oedema has no computed "WHZ", so this relies on an empty
  // z-score being able to count as valid.
  if (row.valid[Indicator::Whz] && row.oedema) oedemaTotal_ += row.weight;
  rows_.push_back(row);
}

const std::vector<int>& SurveySample::Members(SurveySet set) const {
  switch (set.kind) {
    case SurveySet::Kind::All:
      return all_;
    case SurveySet::Kind::Boys:
      return boys_;
    case SurveySet::Kind::Girls:
      return girls_;
    case SurveySet::Kind::Cluster:
      if (set.cluster >= 1 && set.cluster <= kMaxCluster) {
        return clusters_[static_cast<size_t>(set.cluster)];
      }
      break;
  }
  // A cluster out of range gets the empty list, so callers can loop over the result without a
  // test.
  return none_;
}

StatisticsResult SurveySample::DeskripStatCont(Indicator indicator, SurveySet set,
                                               std::optional<AgeRange> ages) const {
  return DeskripStatCont(indicator, Members(set), ages);
}

// Needs two passes, since the deviations can be summed only once the mean is known.
StatisticsResult SurveySample::DeskripStatCont(Indicator indicator, const std::vector<int>& members,
                                               std::optional<AgeRange> ages) const {
  const Indicator k = indicator;
  StatisticsResult result;
  double sum = 0;
  ForEachCounted(indicator, members, ages, [&](int, const StatisticsRow& row, bool oedemaCase) {
    const double w = row.weight;
    // An oedema case counts as below -3 and below -2 whatever its z-score, but stays out of T and
    // so out of the mean.
    if (oedemaCase) {
      result.E += w;
      result.L3 += w;
      result.L2 += w;
      return;
    }
    const double z = row.z[k];
    sum += w * z;
    result.T += w;
    // The classes are cumulative with strict limits: -3.2 adds to L3 and L2, exactly -3 to L2
    // only, and 2.5 to H1 and H2.
    if (z < -3) result.L3 += w;
    if (z < -2) result.L2 += w;
    if (z > 1) result.H1 += w;
    if (z > 2) result.H2 += w;
    if (z > 3) result.H3 += w;
  });

  if (result.T > 0) {
    result.mean = sum / result.T;
    // The second pass sees exactly the children of T.
    double squares = 0;
    ForEachCounted(indicator, members, ages, [&](int, const StatisticsRow& row, bool oedemaCase) {
      if (oedemaCase) return;
      const double d = row.z[k] - result.mean;
      squares += row.weight * d * d;
    });
    // The divisor is the sum of weights less 1, so a sum of 1 or below gives 0. Z-scores -1 and -3
    // of weight 1 have mean -2, squares 2 and an SD of about 1.41.
    result.sd = result.T > 1 ? std::sqrt(squares / (result.T - 1)) : 0.0;
  }
  return result;
}

// Normal approximation with a continuity correction of 1/(2n), cut to 0..1; n must be above 0. For
// n = 100 and x = 10, h is 0.0588 + 0.005 = 0.0638, giving 0.0362 to 0.1638.
ConfidenceInterval ComputeConfidenceInterval(double n, double x) {
  ConfidenceInterval ci;
  ci.p = x / n;
  const double h = 1.96 * std::sqrt(ci.p * (1 - ci.p) / n) + 1 / (2 * n);
  ci.lower = ci.p - h < 0 ? 0.0 : ci.p - h;
  ci.upper = ci.p + h > 1 ? 1.0 : ci.p + h;
  return ci;
}

// The example of 10 in 100 reads "(3.6%, 16.4%) ", with the closing blank as part of the text.
QString FormatConfidenceInterval(double n, double x) {
  const ConfidenceInterval ci = ComputeConfidenceInterval(n, x);
  return QLatin1Char('(') + TrimLeadingBlanks(FormatPadded(3, 1, ci.lower * 100)) +
         QLatin1String("%, ") + TrimLeadingBlanks(FormatPadded(3, 1, ci.upper * 100)) +
         QLatin1String("%) ");
}

QString FormatPercentage(double n, double x) { return FormatPadded(3, 1, x / n * 100); }

// Weighted counts need not be whole; a tie goes to the even number, so 2.5 gives 2 and 3.5 gives
// 4.
QString RoundedCount(double value) {
  return QString::number(static_cast<qint64>(RoundHalfEven(value)));
}

void AppendStatisticsRow(QString& report, const QString& label, bool longRow,
                         const StatisticsResult& result, int meanDigits) {
  const double n = result.N();
  report += label;
  report += QLatin1Char('\t');
  report += RoundedCount(n);
  if (n > 0) {
    const double counts[] = {result.L3, result.L2, result.H1, result.H2, result.H3};
    // A short row stops after L3 and L2, which is why these come first in counts.
    const int shown = longRow ? 5 : 2;
    for (int i = 0; i < shown; ++i) {
      report += QLatin1Char('\t');
      report += FormatPercentage(n, counts[i]);
      report += QLatin1Char('\t');
      report += FormatConfidenceInterval(n, counts[i]);
    }
  }
  // T is tested apart from n because it leaves out the oedema cases: without any averaged z-score
  // there is no mean to show.
  if (result.T > 0 && result.hasMean) {
    report += QLatin1Char('\t');
    report += FormatPadded(meanDigits, 2, result.mean);
    report += QLatin1Char('\t');
    report += FormatPadded(meanDigits, 2, result.sd);
  }
  report += QLatin1Char('\n');
}
