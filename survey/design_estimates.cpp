/*
 * Computes weighted proportions and mean z-scores with standard errors, 95% intervals and design
 * effects that respect the survey's clusters, and writes them as table columns and report rows.
 * The constructor gives the rows their cluster indexes; Sweep then adds the counted children to
 * the passes that take them, and Result turns each pass into estimates through Finish and empties
 * it. The passes, the child list, the shift and the t quantiles are members reused from call to
 * call, so one estimator must not serve two threads at once. The functions above the class supply
 * the t quantile without a statistics library.
 */
#include "survey/design_estimates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "common/survey_texts.h"
#include "common/text.h"

namespace {

// log Gamma(x) minus its Stirling approximation (x >= 10).
double StirlingCorrection(double x) {
  // The nested brackets sum the series 1/(12x) - 1/(360x^3) + 1/(1260x^5) and so on from its
  // smallest term. The series is asymptotic: below 10 these terms would no longer reach double
  // precision, which is why LogGammaRatio branches there.
  const double r = 1 / x;
  const double r2 = r * r;
  return r *
         (1.0 / 12 -
          r2 * (1.0 / 360 -
                r2 * (1.0 / 1260 -
                      r2 * (1.0 / 1680 - r2 * (1.0 / 1188 - r2 * (691.0 / 360360 - r2 / 156))))));
}

// log Gamma(a + b) - log Gamma(a); for large a without the cancellation of
// two large logarithms of Gamma.
double LogGammaRatio(double a, double b) {
  if (a < 10) return std::lgamma(a + b) - std::lgamma(a);
  // This is Stirling's formula for a + b less that for a, with the a log a parts joined into one
  // log1p. That keeps the result exact when b is tiny beside a, as with b = 0.5 and many degrees
  // of freedom.
  return (a - 0.5) * std::log1p(b / a) + b * std::log(a + b) - b + StirlingCorrection(a + b) -
         StirlingCorrection(a);
}

// log(Gamma(a + b) / (Gamma(a) Gamma(b))).
double LogInverseBeta(double a, double b) {
  // The function is symmetric in a and b. Putting the larger one first lets LogGammaRatio take its
  // Stirling branch wherever it can.
  const double big = std::max(a, b);
  const double small = std::min(a, b);
  return LogGammaRatio(big, small) - std::lgamma(small);
}

// The continued fraction of the incomplete beta function (modified Lentz).
double BetaFraction(double a, double b, double x) {
  // Stands in for a denominator that comes out as zero, so that the divisions below stay finite.
  constexpr double kTiny = 1e-300;
  constexpr double kEpsilon = 4e-16;  // two steps of a double near 1
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  // Each round applies two terms of the fraction, the even one and then the odd one, and the
  // second factor decides whether to stop. If it never settles, the value after 10000 rounds is
  // returned.
  for (int m = 1; m <= 10000; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < kEpsilon) break;
  }
  return h;
}

// The regularized incomplete beta function I_x(a, b), given x and y = 1 - x
// both (so that neither is formed by a subtraction near 1).
double RegularizedBeta(double a, double b, double x, double y) {
  // The two ends are settled first, because their logarithms would be infinite.
  if (x <= 0) return 0;
  if (y <= 0) return 1;
  // The smaller of x and y is passed to log directly. The larger lies near 1, where log1p of the
  // other keeps digits that log would lose.
  const double logX = x < 0.5 ? std::log(x) : std::log1p(-y);
  const double logY = y < 0.5 ? std::log(y) : std::log1p(-x);
  // This is x^a y^b / B(a, b), formed from logarithms so that no single factor overflows or
  // underflows.
  const double front = std::exp(LogInverseBeta(a, b) + a * logX + b * logY);
  // The fraction converges quickly below this limit; above it the identity I_x(a, b) = 1 - I_y(b,
  // a) is used. For t = 2 and df = 29, x = 29/33 = 0.879 lies under 15.5/17 = 0.912, so the direct
  // form applies.
  if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
  return 1 - front * BetaFraction(b, a, y) / b;
}

