// The plausibility check of a survey's anthropometry: the share of SMART
// flags, sex and age ratios, digit preference of weight and height, and the
// spread and shape of WHZ, each with its class and penalty, and the overall
// score. The evaluated children are those of 6 to 59 months with a WHZ.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

#include "common/text_table.h"

// The upper tail of the regularized incomplete gamma function,
// Q(a, x) = Γ(a, x) / Γ(a), for a > 0 and x >= 0.
double RegularizedGammaQ(double a, double x);
// P(X > x) for X chi-square distributed with `df` degrees of freedom.
double ChiSquareUpperTail(double x, double df);
// The p-value of the chi-square test of `x` successes in `n` trials against
// the proportion `p`, with continuity correction (n > 0).
double ProportionTestP(int x, int n, double p);
// Digit preference score of the counts of final digits 0..9: 100 times
// the root of X² / (n · 9), X² against equal counts, rounded to 2
// decimals. None without a digit.
std::optional<double> DigitPreferenceScore(const std::array<int, 10>& counts);
// The first decimal of a number as typed ("12.35" → 3, "12" → 0); none
// for a text that is not a number.
std::optional<int> FinalDigit(QStringView text);

enum class PlausibilityClass { Excellent, Good, Acceptable, Problematic };
const char* PlausibilityClassName(PlausibilityClass c);  // "Excellent", ...

struct PlausibilityItem {
  std::optional<double> value;  // none: too few children to say
  PlausibilityClass grade = PlausibilityClass::Excellent;
  int penalty = 0;
};

// The items classed at their limits.
PlausibilityItem FlaggedItem(int flagged, int evaluated);  // value: flagged / evaluated
PlausibilityItem RatioItem(double p);                      // sex ratio, age ratio
PlausibilityItem DigitPreferenceItem(double dps);
PlausibilityItem SdItem(double sd);
PlausibilityItem ShapeItem(double value);  // skewness, kurtosis (by their absolute value)
PlausibilityClass ScoreClass(int score);

enum class PlausibilityGrouping { All, Team, Cluster };

inline constexpr int kPlausibilityItemCount = 8;
// The items in column order: flagged_p, sex_ratio_p, age_ratio_p,
// dps_weight, dps_height, sd, skewness, kurtosis.
extern const std::array<const char*, kPlausibilityItemCount> kPlausibilityItemNames;

struct PlausibilityResult {
  QString group;      // "all", "team:T", "cluster:C"
  int n = 0;          // children of 6 to 59 months
  int evaluated = 0;  // of them with a WHZ
  int flagged = 0;    // of them with a SMART flag of WHZ
  std::array<PlausibilityItem, kPlausibilityItemCount> items{};
  int score = 0;  // the penalties of the items that have a value
  PlausibilityClass scoreClass = PlausibilityClass::Excellent;
  std::optional<double> missingWhz;  // (n - evaluated) / n
  // Of the counts of WHZ < -2 among the evaluated without a SMART flag,
  // by cluster: variance / mean, and the chi-square p of it; none with
  // fewer than two clusters or no case.
  std::optional<double> dispersionIndex;
  std::optional<double> dispersionP;
};

// The check of the children of the survey table (rows 1 .. rowCount() - 1
// with z-scores as the row computation writes them), one result for all or
// one per team or cluster (the cell's text, in numeric order). The SMART
// flags are those of the whole survey.
std::vector<PlausibilityResult> CheckPlausibility(const TextTable& table, PlausibilityGrouping by);

// Tidy TSV: a header line and one line per result; numbers with 17
// significant digits and '.', an item without a value is empty, line feeds.
QString FormatPlausibilityTsv(const std::vector<PlausibilityResult>& results);

// The report of the survey window's button "Plausibility check": the whole
// survey, then one table per team, TAB-separated for the spreadsheet,
// numbers with the regional decimal separator.
QString BuildPlausibilityReport(const TextTable& table);
