#include "engine/indicators.h"

#include <cmath>

CalcRecordData CalcRecord;
char ReferenceSelector = kReferenceGrowthStandard;
ReferenceCurvesData ReferenceCurves;

double RoundHalfEven(double x) {
  // nearbyint follows the current rounding mode, which the program never
  // changes from round-to-nearest-even; do it explicitly to be safe.
  const double r = std::floor(x);
  const double diff = x - r;
  if (diff > 0.5) return r + 1;
  if (diff < 0.5) return r;
  return std::fmod(r, 2.0) == 0 ? r : r + 1;
}

double ZToPercentile(double z) {
  const double a = std::fabs(z);
  const double t = 1.0 / (1.0 + 0.33267 * a);
  const double phi = std::exp(-a * a / 2.0) / std::sqrt(2.0 * M_PI);
  const double p = 1.0 - phi * (0.4361836 * t - 0.1201676 * t * t + 0.937298 * t * t * t);
  return z > 0 ? 100.0 * p : 100.0 - 100.0 * p;
}

namespace {

// A floating-point fault (division by zero, invalid operation, overflow)
// aborts one indicator. IEEE arithmetic raises nothing, so every guarded
// step checks its result: a fault shows as a zero divisor or as an infinite
// or NaN value, and is caught before a later step could hide it (1/inf = 0).
struct FloatFault {};

inline double Checked(double v) {
  if (!std::isfinite(v)) throw FloatFault{};
  return v;
}

inline double Divide(double a, double b) {
  if (b == 0.0) throw FloatFault{};
  return Checked(a / b);
}

inline double Power(double base, double exponent) {
  // A negative base with a non-integral exponent is an invalid operation.
  if (base < 0.0 && std::floor(exponent) != exponent) throw FloatFault{};
  if (base == 0.0 && exponent < 0.0) throw FloatFault{};
  // pow(x, 1) is x exactly; length/height and head circumference have L = 1
  // on every row, and skipping the call keeps all eight indicators cheap.
  if (exponent == 1.0) return Checked(base);
  return Checked(std::pow(base, exponent));
}

// The value at z0 of the LMS curve.
inline double CurveValue(const ReferenceRecord& p, double z0) {
  return Checked(p.M * Power(Checked(1.0 + p.L * p.S * z0), Divide(1.0, p.L)));
}

// The same for several z0 of one row: L·S and 1/L once (the same
// operations, so the same values).
struct Curve {
  double M, ls, inv_l;
  explicit Curve(const ReferenceRecord& p) : M(p.M), ls(p.L * p.S), inv_l(Divide(1.0, p.L)) {}
  double at(double z0) const { return Checked(M * Power(Checked(1.0 + ls * z0), inv_l)); }
};

inline double RawZ(const ReferenceRecord& p, double y) {
  return Divide(Power(Divide(y, p.M), p.L) - 1.0, Checked(p.L * p.S));
}

// Beyond -3 and +3 SD a z-score counts in units of the distance between the
// 2 SD and 3 SD curves on that side.
inline double BelowMinus3(double y, double sd_m3, double sd_m2) {
  return -3 - Divide(sd_m3 - y, sd_m2 - sd_m3);
}
inline double AbovePlus3(double y, double sd_p3, double sd_p2) {
  return 3 + Divide(y - sd_p3, sd_p3 - sd_p2);
}

// z-score, percentile and curve block of one indicator from its LMS
// parameters and the measurement y. On a fault, z and percentile become the
// sentinels and the curve values already stored stay. Returns false then.
bool Lms(const ReferenceRecord& p, double y, double& z_out, double& pct_out, CurveBlock& block) {
  try {
    double z = RawZ(p, y);
    pct_out = ZToPercentile(z);
    z_out = z;
    const Curve c(p);
    block.p3 = c.at(-1.88);
    block.p15 = c.at(-1.036);
    block.p50 = p.M;
    block.p85 = c.at(1.036);
    block.p97 = c.at(1.88);
    block.sd_m3 = c.at(-3);
    block.sd_m2 = c.at(-2);
    block.sd_p2 = c.at(2);
    block.sd_p3 = c.at(3);
    if (z < -3) z = BelowMinus3(y, block.sd_m3, block.sd_m2);
    if (z > 3) z = AbovePlus3(y, block.sd_p3, block.sd_p2);
    z_out = z;
    return true;
  } catch (const FloatFault&) {
    z_out = ZScoreNotComputed;
    pct_out = 0;
    return false;
  }
}

// Whether none of the eight curve values can fault, so that the scores need
// only those the ±3 SD rule reads. Then every base 1 + L·S·z0 (|z0| <= 3)
// lies in [0.25, 1.75], 1/L is finite, and |log(base) / L| <= 12·|S| <= 12,
// so M · base^(1/L) stays finite. The published tables are far inside
// (|L·S| < 0.06, |L| >= 0.0001, S < 0.15); NaNs fail every test.
inline bool CurvesCannotFault(const ReferenceRecord& p) {
  return std::fabs(p.L * p.S) <= 0.25 && std::fabs(p.S) <= 1.0 && std::fabs(p.L) >= 1e-6 &&
         std::fabs(p.M) <= 1e300;
}

// One indicator to be scored: its parameters, measurement and outputs.
struct ScoreJob {
  ReferenceRecord p;
  double y;
  double* z_out;
  double* pct_out;
};

// The same z-scores and percentiles as Lms, without the curve blocks. A
// fault in a curve value Lms computes also makes its indicator not
// computed, so parameters that could fault there go through Lms itself.
// The raw z-scores come first and the percentiles after, so that the
// independent division, pow and exp chains of the indicators overlap.
constexpr int kMaxJobs = static_cast<int>(kIndicators.size());

void ScoreAll(const ScoreJob* jobs, int count) {
  double raw[kMaxJobs];
  bool scored[kMaxJobs];
  for (int i = 0; i < count; ++i) {
    const ScoreJob& j = jobs[i];
    scored[i] = false;
    if (!CurvesCannotFault(j.p)) {
      CurveBlock scratch;
      Lms(j.p, j.y, *j.z_out, *j.pct_out, scratch);
      continue;
    }
    try {
      raw[i] = RawZ(j.p, j.y);
      scored[i] = true;
    } catch (const FloatFault&) {
      *j.z_out = ZScoreNotComputed;
      *j.pct_out = 0;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (!scored[i]) continue;
    const ScoreJob& j = jobs[i];
    double z = raw[i];
    *j.pct_out = ZToPercentile(z);
    try {
      if (z < -3) z = BelowMinus3(j.y, CurveValue(j.p, -3), CurveValue(j.p, -2));
      if (z > 3) z = AbovePlus3(j.y, CurveValue(j.p, 3), CurveValue(j.p, 2));
      *j.z_out = z;
    } catch (const FloatFault&) {
      *j.z_out = ZScoreNotComputed;
      *j.pct_out = 0;
    }
  }
}

void ResetScores(CalcRecordData& rec) {
  rec.pct = {};
  rec.z = IndicatorArray<double>::Filled(ZScoreNotComputed);
  rec.bmi = 0;
}

void ResetCurves(ReferenceCurvesData& curves) {
  for (CurveBlock& b : curves) {
    // P15 and P85 are left as they are: only a growth-standard computation
    // of the indicator gives them a meaning.
    b.p3 = b.p50 = b.p97 = 0;
    b.sd_m3 = b.sd_m2 = b.sd_p2 = b.sd_p3 = 0;
  }
}

// The 0.7 cm shift wraps like the 32-bit integer it is instead of being
// undefined behaviour at the extremes; a wrapped value is no longer positive
// and so counts as missing.
int32_t Shifted(int32_t value, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

double BodyMassIndex(const CalcRecordData& rec) {
  const double kg = rec.weight_g * 0.001;
  const double m = rec.height_x1000 / 1000.0 / 100.0;
  return kg / (m * m);
}

// Where the growth standard's indicators go: one call per indicator, false
// when it faulted (only the BMI step reads that).
// This one computes each at once, curve block included.
struct WithCurves {
  ReferenceCurvesData& curves;
  bool score(Indicator i, const ReferenceRecord& p, double y, CalcRecordData& r) {
    return Lms(p, y, r.z[i], r.pct[i], curves[i]);
  }
  void finish() {}
};

// Scores only, collected and computed together in finish(). The answer for
// BMI-for-age does not matter: the BMI value it would reset is computed
// again afterwards in every case that scores it.
struct ScoresOnly {
  ScoreJob jobs[kMaxJobs];
  int count = 0;
  bool score(Indicator i, const ReferenceRecord& p, double y, CalcRecordData& r) {
    jobs[count++] = {p, y, &r.z[i], &r.pct[i]};
    return true;
  }
  void finish() { ScoreAll(jobs, count); }
};

// The further indicators: by age alone, from the second table, each from
// its measurement. `day` is the rounded age, known and at most 1856 here.
template <class Sink>
void FurtherIndicators(CalcRecordData& rec, bool boy, int day,
                       const AdditionalReferenceTableData& more, Sink& sink) {
  for (const MeasurementInfo& m : kMeasurementCatalog) {
    const int32_t measured = rec.measured[m.measurement];
    const ReferenceSection& section = Info(m.indicator).section;
    if (measured <= 0 || day < section.first) continue;
    const int r = (boy ? section.boys : section.girls) + day - section.first;
    sink.score(m.indicator, more[r], measured / 1000.0, rec);
  }
}

template <class Sink>
void CalculateGrowthStandard(CalcRecordData& rec, const ReferenceTableData& table,
                             const AdditionalReferenceTableData* more, Sink& sink) {
  if (rec.sex == 'f') rec.sex = 'w';
  const double age = RoundHalfEven(rec.age_days);  // only compared or used when 0..1856
  if (age > 1856) return;
  if (rec.sex != 'm' && rec.sex != 'w') return;
  const bool boy = rec.sex == 'm';
  const bool age_known = rec.age_days >= 0;

  if (rec.position != 'l' && rec.position != 'h') {
    if (age_known)
      rec.position = age < 731 ? 'l' : 'h';
    else
      rec.position = rec.height_x1000 / 1000.0 < 87.0 ? 'l' : 'h';
  }

  const int32_t saved_height = rec.height_x1000;
  const int32_t saved_weight = rec.weight_g;

  // Rows up to 730 days are for lying length, from 731 for standing height.
  if (rec.position == 'l' && age > 730) {
    rec.height_x1000 = Shifted(rec.height_x1000, -700);
    rec.position = 'h';
  }
  if (rec.position == 'h' && age_known && age < 731 && rec.height_x1000 > 0) {
    rec.height_x1000 = Shifted(rec.height_x1000, 700);
    rec.position = 'l';
  }

  const int day = age_known ? static_cast<int>(age) : 0;
  const double kg = rec.weight_g * 0.001;
  const double cm = rec.height_x1000 / 1000.0;
  const bool oedema = rec.oedema == 'y';

  if (rec.weight_g > 0 && age_known && !oedema) {
    const int r = (boy ? refsec::WA_BOYS : refsec::WA_GIRLS) + day;
    sink.score(Indicator::Waz, table[r], kg, rec);
  }

  if (rec.height_x1000 > 0 && age_known) {
    const int r = (boy ? refsec::HA_BOYS : refsec::HA_GIRLS) + day;
    sink.score(Indicator::Haz, table[r], cm, rec);
  }

  if (rec.weight_g > 0 && rec.height_x1000 > 0 && !oedema) {
    bool in_range = false;
    int start = 0;
    int32_t first_x1000 = 0;
    if (rec.position == 'l') {
      in_range = cm >= 45.0 && cm <= 110.0;
      start = boy ? refsec::WL_BOYS : refsec::WL_GIRLS;
      first_x1000 = 45000;
    } else {
      in_range = cm >= 65.0 && cm <= 120.0;
      start = boy ? refsec::WH_BOYS : refsec::WH_GIRLS;
      first_x1000 = 65000;
    }
    if (in_range) {
      const int k = (rec.height_x1000 - first_x1000) / 100;
      const double f = (rec.height_x1000 % 100) / 100.0;
      const ReferenceRecord& a = table[start + k];
      const ReferenceRecord& b = table[start + k + 1];
      const ReferenceRecord p{a.L + f * (b.L - a.L), a.M + f * (b.M - a.M), a.S + f * (b.S - a.S)};
      sink.score(Indicator::Whz, p, kg, rec);
    }
  }

  if (rec.weight_g > 0 && rec.height_x1000 > 0 && age_known && !oedema) {
    rec.bmi = BodyMassIndex(rec);
    const int r = (boy ? refsec::BMI_BOYS : refsec::BMI_GIRLS) + day;
    if (!sink.score(Indicator::Baz, table[r], rec.bmi, rec)) rec.bmi = 0;
  }

  if (more && age_known) FurtherIndicators(rec, boy, day, *more, sink);

  sink.finish();
  if (rec.weight_g > 0 && rec.height_x1000 > 0) rec.bmi = BodyMassIndex(rec);

  rec.height_x1000 = saved_height;
  rec.weight_g = saved_weight;
}

}  // namespace

namespace {

void Indicators(CalcRecordData& rec, ReferenceCurvesData& curves, char selector,
                const ReferenceTableData& table, const AdditionalReferenceTableData* more) {
  ResetScores(rec);
  ResetCurves(curves);
  if (selector == kReferenceNchs) {
    engine_detail::CalculateNchs(rec, curves);
    return;
  }
  WithCurves sink{curves};
  CalculateGrowthStandard(rec, table, more, sink);
}

void Scores(CalcRecordData& rec, char selector, const ReferenceTableData& table,
            const AdditionalReferenceTableData* more) {
  ResetScores(rec);
  if (selector == kReferenceNchs) {
    // The NCHS scores come from the curve values themselves; they go into a
    // block of our own, which is all the full path's scores read too.
    ReferenceCurvesData curves;
    engine_detail::CalculateNchs(rec, curves);
    return;
  }
  ScoresOnly sink;
  CalculateGrowthStandard(rec, table, more, sink);
}

}  // namespace

void CalculateIndicators(CalcRecordData& rec, ReferenceCurvesData& curves, char selector,
                         const ReferenceTableData& table) {
  Indicators(rec, curves, selector, table, nullptr);
}

void CalculateIndicators(CalcRecordData& rec, ReferenceCurvesData& curves, char selector,
                         const ReferenceTableData& table,
                         const AdditionalReferenceTableData& more) {
  Indicators(rec, curves, selector, table, &more);
}

void CalculateScores(CalcRecordData& rec, char selector, const ReferenceTableData& table) {
  Scores(rec, selector, table, nullptr);
}

void CalculateScores(CalcRecordData& rec, char selector, const ReferenceTableData& table,
                     const AdditionalReferenceTableData& more) {
  Scores(rec, selector, table, &more);
}

void CalculateIndicators() {
  CalculateIndicators(CalcRecord, ReferenceCurves, ReferenceSelector, ReferenceTable,
                      AdditionalReferenceTable);
}