// P(T > t) for t >= 0.
double StudentUpperTail(double t, double df) {
  // At t = 0 this gives x = 1 and y = 0, hence a tail of exactly 0.5. Both arguments are formed as
  // quotients, so a small t does not lose y in 1 - x.
  const double t2 = t * t;
  return 0.5 * RegularizedBeta(df / 2, 0.5, df / (df + t2), t2 / (df + t2));
}

double StudentDensity(double t, double df) {
  return std::exp(LogGammaRatio(df / 2, 0.5) - 0.5 * std::log(df * std::numbers::pi) -
                  (df + 1) / 2 * std::log1p(t * t / df));
}

}  // namespace

double StudentTQuantile(double p, double df) {
  // p must lie strictly between 0 and 1 and df must be positive. The distribution is symmetric
  // about 0, so the lower half is reduced to the upper one and the iteration only deals with t >
  // 0.
  if (p == 0.5) return 0;
  if (p < 0.5) return -StudentTQuantile(1 - p, df);
  const double tail = 1 - p;
  // The upper tail is convex for t > 0: Newton's steps from 0 rise to the
  // root without passing it.
  double t = 0;
  for (int i = 0; i < 2000; ++i) {
    // The tail falls at the rate of the density, so this quotient is Newton's step with its sign
    // already turned. For p = 0.975 and df = 1 the first step is 0.475 / 0.318 = 1.49, on the way
    // to 12.71.
    const double step = (StudentUpperTail(t, df) - tail) / StudentDensity(t, df);
    t += step;
    if (std::fabs(step) <= 1e-15 * std::fabs(t)) break;
  }
  return t;
}

const char* SurveyDesignName(SurveyDesign design) {
  return design == SurveyDesign::Cluster ? "cluster" : "srs";
}

// Accepts exactly the names SurveyDesignName gives, case included, so a written name reads back as
// the same design. Other text gives nullopt.
std::optional<SurveyDesign> SurveyDesignNamed(QStringView name) {
  for (const SurveyDesign d : {SurveyDesign::Cluster, SurveyDesign::SimpleRandom})
    if (name == QLatin1String(SurveyDesignName(d))) return d;
  return std::nullopt;
}

DesignEstimator::DesignEstimator(const SurveySample& sample, SurveyDesign design)
    : sample_(sample), design_(design) {
  const std::vector<StatisticsRow>& rows = sample.rows();
  // -1: a cluster of its own.
  clusterOf_.assign(rows.size(), -1);
  std::unordered_map<int, int> indexOf;
  for (size_t i = 0; i < rows.size(); ++i) {
    // A row without a readable cluster keeps -1 and counts as a cluster of one child.
    if (!rows[i].clusterRead) continue;
    // Indexes are dense and follow first appearance: cluster numbers 7, 3, 7 become 0, 1, 0. Under
    // simple random sampling they are counted for tableClusters_ but not assigned, so each child
    // stands alone.
    const auto at = indexOf.try_emplace(rows[i].cluster, static_cast<int>(indexOf.size())).first;
    if (design == SurveyDesign::Cluster) clusterOf_[i] = at->second;
  }
  tableClusters_ = static_cast<int>(indexOf.size());
  if (design == SurveyDesign::Cluster) clusterCount_ = indexOf.size();
}

double DesignEstimator::Quantile(int clusters) {
  // One cluster leaves no degrees of freedom. The 0 is never used, because Finish returns before
  // it needs t.
  if (clusters < 2) return 0;
  // The quantile depends on the cluster count alone, so the iteration runs once per count and the
  // result is kept.
  const auto [at, fresh] = quantiles_.try_emplace(clusters, 0.0);
  if (fresh) at->second = StudentTQuantile(0.975, clusters - 1);
  return at->second;
}

DesignEstimates DesignEstimator::Estimate(Indicator indicator, SurveySet set,
                                          std::optional<AgeRange> ages) {
  return Estimate(indicator, sample_.Members(set), ages);
}

