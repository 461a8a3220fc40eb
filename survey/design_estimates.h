// Prevalences and mean z-scores with standard errors, 95% intervals and
// design effects under the survey's sampling design: a cluster sample
// (clusters drawn with replacement, "Wt factor" a sampling weight) or a
// simple random sample. The variance is the linearisation one:
//   p = sum w y / sum w, z_i = w_i (y_i - p) / sum w, Z_c = sum of z_i in c,
//   V = C / (C - 1) * sum_c (Z_c - mean Z)^2,
// the interval logit(p) -/+ t(0.975, C - 1) SE / (p (1 - p)) back through
// the logistic function (for the mean: mean -/+ t SE), and the design
// effect V / (s^2 / n) with s^2 = n / (n - 1) * sum w (y - p)^2 / sum w.
//
// The children of a pass are those SurveySample counts (the rows, the
// oedema rule and the validity test are its), so the estimates always
// describe the same children as the weighted counts.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "survey/survey_statistics.h"
#include "survey/wasting_statistics.h"

enum class SurveyDesign { Cluster, SimpleRandom };

// "cluster" / "srs".
const char* SurveyDesignName(SurveyDesign design);
std::optional<SurveyDesign> SurveyDesignNamed(QStringView name);

// The p-quantile of Student's t distribution with `df` degrees of freedom
// (df > 0, 0 < p < 1).
double StudentTQuantile(double p, double df);

// One estimate. Figures that cannot be given are empty: none at all when no
// child of the pass has a positive weight; no SE with fewer than two
// clusters; no interval also when p is 0 or 1; no design effect when the
// children's values do not vary.
struct DesignEstimate {
  std::optional<double> p;  // the proportion (a fraction) or the mean
  std::optional<double> se;
  std::optional<double> lo, hi;
  std::optional<double> deff;
  int n_children = 0;  // rows of the pass, unweighted
  int clusters = 0;    // clusters among them
};

// All estimates of one pass: below -3, below -2, above +1, +2, +3 (in this
// order; the children of T + E), and the mean z-score (the children of T).
struct DesignEstimates {
  std::array<DesignEstimate, 5> proportions;
  DesignEstimate mean;
  int n_children() const { return proportions[0].n_children; }
  int clusters() const { return proportions[0].clusters; }
};

class DesignEstimator {
 public:
  // Clusters are the readable "Cluster" numbers; a row without one is a
  // cluster of its own. Under SimpleRandom every row is its own cluster.
  DesignEstimator(const SurveySample& sample, SurveyDesign design);

  // The estimates of the pass SurveySample::DeskripStatCont makes with the
  // same arguments. Not reentrant: it works in buffers of its own.
  DesignEstimates Estimate(Indicator indicator, SurveySet set, std::optional<AgeRange> ages);
  DesignEstimates Estimate(Indicator indicator, const std::vector<int>& members,
                           std::optional<AgeRange> ages);
  // The passes of several age ranges (none: all ages) of one set in one
  // sweep over its rows, in the order of `ranges`.
  std::vector<DesignEstimates> EstimateRanges(Indicator indicator, SurveySet set,
                                              const std::vector<std::optional<AgeRange>>& ranges);
  std::vector<DesignEstimates> EstimateRanges(Indicator indicator, const std::vector<int>& members,
                                              const std::vector<std::optional<AgeRange>>& ranges);
  // Passes of one indicator over sets of the whole table (everybody, boys,
  // girls) in one sweep over all rows.
  struct PassSelection {
    SurveySet set;
    std::optional<AgeRange> ages;
  };
  std::vector<DesignEstimates> EstimatePasses(Indicator indicator,
                                              const std::vector<PassSelection>& passes);

  // The pass WastingPass makes with the same arguments: L3 severe, L2
  // global (H1..H3 zero), the mean MUAC in cm (none for combined wasting).
  DesignEstimates EstimateWasting(WastingIndicator indicator, SurveySet set,
                                  std::optional<AgeRange> ages);

