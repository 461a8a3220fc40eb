// Anthropometric indicator engine: z-scores, percentiles, BMI and the
// reference curve values for one child measurement, against the growth
// standard (LMS parameters of the reference table) or the NCHS 1977
// reference (centile polynomials built in).
//
// Plain C++: no Qt, no allocation, no I/O per call. The windows use the
// global record (CalcRecord / ReferenceSelector / ReferenceCurves and the
// argument-less CalculateIndicators()); batch tools, charts and tests call
// the reentrant overload on a record of their own.
#pragma once

#include <cstdint>

#include "engine/indicator_catalog.h"
#include "engine/reference_table.h"

// Not-computed z-score; callers test |z| >= 98.
inline constexpr double ZScoreNotComputed = 99.0;

// Code letters of ReferenceSelector.
inline constexpr char kReferenceNchs = 'N';
inline constexpr char kReferenceGrowthStandard = 'Q';

// The shared input/output record. Field order as the windows know it; the
// record is never written to a file, so it keeps natural alignment.
// The further indicators are growth standard only (not under NCHS), each
// scored from its measurement by the rounded age from its section's first
// day (head circumference from day 0, the others from day 91) to day 1856;
// oedema plays no part.
struct CalcRecordData {
  // The further indicators' measurements, thousandths of their unit
  // (round(cm * 1000), round(mm * 1000)); <= 0 missing.
  MeasurementArray<int32_t> measured{};
  uint16_t birth_day = 0;  // the date fields are the caller's; not read here
  uint16_t birth_month = 0;
  uint16_t birth_year = 0;
  uint16_t visit_day = 0;
  uint16_t visit_month = 0;
  uint16_t visit_year = 0;
  char sex = 'w';            // 'm' boy, 'w' girl ('f' accepted, becomes 'w')
  int32_t weight_g = 0;      // round(kg * 1000); <= 0 missing
  int32_t height_x1000 = 0;  // round(cm * 1000); <= 0 missing
  char position = 0;         // 'l' lying, 'h' standing; left as used
  char oedema = 'n';         // 'y' bilateral oedema
  double age_days = 0;       // negative: date of birth unknown
  // Percentile and z-score of every indicator.
  IndicatorArray<double> pct{};
  IndicatorArray<double> z = IndicatorArray<double>::Filled(ZScoreNotComputed);
  double bmi = 0;
};

// Reference values at the child's age (or length/height) for one indicator.
struct CurveBlock {
  double p3 = 0, p15 = 0, p50 = 0, p85 = 0, p97 = 0;
  double sd_m3 = 0, sd_m2 = 0, sd_p2 = 0, sd_p3 = 0;
};

// The curves of every indicator. The four further ones (cm, cm, mm, mm)
// are filled, as the first four, only when their indicator was computed (a
// chart that only wants the curves at an age sets any positive
// measurement); they are reset with the others. The engine's row for them
// is the rounded age: head circumference from day 0, the other three from
// day 91, all to day 1856.
using ReferenceCurvesData = IndicatorArray<CurveBlock>;

// The process-wide engine state the windows hand over through.
extern CalcRecordData CalcRecord;
extern char ReferenceSelector;
extern ReferenceCurvesData ReferenceCurves;

// Computes on the globals above with the global ReferenceTable and
// AdditionalReferenceTable: all eight indicators.
void CalculateIndicators();

// Reentrant form: the same computation on records passed in. The second
// table holds the four further indicators; the overload without it computes
// the first four only and leaves the further ones' scores and curve blocks at
// the reset values. A zero second table (its file missing) does the same.
void CalculateIndicators(CalcRecordData& rec, ReferenceCurvesData& curves, char selector,
                         const ReferenceTableData& table);
void CalculateIndicators(CalcRecordData& rec, ReferenceCurvesData& curves, char selector,
                         const ReferenceTableData& table, const AdditionalReferenceTableData& more);

// The same z-scores, percentiles, BMI and side effects on `rec` as the
// reentrant CalculateIndicators, bit for bit, without the reference curve
// values (only the growth charts read those): for survey rows and batch
// tables, at a fraction of the cost.
void CalculateScores(CalcRecordData& rec, char selector, const ReferenceTableData& table);
void CalculateScores(CalcRecordData& rec, char selector, const ReferenceTableData& table,
                     const AdditionalReferenceTableData& more);

// Percentile (0..100) of a z-score, three-term normal approximation.
double ZToPercentile(double z);

// Round to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double x);

namespace engine_detail {
// The NCHS branch, run after the outputs were reset.
void CalculateNchs(CalcRecordData& rec, ReferenceCurvesData& curves);
}  // namespace engine_detail