namespace {

// The variance of an estimate from the sums of its cluster totals Z_c
// (sumZ2 = sum Z_c^2, sumZ = sum Z_c over c clusters), then its SE,
// interval and design effect; `spread` is sum w (y - estimate)^2.
// t is t(0.975, c - 1).
void Finish(DesignEstimate& e, double estimate, double sumZ2, double sumZ, int c, double t,
            double spread, double weightSum, bool logit) {
  // Written as a negation so that a NaN weight sum is turned away too. The figures then stay
  // unset.
  if (!(weightSum > 0)) return;
  e.p = estimate;
  // A single cluster gives an estimate but no spread between clusters, so the standard error,
  // interval and design effect stay unset.
  if (c < 2) return;
  // Two clusters with totals 0.1 and -0.1 give 2 / 1 * 0.02 = 0.04, a standard error of 0.2.
  // Rounding can push the difference slightly below zero, and max keeps the root from becoming
  // NaN.
  const double v = c / (c - 1.0) * std::max(0.0, sumZ2 - sumZ * sumZ / c);
  e.se = std::sqrt(v);
  // The design effect divides v by s^2 / n, the variance a simple random sample of n children
  // would have. It stays unset for one child or when all values agree, where that variance is
  // undefined or zero.
  const double n = e.n_children;
  // s^2 = n / (n - 1) * sum w (y - p)^2 / sum w
  if (n > 1 && spread > 0) e.deff = v / (n / (n - 1) * spread / weightSum / n);
  if (logit) {
    // A proportion of 0 or 1 has no logit, so it keeps its standard error but gets no interval.
    if (estimate <= 0 || estimate >= 1) return;
    const double centre = std::log(estimate / (1 - estimate));
    // Dividing by p(1 - p) carries the standard error over to the logit scale, and turning back
    // keeps the bounds between 0 and 1. With p = 0.1, se = 0.02 and t = 2, half is 0.444 and the
    // interval runs from 0.067 to 0.148, longer on the upper side.
    const double half = t * *e.se / (estimate * (1 - estimate));
    e.lo = 1 / (1 + std::exp(-(centre - half)));
    e.hi = 1 / (1 + std::exp(-(centre + half)));
  } else {
    e.lo = estimate - t * *e.se;
    e.hi = estimate + t * *e.se;
  }
}

}  // namespace

DesignEstimates DesignEstimator::Estimate(Indicator indicator, const std::vector<int>& members,
                                          std::optional<AgeRange> ages) {
  return EstimateRanges(indicator, members, std::vector<std::optional<AgeRange>>{ages}).front();
}

std::vector<DesignEstimates> DesignEstimator::EstimateRanges(
    Indicator indicator, SurveySet set, const std::vector<std::optional<AgeRange>>& ranges) {
  return EstimateRanges(indicator, sample_.Members(set), ranges);
}

void DesignEstimator::Add(Pass& pass, const Contribution& a) {
  pass.wdAll += a.wTd;
  pass.wddAll += a.wTd * a.d;
  // A child alone needs no entry of its own. The estimate is not known until the pass ends, so
  // sums of squared weights are kept from which Result can expand the squared deviations.
  if (a.cluster < 0) {
    Singles& one = pass.one;
    ++one.n;
    one.nT += a.scored;
    one.w += a.w;
    one.w2 += a.w * a.w;
    for (int x = 0; x < 5; ++x) {
      one.wy[x] += a.wy[x];
      one.w2y[x] += a.w * a.wy[x];
    }
    one.wT += a.wT;
    one.wd += a.wTd;
    one.w2T += a.wT * a.wT;
    one.w2d += a.wT * a.wTd;
    one.w2dd += a.wTd * a.wTd;
    return;
  }
  ClusterSums& s = pass.sums[static_cast<size_t>(a.cluster)];
  // The first child of a cluster puts it on the touched list, so Result visits and clears just the
  // clusters in use. A zero n must therefore mean an untouched entry.
  if (s.n == 0) pass.touched.push_back(a.cluster);
  ++s.n;
  s.nT += a.scored;
  s.w += a.w;
  for (int x = 0; x < 5; ++x) s.wy[x] += a.wy[x];
  s.wT += a.wT;
  s.wd += a.wTd;
}

