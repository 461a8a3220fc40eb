// Prevalence statistics of a survey table: which children count for an
// indicator, the oedema rule, sampling weights, and the weighted counts,
// mean and standard deviation of one set of children in one age range.
//
// The table is read once into numbers (SurveySample); every pass of a
// report then works on those numbers, so a report over a large survey does
// not parse each cell a few hundred times.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/text.h"
#include "common/text_table.h"
#include "engine/indicator_catalog.h"
#include "engine/indicators.h"
#include "survey/smart_flags.h"
#include "survey/survey_rows.h"

// The statistics read the z-score columns of kSurveyIndicators.
inline int IndicatorColumn(Indicator indicator) { return Info(indicator).survey_column; }
// "WHZ", "HAZ", "WAZ", "BAZ", "MUACZ"
inline const char* IndicatorName(Indicator indicator) { return Info(indicator).code; }
// WHZ, WAZ and BAZ: a child with oedema counts below -3 and -2 SD for them.
inline bool IsWeightDependent(Indicator indicator) { return Info(indicator).weight_based; }

// Ages in months: a child of m months is in the range when
// lower <= m < upper + 1.
struct AgeRange {
  int lower = 0;
  int upper = 0;
  bool operator==(const AgeRange&) const = default;
};
using AgeGroups = std::array<AgeRange, 6>;

// The six groups of the survey options' twelve bounds (lower, upper, ...).
AgeGroups AgeGroupsFromBounds(const std::array<int32_t, 12>& bounds);
// 0-5, 6-11, 12-23, 24-35, 36-47, 48-60.
AgeGroups DefaultAgeGroups();
// From the first group's lower bound to the last group's upper bound: the
// range of the length/height-for-age total.
AgeRange AllAgeGroups(const AgeGroups& groups);

using ZScoreLimitSet = IndicatorArray<ZScoreLimits>;
// The limits written when the reference is chosen.
ZScoreLimitSet DefaultZScoreLimits(char reference);

struct StatisticsOptions {
  char reference = kReferenceGrowthStandard;  // kReferenceGrowthStandard or kReferenceNchs
  bool flagZeroOnly = false;                  // "Only with flag = 0"
  // What "Only with flag = 0" leaves out.
  FlagExclusion exclusion = FlagExclusion::FixedLimits;
  ZScoreLimitSet limits = DefaultZScoreLimits(kReferenceGrowthStandard);
};

// A set of children: everybody, boys ("m"), girls ("f"), or one cluster.
struct SurveySet {
  enum class Kind { All, Boys, Girls, Cluster };
  Kind kind = Kind::All;
  int cluster = 0;  // for Kind::Cluster

  static SurveySet All() { return {Kind::All, 0}; }
  static SurveySet Boys() { return {Kind::Boys, 0}; }
  static SurveySet Girls() { return {Kind::Girls, 0}; }
  static SurveySet OfCluster(int c) { return {Kind::Cluster, c}; }
  bool operator==(const SurveySet&) const = default;
};

// The weighted sums of one pass.
struct StatisticsResult {
  double T = 0;                   // children counted with a z-score
  double E = 0;                   // children with oedema counted by the oedema rule
  double L3 = 0, L2 = 0;          // below -3, below -2 (oedema included)
  double H1 = 0, H2 = 0, H3 = 0;  // above +1, +2, +3
  double mean = 0;                // when T > 0
  double sd = 0;                  // when T > 1, else 0
  bool hasMean = true;            // false: the figure has no mean (combined wasting)

  double N() const { return T + E; }
};

// One row of the table as the statistics read it.
struct StatisticsRow {
  IndicatorArray<double> z{};     // MISSING_VALUE: no number in the cell
  IndicatorArray<bool> valid{};   // the z-score counts (ZScoreCounts)
  double months = MISSING_VALUE;  // MISSING_VALUE: empty or unreadable
  double weight = 1;
  bool weightFromCell = false;    // "Wt factor" gave the weight
  bool oedema = false;            // "Oedema" is "y"
  uint8_t sex = 0;                // 1 boy, 2 girl, 0 neither
  int cluster = 0;                // 0: empty or not a whole number
  double muacMm = MISSING_VALUE;  // "MUAC (cm)" in mm (MuacMillimetres); MISSING_VALUE: none
  bool clusterRead = false;       // "Cluster" holds a whole number (0 included)
};

