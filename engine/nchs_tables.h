// NCHS 1977 centile curves (P3, P50, P97) as piecewise cubics.
// Each row covers [lower, upper) of the axis (or [lower, upper] when
// upper_included); a curve's value is a0 + a1*x + a2*x^2 + a3*x^3 with
// x = axis value - origin. A row may leave a curve out (present == false).
#pragma once

struct NchsCubic {
  bool present;
  double a0, a1, a2, a3;
};

struct NchsSegment {
  double lower;
  double upper;
  bool upper_included;
  double origin;
  NchsCubic p3, p50, p97;
};

struct NchsTable {
  const NchsSegment* rows;
  int count;
};

namespace nchs {
// Axis: age in months for the age tables, cm for the length/height tables.
extern const NchsTable kWeightForAgeBoys, kWeightForAgeGirls;
extern const NchsTable kHeightForAgeBoys, kHeightForAgeGirls;
extern const NchsTable kWeightForLengthBoys, kWeightForLengthGirls;
extern const NchsTable kWeightForHeightBoys, kWeightForHeightGirls;
}  // namespace nchs

struct NchsCurveValues {
  double p3 = 0, p50 = 0, p97 = 0;
  bool any = false;  // some row covered the axis value
};

// Evaluates every row that covers `axis`, in table order; a later row
// overrides the curves it has. Curves no row covers stay 0.
NchsCurveValues EvaluateNchs(const NchsTable& table, double axis);