DesignEstimates DesignEstimator::Result(Pass& pass) {
  const Singles& one = pass.one;
  // Totals of the pass.
  int n = one.n, nT = one.nT, clusters = one.n, meanClusters = one.nT;
  double w = one.w, wT = one.wT, wd = one.wd;
  double wy[5];
  for (int x = 0; x < 5; ++x) wy[x] = one.wy[x];
  for (const int c : pass.touched) {
    const ClusterSums& s = pass.sums[static_cast<size_t>(c)];
    n += s.n;
    nT += s.nT;
    ++clusters;
    // A cluster whose children all have no score counts for the proportions but not for the mean,
    // which thus may have fewer degrees of freedom.
    meanClusters += s.nT > 0;
    w += s.w;
    wT += s.wT;
    wd += s.wd;
    for (int x = 0; x < 5; ++x) wy[x] += s.wy[x];
  }

  DesignEstimates out;
  for (int x = 0; x < 5; ++x) {
    DesignEstimate& e = out.proportions[static_cast<size_t>(x)];
    e.n_children = n;
    e.clusters = clusters;
    // Without weight there is nothing to divide by; the counts above are already set and the
    // figures stay empty.
    if (!(w > 0)) continue;
    const double p = wy[x] / w;
    // Z_c = (sum w y - p sum w) / sum w over the cluster's children; a child
    // alone adds w (y - p) / sum w, squared from the sums of w^2.
    double sumZ = (one.wy[x] - p * one.w) / w;
    // A case alone deviates by w(1 - p) and a non-case by -wp. Four children of weight 1 with one
    // case have p = 0.25 and give (0.5625 + 0.0625 * 3) / 16 = 0.046875; Finish multiplies by 4/3
    // to 0.0625, and the design effect is exactly 1.
    double sumZ2 = ((1 - p) * (1 - p) * one.w2y[x] + p * p * (one.w2 - one.w2y[x])) / (w * w);
    for (const int c : pass.touched) {
      const ClusterSums& s = pass.sums[static_cast<size_t>(c)];
      const double z = (s.wy[x] - p * s.w) / w;
      sumZ += z;
      sumZ2 += z * z;
    }
    // For a 0/1 variable sum w (y - p)^2 = sum w * p (1 - p).
    Finish(e, p, sumZ2, sumZ, clusters, Quantile(clusters), w * p * (1 - p), w, true);
  }

  DesignEstimate& m = out.mean;
  m.n_children = nT;
  m.clusters = meanClusters;
  if (wT > 0) {
    // In deviations from the shift: mean = shift + md.
    const double md = wd / wT;
    double sumZ = (one.wd - md * one.wT) / wT;
    // This is the sum of w^2 (d - md)^2 multiplied out, over the children who stand alone.
    double sumZ2 = (one.w2dd - 2 * md * one.w2d + md * md * one.w2T) / (wT * wT);
    for (const int c : pass.touched) {
      const ClusterSums& s = pass.sums[static_cast<size_t>(c)];
      // Matches the count in meanClusters, which left this cluster out as well.
      if (s.nT == 0) continue;
      const double z = (s.wd - md * s.wT) / wT;
      sumZ += z;
      sumZ2 += z * z;
    }
    // The shift is added back to the estimate alone, since moving all values by a constant does
    // not change their spread. wddAll - wT * md * md is the sum of w (d - md)^2.
    Finish(m, shift_ + md, sumZ2, sumZ, meanClusters, Quantile(meanClusters),
           pass.wddAll - wT * md * md, wT, false);
  }

  // Add only ever adds, so the pass must be empty again before its next use. Clearing the touched
  // clusters alone keeps a small pass cheap in a survey of many clusters.
  for (const int c : pass.touched) pass.sums[static_cast<size_t>(c)] = ClusterSums{};
  pass.touched.clear();
  pass.one = Singles{};
  pass.wdAll = pass.wddAll = 0;
  return out;
}