// A "Wt factor" that is a number >= 0 is the weight; anything else counts
// as 1.
double ChildWeight(QStringView text, bool* fromCell = nullptr);

class SurveySample {
 public:
  // Reads rows 1 .. rowCount() - 1 of the survey table (columns as in
  // survey_columns.h).
  SurveySample(const TextTable& table, const StatisticsOptions& options);
  // The same from the typed values the row computation keeps beside the
  // texts (a row changed since is read from its texts).
  SurveySample(const Survey& survey, const StatisticsOptions& options);

  // One statistics pass over the children of `set` whose z-score counts;
  // without an age range every child of the set is selected, with one only
  // those whose months lie in it.
  StatisticsResult DeskripStatCont(Indicator indicator, SurveySet set,
                                   std::optional<AgeRange> ages) const;
  // The same pass over any set of children, given as indices into rows()
  // (table row - 1) in table order.
  StatisticsResult DeskripStatCont(Indicator indicator, const std::vector<int>& members,
                                   std::optional<AgeRange> ages) const;

  // The children such a pass counts, in table order: visit(index, row,
  // oedemaCase) for each child of T (oedemaCase false) and of E (true).
  template <typename Visit>
  void ForEachCounted(Indicator indicator, const std::vector<int>& members,
                      std::optional<AgeRange> ages, Visit&& visit) const;
  // The rows of a set, as indices into rows().
  const std::vector<int>& Members(SurveySet set) const;

  // Whether any child whose z-score counts for the indicator carries its
  // own weight.
  bool Weighted(Indicator indicator) const { return weighted_[indicator]; }
  // Sum of weights of the children with oedema whose WHZ counts.
  double OedemaTotal() const { return oedemaTotal_; }
  // The largest cluster number 1..99 held by some row; 0 when none.
  int LargestCluster() const { return largestCluster_; }
  const StatisticsOptions& options() const { return options_; }
  const std::vector<StatisticsRow>& rows() const { return rows_; }

 private:
  void add(const SurveyRowState& state, const TextTable& table, int r);

  StatisticsOptions options_;
  SmartMeans smartMeans_;  // with the SMART exclusion: the means its flags are judged by
  std::vector<StatisticsRow> rows_;
  std::vector<int> all_, boys_, girls_;
  std::vector<std::vector<int>> clusters_;  // index = cluster number 1..99
  std::vector<int> none_;
  IndicatorArray<bool> weighted_{};
  double oedemaTotal_ = 0;
  int largestCluster_ = 0;
};

inline constexpr int kMaxCluster = 99;

inline bool InAgeRange(double months, AgeRange range) {
  return months != MISSING_VALUE && range.lower <= months && months < range.upper + 1.0;
}

template <typename Visit>
void SurveySample::ForEachCounted(Indicator indicator, const std::vector<int>& members,
                                  std::optional<AgeRange> ages, Visit&& visit) const {
  const Indicator k = indicator;
  const bool oedemaRule = IsWeightDependent(indicator);
  for (const int index : members) {
    const StatisticsRow& row = rows_[static_cast<size_t>(index)];
    if (!row.valid[k] || (ages && !InAgeRange(row.months, *ages))) continue;
    if (oedemaRule && row.oedema) {
      visit(index, row, true);
    } else if (row.z[k] != MISSING_VALUE) {
      visit(index, row, false);
    }
  }
}

// The proportion x / n with its 95% interval: half-width
// 1.96 * sqrt(p (1 - p) / n) + 1 / (2n), clipped to 0 .. 1. n must be > 0.
struct ConfidenceInterval {
  double p = 0;
  double lower = 0;
  double upper = 0;
};
ConfidenceInterval ComputeConfidenceInterval(double n, double x);
// "(3.6%, 16.4%) " with a final blank.
QString FormatConfidenceInterval(double n, double x);
// x / n in percent, one decimal, padded to four characters.
QString FormatPercentage(double n, double x);
// Round to the nearest whole number (halves to the even one), as text.
QString RoundedCount(double value);

// Appends one row of the standard report's tables: label, the count, and
// when there are children the percentages with intervals below -3 and -2 SD
// (for long rows also above +1, +2, +3 SD); mean and SD when some child had
// a z-score (or a value, for a figure with a mean), to `meanDigits`
// significant digits. Ends with a line feed.
void AppendStatisticsRow(QString& report, const QString& label, bool longRow,
                         const StatisticsResult& result, int meanDigits = 3);
