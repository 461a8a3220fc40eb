// The NCHS 1977 branch of the indicator engine: z-scores from the distance
// to the median, scaled by the P3 or P97 spread on the child's side.
#include <cmath>

#include "engine/indicators.h"
#include "engine/nchs_tables.h"

namespace {

constexpr double kMonthDays = 30.4375000001;
constexpr double kZ97 = 1.8807936;  // standard normal deviate of P97
constexpr double kLastAgeDay = 6574;

void Store(const NchsCurveValues& v, CurveBlock& block) {
  block.p3 = v.p3;
  block.p50 = v.p50;
  block.p97 = v.p97;
}

// z and percentile of y against the block's curves; a division by zero or a
// non-finite result leaves the sentinels (z 99, percentile 0).
void ZFromCurves(const CurveBlock& block, double y, double& z_out, double& pct_out) {
  const double d = y - block.p50;
  const double spread = d > 0 ? block.p97 - block.p50 : block.p50 - block.p3;
  if (spread == 0.0) return;
  const double z = d * kZ97 / spread;
  if (!std::isfinite(z)) return;
  z_out = z;
  pct_out = ZToPercentile(z);
}

}  // namespace

void engine_detail::CalculateNchs(CalcRecordData& rec, ReferenceCurvesData& curves) {
  const bool boy = rec.sex == 'm';
  const bool age_known = rec.age_days >= 0;
  const double age = RoundHalfEven(rec.age_days);
  const double months = rec.age_days / kMonthDays;
  const double kg = rec.weight_g / 1000.0;
  const double cm = rec.height_x1000 / 1000.0;
  const bool oedema = rec.oedema == 'y';

  if (age <= kLastAgeDay && age_known && !oedema) {
    Store(EvaluateNchs(boy ? nchs::kWeightForAgeBoys : nchs::kWeightForAgeGirls, months),
          curves[Indicator::Waz]);
    if (rec.weight_g > 0)
      ZFromCurves(curves[Indicator::Waz], kg, rec.z[Indicator::Waz], rec.pct[Indicator::Waz]);
  }

  if (age <= kLastAgeDay && age_known) {
    Store(EvaluateNchs(boy ? nchs::kHeightForAgeBoys : nchs::kHeightForAgeGirls, months),
          curves[Indicator::Haz]);
    if (rec.height_x1000 > 0)
      ZFromCurves(curves[Indicator::Haz], cm, rec.z[Indicator::Haz], rec.pct[Indicator::Haz]);
  }

  if (!oedema) {
    curves[Indicator::Whz].p97 = 0;
    const bool length_table = age_known ? age < 731 : cm < 85.0;
    const NchsTable* table = nullptr;
    if (length_table) {
      table = boy ? &nchs::kWeightForLengthBoys : &nchs::kWeightForLengthGirls;
    } else if (boy ? (months < 138 || !age_known) : (months <= 120 || !age_known)) {
      table = boy ? &nchs::kWeightForHeightBoys : &nchs::kWeightForHeightGirls;
    }
    if (table) {
      const NchsCurveValues v = EvaluateNchs(*table, cm);
      if (v.any) Store(v, curves[Indicator::Whz]);
      if (curves[Indicator::Whz].p97 != 0 && rec.weight_g >= 1 && rec.height_x1000 >= 1)
        ZFromCurves(curves[Indicator::Whz], kg, rec.z[Indicator::Whz], rec.pct[Indicator::Whz]);
    }
  }
}