template <typename PassesOf>
std::vector<DesignEstimates> DesignEstimator::Sweep(Indicator indicator,
                                                    const std::vector<int>& members, size_t count,
                                                    PassesOf&& passesOf) {
  const Indicator k = indicator;
  counted_.reserve(members.size());
  // Passes are created when first needed and kept for later calls. Each has one entry per cluster
  // index, which Add relies on.
  while (passes_.size() < count) {
    passes_.emplace_back();
    passes_.back().sums.resize(clusterCount_);
  }
  // The children first, in a loop short enough for the memory to keep up;
  // then the sums over the compact copy. A child counted in an age range is
  // one counted without it whose months lie in it.
  counted_.clear();
  sample_.ForEachCounted(indicator, members, std::nullopt,
                         [&](int index, const StatisticsRow& row, bool oedemaCase) {
                           counted_.push_back({row.weight, row.z[k], row.months, index,
                                               clusterOf_[static_cast<size_t>(index)], oedemaCase});
                         });
  // Deviations from the first z of the sweep, for sums of squares without
  // cancellation.
  shift_ = 0;
  // If no child has a score the shift stays 0, which does no harm because the mean then has no
  // weight.
  for (const Counted& child : counted_) {
    if (child.oedemaCase) continue;
    shift_ = child.z;
    break;
  }
  // Minus infinity passes both "below" tests and fails the three "above" ones, so oedema needs no
  // branch of its own there.
  constexpr double kOedema = -std::numeric_limits<double>::infinity();
  for (const Counted& child : counted_) {
    Contribution a;
    // A child with oedema counts below -3 and -2 only, and not for the mean.
    const double z = child.oedemaCase ? kOedema : child.z;
    a.w = child.weight;
    // The limits are strict and the classes overlap: z = -3.2 adds to the first two sums, while z
    // = -2 adds to neither. The order must stay that of the column names in DesignColumnsHeader.
    a.wy[0] = z < -3 ? a.w : 0.0;
    a.wy[1] = z < -2 ? a.w : 0.0;
    a.wy[2] = z > 1 ? a.w : 0.0;
    a.wy[3] = z > 2 ? a.w : 0.0;
    a.wy[4] = z > 3 ? a.w : 0.0;
    a.scored = !child.oedemaCase;
    a.wT = a.scored ? a.w : 0.0;
    a.d = a.scored ? child.z - shift_ : 0.0;
    a.wTd = a.wT * a.d;
    a.cluster = child.cluster;
    // passesOf calls back with the number of each pass that takes the child, so one child may
    // enter several passes or none.
    passesOf(child, [&](size_t r) { Add(passes_[r], a); });
  }
  std::vector<DesignEstimates> out;
  out.reserve(count);
  for (size_t r = 0; r < count; ++r) out.push_back(Result(passes_[r]));
  return out;
}

std::vector<DesignEstimates> DesignEstimator::EstimateRanges(
    Indicator indicator, const std::vector<int>& members,
    const std::vector<std::optional<AgeRange>>& ranges) {
  // Ranges may overlap, and a missing range takes all ages. Results come back in the order of the
  // ranges.
  return Sweep(indicator, members, ranges.size(), [&](const Counted& child, auto&& take) {
    for (size_t r = 0; r < ranges.size(); ++r)
      if (!ranges[r] || InAgeRange(child.months, *ranges[r])) take(r);
  });
}

