// The survey's distribution charts as figures and drawing commands, below
// any window: the z-scores of one indicator against the standard normal
// curve (everybody, or girls and boys on one picture), and the mean and SD
// of each cluster or age group as bars. The results page plays the
// commands on its 449 x 345 picture (survey_chart_view.h); mensor-survey
// prints the figures.
#pragma once

#include <QPoint>
#include <QString>
#include <vector>

#include "charts/chart_commands.h"
#include "survey/survey_data.h"
#include "survey/survey_statistics.h"

inline constexpr int kSurveyChartWidth = 449;
inline constexpr int kSurveyChartHeight = 345;

// Fewer values than this give the message instead of a distribution.
inline constexpr int kDistributionMinimum = 13;
// The category records of a bar chart.
inline constexpr int kMaxChartCategories = 100;

enum class SurveyChartGrouping { All, Sex, Cluster, Age };

struct SurveyChartRequest {
  Indicator indicator = Indicator::Whz;
  SurveyChartGrouping grouping = SurveyChartGrouping::All;
  char reference = kReferenceGrowthStandard;  // names the reference curve, ages that count
};

// One step of a density curve: the estimate (a fraction of the children
// per z unit) and its point on the picture.
struct DensityPoint {
  double x = 0;
  double density = 0;
  QPoint at;
};

struct DistributionFigures {
  QString set;                       // "all", "girls" or "boys"
  int n = 0;                         // plausible values collected
  double weightedN = 0;              // the caption's number of children
  double densityWeight = 0;          // the weights' sum in the density
  bool drawn = false;                // at least kDistributionMinimum values
  double mean = 0, sd = 0;           // unweighted
  double h = 0;                      // bandwidth; 0 with no spread
  double step = 0;                   // of the density's evaluation
  std::vector<DensityPoint> points;  // empty when not drawn or without spread
};

struct BarFigures {
  QString label;
  int n = 0;  // weighted count, rounded
  double mean = 0, sd = 0;
  bool drawn = false;  // false when the chart has no scale (nothing to show)
  // The bar from the baseline to the mean, and the whisker's end.
  int left = 0, right = 0, base = 0, top = 0, whiskerEnd = 0;
};

struct SurveyChart {
  std::vector<ChartOp> ops;  // screen units
  std::vector<DistributionFigures> curves;
  std::vector<BarFigures> bars;
  QString categoryText;    // the bar chart's category description
  int tooFewMessages = 0;  // how often the "too few children" text is to be shown
};

// The whole picture the results page shows for the request: the white
// image, the two axis lines, then the chart.
SurveyChart BuildSurveyChart(const Survey& survey, const SurveyChartRequest& request);

// Whether z lies in the plausible range of z-score column 13..16: lower
// limit <= z <= |upper limit|, both read from the variable list.
bool ValidSG6(const VariableList& variables, int column, double z);

// The category descriptions the bar charts are called with:
// "CLUSTER {1] 1 ; 3] 3 ; }" and "Months {5;11;23;35;47;60;}".
QString ClusterCategoryText(const std::vector<int>& clusters);
QString AgeCategoryText(const SurveyOptions& options);

// The distinct cluster numbers of the table, ascending; cells that are not
// whole numbers are left out.
std::vector<int> ChartClusters(const TextTable& table);