  SurveyDesign design() const { return design_; }
  // The clusters of the whole table (rows without a readable cluster not
  // counted).
  int TableClusters() const { return tableClusters_; }

 private:
  // Sums over the children of one cluster in a pass; d = z - the pass's
  // first z.
  struct ClusterSums {
    int n = 0, nT = 0;  // children of T + E, of T
    double w = 0;       // sum of weights of T + E
    double wy[5] = {};  // sum of weights counted in L3 .. H3
    double wT = 0;      // sum of weights of T
    double wd = 0;      // sum of w d over T
  };

  // Children that are clusters of their own need no cluster sums: their
  // totals are w (y - p) / sum w, whose squares add up from sums of w^2.
  struct Singles {
    int n = 0, nT = 0;
    double w = 0, wy[5] = {}, w2 = 0, w2y[5] = {};
    double wT = 0, wd = 0, w2T = 0, w2d = 0, w2dd = 0;
  };
  // What one pass gathers; d = z - shift_, the sweep's first z.
  struct Pass {
    Singles one;
    double wdAll = 0, wddAll = 0;  // sum w d, sum w d^2 over T
    std::vector<ClusterSums> sums;
    std::vector<int> touched;
  };
  // A child of a sweep as the sums need it.
  struct Counted {
    double weight, z, months;
    int index;    // into the sample's rows
    int cluster;  // -1: a cluster of its own
    bool oedemaCase;
  };
  // What the child adds to each pass it is in.
  struct Contribution {
    double w = 0, wy[5] = {}, wT = 0, d = 0, wTd = 0;
    int cluster = -1;
    int scored = 0;  // 1: counted in T
  };
  void Add(Pass& pass, const Contribution& a);
  // `count` passes over the children of `members` the indicator counts;
  // passesOf(child, take) calls take(pass) for each pass the child is in.
  template <typename PassesOf>
  std::vector<DesignEstimates> Sweep(Indicator indicator, const std::vector<int>& members,
                                     size_t count, PassesOf&& passesOf);
  // The estimates of a pass, which starts afresh.
  DesignEstimates Result(Pass& pass);
  // t(0.975, clusters - 1), worked out once per number of clusters.
  double Quantile(int clusters);

  const SurveySample& sample_;
  SurveyDesign design_;
  std::vector<int> clusterOf_;  // per row of the sample: a cluster index, -1 alone
  size_t clusterCount_ = 0;
  std::vector<Pass> passes_;
  std::vector<Counted> counted_;
  double shift_ = 0;
  std::unordered_map<int, double> quantiles_;
  int tableClusters_ = 0;
};

// The design columns of the tidy TSV: n_children, clusters, then dp_X,
// dse_X, dlo_X, dhi_X, deff_X for X in L3 L2 H1 H2 H3, then dmean,
// dmean_se, dmean_lo, dmean_hi, dmean_deff; each with a TAB in front.
QString DesignColumnsHeader();
// The values, 17 significant digits, a point always; an empty cell where
// there is no figure, and for the proportions a short row does not show.
void AppendDesignColumns(QString& line, const DesignEstimates& estimates, bool longRow);

// Figures with a point and 17 significant digits, whatever the regional
// formats.
void AppendExactNumber(QString& line, double value);

// A row of the standard report's tables with the design's figures: label,
// the number of children, and when some child has a positive weight the
// percentages with their intervals ("–" where there is none); mean and SD
// as AppendStatisticsRow gives them (`meanDigits` significant digits). Ends
// with a line feed.
void AppendDesignStatisticsRow(QString& report, const QString& label, bool longRow,
                               const StatisticsResult& result, const DesignEstimates& estimates,
                               int meanDigits = 3);
// The line below a table's Total row: the design effects of % < -3SD and
// % < -2SD under their columns.
void AppendDesignEffectRow(QString& report, const DesignEstimates& estimates);
// The footnote lines on the design (each ended by a line feed): the design,
// the number of clusters of the table, and the weights.
QString DesignFootnotes(SurveyDesign design, int clusters);
// The last of them, which the database report gives too.
QString SamplingWeightFootnote();