std::vector<DesignEstimates> DesignEstimator::EstimatePasses(
    Indicator indicator, const std::vector<PassSelection>& passes) {
  // Which rows each set holds, from the sample's own lists.
  std::vector<SurveySet> sets;
  std::vector<size_t> setOf;
  for (const PassSelection& pass : passes) {
    // Distinct sets are numbered by first appearance. For a new set, find returns the end, whose
    // distance is the index push_back then fills; the iterator is not used after that, as
    // push_back may invalidate it.
    const auto at = std::find(sets.begin(), sets.end(), pass.set);
    setOf.push_back(static_cast<size_t>(at - sets.begin()));
    if (at == sets.end()) sets.push_back(pass.set);
  }
  if (sets.size() == 1) {
    std::vector<std::optional<AgeRange>> ranges;
    for (const PassSelection& pass : passes) ranges.push_back(pass.ages);
    return EstimateRanges(indicator, sample_.Members(sets.front()), ranges);
  }
  // The row masks below are one byte and hold eight sets. With more, each pass gets a sweep of its
  // own.
  if (sets.size() > 8) {
    std::vector<DesignEstimates> out;
    for (const PassSelection& pass : passes)
      out.push_back(Estimate(indicator, sample_.Members(pass.set), pass.ages));
    return out;
  }
  // One bit per set for each row, from the sample's own lists.
  std::vector<uint8_t> member(sample_.rows().size(), 0);
  std::vector<std::vector<size_t>> passesOfSet(sets.size());
  for (size_t set = 0; set < sets.size(); ++set)
    for (const int index : sample_.Members(sets[set]))
      member[static_cast<size_t>(index)] |= static_cast<uint8_t>(1U << set);
  for (size_t r = 0; r < passes.size(); ++r) passesOfSet[setOf[r]].push_back(r);
  return Sweep(indicator, sample_.Members(SurveySet::All()), passes.size(),
               [&](const Counted& child, auto&& take) {
                 // A row in sets 0 and 2 has the bits 101, so it is offered to the passes of those
                 // two sets and each pass then checks its ages.
                 const unsigned bits = member[static_cast<size_t>(child.index)];
                 for (size_t set = 0; set < sets.size(); ++set) {
                   if (!(bits >> set & 1U)) continue;
                   for (const size_t r : passesOfSet[set])
                     if (!passes[r].ages || InAgeRange(child.months, *passes[r].ages)) take(r);
                 }
               });
}

// Shares the first pass, the shift and Result with Sweep, but the members come from
// WastingMembers, which is already given the set and ages. Only the first two proportions are
// filled, severe and global.
DesignEstimates DesignEstimator::EstimateWasting(WastingIndicator indicator, SurveySet set,
                                                 std::optional<AgeRange> ages) {
  const std::vector<WastingMember> members = WastingMembers(sample_, indicator, set, ages);
  if (passes_.empty()) {
    passes_.emplace_back();
    passes_.back().sums.resize(clusterCount_);
  }
  Pass& pass = passes_.front();
  shift_ = 0;
  for (const WastingMember& m : members) {
    // A member without a value cannot supply the shift, and below it adds nothing to the mean.
    if (!m.value) continue;
    shift_ = *m.value;
    break;
  }
  for (const WastingMember& m : members) {
    Contribution a;
    a.w = m.weight;
    a.wy[0] = m.severe ? a.w : 0.0;
    a.wy[1] = m.global ? a.w : 0.0;
    // Only a MUAC reading is in the mean; oedema and combined wasting never.
    a.scored = m.value.has_value();
    a.wT = a.scored ? a.w : 0.0;
    a.d = a.scored ? *m.value - shift_ : 0.0;
    a.wTd = a.wT * a.d;
    a.cluster = clusterOf_[static_cast<size_t>(m.index)];
    Add(pass, a);
  }
  return Result(pass);
}

// 17 significant digits are enough for a double to read back unchanged. to_chars ignores the
// locale, so the decimal sign is always a point, and 64 characters hold the longest result.
void AppendExactNumber(QString& line, double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  line += QLatin1String(buffer, result.ptr - buffer);
}

// Names 32 columns, each led by its own tab so that the text can follow other headers.
// AppendDesignColumns must write the same number in the same order.
QString DesignColumnsHeader() {
  QString out = QStringLiteral("\tn_children\tclusters");
  for (const char* x : {"L3", "L2", "H1", "H2", "H3"}) {
    for (const char* prefix : {"dp_", "dse_", "dlo_", "dhi_", "deff_"})
      out += QLatin1Char('\t') + QLatin1String(prefix) + QLatin1String(x);
  }
  out += QLatin1String("\tdmean\tdmean_se\tdmean_lo\tdmean_hi\tdmean_deff");
  return out;
}

