#include "survey/survey_statistics.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "survey/survey_columns.h"
#include "survey/wasting_statistics.h"

namespace {

bool InRange(double months, AgeRange range) {
  return months != MISSING_VALUE && range.lower <= months && months < range.upper + 1.0;
}

}  // namespace

AgeGroups AgeGroupsFromBounds(const std::array<int32_t, 12>& bounds) {
  AgeGroups groups;
  for (size_t k = 0; k < groups.size(); ++k) groups[k] = {bounds[2 * k], bounds[2 * k + 1]};
  return groups;
}

AgeGroups DefaultAgeGroups() { return {{{0, 5}, {6, 11}, {12, 23}, {24, 35}, {36, 47}, {48, 60}}}; }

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

double ChildWeight(QStringView text, bool* fromCell) {
  const double w = ParseReal(text);
  const bool own = w != MISSING_VALUE && w >= 0;
  if (fromCell) *fromCell = own;
  return own ? w : 1.0;
}

SurveySample::SurveySample(const TextTable& table, const StatisticsOptions& options)
    : options_(options), clusters_(kMaxCluster + 1) {
  using namespace SurveyColumn;
  const int count = std::max(table.rowCount() - 1, 0);
  rows_.reserve(static_cast<size_t>(count));
  all_.reserve(static_cast<size_t>(count));

  const bool smart = options.flagZeroOnly && options.exclusion == FlagExclusion::Smart;
  const SmartMeans means = smart ? ComputeSmartMeans(table) : SmartMeans{};
  for (int r = 1; r <= count; ++r) {
    StatisticsRow row;
    const QStringView monthsText = table.textView(Months, r);
    row.months = monthsText.isEmpty() ? MISSING_VALUE : ParseReal(monthsText);
    const bool flagZero = options.flagZeroOnly && FlagZeroForEvaluation(table, r);
    for (const Indicator k : kSurveyIndicators) {
      const QStringView text = table.textView(IndicatorColumn(k), r);
      const bool empty = text.isEmpty();
      row.z[k] = empty ? MISSING_VALUE : ParseReal(text);
      row.valid[k] = smart ? SmartZScoreCounts(k, empty, row.z[k], row.months, means,
                                               options.limits[k], options.reference)
                           : ZScoreCounts(empty, row.z[k], row.months, flagZero, options.limits[k],
                                          options.reference, options.flagZeroOnly);
    }
    row.weight = ChildWeight(table.textView(WeightFactor, r), &row.weightFromCell);
    row.oedema = table.textView(Oedema, r) == QLatin1String("y");
    const QStringView sex = table.textView(Sex, r);
    if (sex == QLatin1String("m") || sex == QLatin1String("1")) row.sex = 1;
    if (sex == QLatin1String("f") || sex == QLatin1String("2")) row.sex = 2;
    const QStringView cluster = table.textView(Cluster, r);
    row.cluster = cluster.isEmpty() ? 0 : StrToIntOrZero(cluster);
    row.muacMm = MuacMillimetres(table.textView(Muac, r)).value_or(MISSING_VALUE);

    const int index = r - 1;
    all_.push_back(index);
    if (row.sex == 1) boys_.push_back(index);
    if (row.sex == 2) girls_.push_back(index);
    if (row.cluster >= 1 && row.cluster <= kMaxCluster) {
      clusters_[static_cast<size_t>(row.cluster)].push_back(index);
      largestCluster_ = std::max(largestCluster_, row.cluster);
    }
    for (const Indicator k : kSurveyIndicators) {
      if (row.valid[k] && row.weightFromCell) weighted_[k] = true;
    }
    if (row.valid[Indicator::Whz] && row.oedema) oedemaTotal_ += row.weight;
    rows_.push_back(row);
  }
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
  return none_;
}

StatisticsResult SurveySample::DeskripStatCont(Indicator indicator, SurveySet set,
                                               std::optional<AgeRange> ages) const {
  return DeskripStatCont(indicator, Members(set), ages);
}

StatisticsResult SurveySample::DeskripStatCont(Indicator indicator, const std::vector<int>& members,
                                               std::optional<AgeRange> ages) const {
  const Indicator k = indicator;
  const bool oedemaRule = IsWeightDependent(indicator);
  StatisticsResult result;
  double sum = 0;

  // A child counts for the mean when selected, valid, and not taken by the
  // oedema rule; the second pass must see exactly the same children.
  auto counted = [&](const StatisticsRow& row) {
    return row.valid[k] && (!ages || InRange(row.months, *ages)) && !(oedemaRule && row.oedema);
  };

  for (const int index : members) {
    const StatisticsRow& row = rows_[static_cast<size_t>(index)];
    if (!row.valid[k] || (ages && !InRange(row.months, *ages))) continue;
    const double w = row.weight;
    if (oedemaRule && row.oedema) {
      result.E += w;
      result.L3 += w;
      result.L2 += w;
      continue;
    }
    const double z = row.z[k];
    if (z == MISSING_VALUE) continue;
    sum += w * z;
    result.T += w;
    if (z < -3) result.L3 += w;
    if (z < -2) result.L2 += w;
    if (z > 1) result.H1 += w;
    if (z > 2) result.H2 += w;
    if (z > 3) result.H3 += w;
  }

  if (result.T > 0) {
    result.mean = sum / result.T;
    double squares = 0;
    for (const int index : members) {
      const StatisticsRow& row = rows_[static_cast<size_t>(index)];
      if (!counted(row) || row.z[k] == MISSING_VALUE) continue;
      const double d = row.z[k] - result.mean;
      squares += row.weight * d * d;
    }
    result.sd = result.T > 1 ? std::sqrt(squares / (result.T - 1)) : 0.0;
  }
  return result;
}

ConfidenceInterval ComputeConfidenceInterval(double n, double x) {
  ConfidenceInterval ci;
  ci.p = x / n;
  const double h = 1.96 * std::sqrt(ci.p * (1 - ci.p) / n) + 1 / (2 * n);
  ci.lower = ci.p - h < 0 ? 0.0 : ci.p - h;
  ci.upper = ci.p + h > 1 ? 1.0 : ci.p + h;
  return ci;
}

QString FormatConfidenceInterval(double n, double x) {
  const ConfidenceInterval ci = ComputeConfidenceInterval(n, x);
  return QLatin1Char('(') + TrimLeadingBlanks(FormatPadded(3, 1, ci.lower * 100)) +
         QLatin1String("%, ") + TrimLeadingBlanks(FormatPadded(3, 1, ci.upper * 100)) +
         QLatin1String("%) ");
}

QString FormatPercentage(double n, double x) { return FormatPadded(3, 1, x / n * 100); }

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
    const int shown = longRow ? 5 : 2;
    for (int i = 0; i < shown; ++i) {
      report += QLatin1Char('\t');
      report += FormatPercentage(n, counts[i]);
      report += QLatin1Char('\t');
      report += FormatConfidenceInterval(n, counts[i]);
    }
  }
  if (result.T > 0 && result.hasMean) {
    report += QLatin1Char('\t');
    report += FormatPadded(meanDigits, 2, result.mean);
    report += QLatin1Char('\t');
    report += FormatPadded(meanDigits, 2, result.sd);
  }
  report += QLatin1Char('\n');
}