void AppendDesignColumns(QString& line, const DesignEstimates& estimates, bool longRow) {
  // An unset figure leaves an empty cell behind its tab, not a zero, so the columns after it stay
  // in place.
  auto cell = [&](const std::optional<double>& v) {
    line += QLatin1Char('\t');
    if (v) AppendExactNumber(line, *v);
  };
  line += QLatin1Char('\t') + QString::number(estimates.n_children());
  line += QLatin1Char('\t') + QString::number(estimates.clusters());
  const int shown = longRow ? 5 : 2;
  for (int x = 0; x < 5; ++x) {
    const DesignEstimate& e = estimates.proportions[static_cast<size_t>(x)];
    // A short row still writes five tabs for each proportion it leaves out, which keeps the mean
    // under its header.
    if (x >= shown) {
      line += QLatin1String("\t\t\t\t\t");
      continue;
    }
    for (const auto* v : {&e.p, &e.se, &e.lo, &e.hi, &e.deff}) cell(*v);
  }
  const DesignEstimate& m = estimates.mean;
  for (const auto* v : {&m.p, &m.se, &m.lo, &m.hi, &m.deff}) cell(*v);
}

namespace {

// "–" (an en dash) for a figure that cannot be given.
constexpr QChar kNone(0x2013);

QString IntervalText(const DesignEstimate& e) {
  // A proportion of 0 or 1 and an estimate from fewer than two clusters have no bounds and get the
  // dash.
  if (!e.lo || !e.hi) return QString(kNone);
  return QLatin1Char('(') + TrimLeadingBlanks(FormatPadded(3, 1, *e.lo * 100)) +
         QLatin1String("%, ") + TrimLeadingBlanks(FormatPadded(3, 1, *e.hi * 100)) +
         QLatin1String("%) ");
}

}  // namespace

void AppendDesignStatisticsRow(QString& report, const QString& label, bool longRow,
                               const StatisticsResult& result, const DesignEstimates& estimates,
                               int meanDigits) {
  report += label;
  report += QLatin1Char('\t');
  report += QString::number(estimates.n_children());
  // The five proportions share one weight sum, so if the first has a value the others do too, and
  // *e.p below can be read without a test.
  if (estimates.proportions[0].p) {
    const int shown = longRow ? 5 : 2;
    for (int x = 0; x < shown; ++x) {
      const DesignEstimate& e = estimates.proportions[static_cast<size_t>(x)];
      report += QLatin1Char('\t');
      report += FormatPadded(3, 1, *e.p * 100);
      report += QLatin1Char('\t');
      report += IntervalText(e);
    }
  }
  // Mean and SD are taken from the plain statistics, since the design estimate of the mean holds a
  // standard error and not an SD.
  if (result.T > 0 && result.hasMean) {
    report += QLatin1Char('\t');
    report += FormatPadded(meanDigits, 2, result.mean);
    report += QLatin1Char('\t');
    report += FormatPadded(meanDigits, 2, result.sd);
  }
  report += QLatin1Char('\n');
}

void AppendDesignEffectRow(QString& report, const DesignEstimates& estimates) {
  // The tab after the label and the one in the loop leave the children column empty, so the two
  // design effects stand under the first two percentages of AppendDesignStatisticsRow.
  report += LangOr(SurveyText::ReportDesignEffect) + QLatin1Char('\t');
  for (int x = 0; x < 2; ++x) {
    const std::optional<double>& deff = estimates.proportions[static_cast<size_t>(x)].deff;
    report += QLatin1Char('\t');
    report += deff ? FormatPadded(3, 2, *deff) : QString(kNone);
    if (x == 0) report += QLatin1Char('\t');  // under "(95% CI)"
  }
  report += QLatin1Char('\n');
}

QString DesignFootnotes(SurveyDesign design, int clusters) {
  const SurveyText note = design == SurveyDesign::Cluster ? SurveyText::ReportClusterDesign
                                                          : SurveyText::ReportSimpleRandomDesign;
  return LangOr(note).arg(clusters) + QLatin1Char('\n') + SamplingWeightFootnote();
}

QString SamplingWeightFootnote() {
  return LangOr(SurveyText::ReportSamplingWeight) + QLatin1Char('\n');
}
