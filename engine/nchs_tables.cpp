// Coefficient rows of the NCHS 1977 centile curves, in evaluation order.
// Coefficients are kept exactly as published; a row with a curve left out
// ({false, ...}) does not touch that curve.
#include "engine/nchs_tables.h"

#include <cstddef>

namespace {

// Marks a curve that a row leaves alone; its zeros are not evaluated, because EvaluateNchs tests
// present first. The girls' height table needs it from 24 to 132 months: P3 changes polynomial at
// 60 months but P50 and P97 change at 54, so the curves sit in separate rows over the same ages.
constexpr NchsCubic kNone{false, 0, 0, 0, 0};

// One initialiser per published row: {lower, upper, upper included, origin, P3, P50, P97}.
// clang-format off
// Weight-for-age, boys: kg, x = age in months - origin.
constexpr NchsSegment kWeightForAgeBoysRows[] = {
    {0, 6, false, 0,
     {true, 2.4974, 0.462056, 0.0481125, -0.0045889},
     {true, 3.26804, 1.08795, -0.0677657, 0.0022657},
     {true, 4.20915, 1.4591, -0.124212, 0.005467}},
    {6, 18, false, 6,
     {true, 6.01058, 0.5438, -0.0344885, 0.0009736},
     {true, 7.84554, 0.51945, -0.026984, 0.000738},
     {true, 9.67299, 0.558989, -0.0258067, 0.0006445}},
    {18, 24, false, 18,
     {true, 9.25227, 0.136684, 0.0005621, -0.0000236},
     {true, 11.4685, 0.190655, -0.0004155, -0.0000134},
     {true, 13.7784, 0.218043, -0.0026054, 0.0001068}},
    {24, 96, false, 24,
     {true, 10.2271, 0.110605, 0.0005027, -0.0000036},
     {true, 12.3424, 0.202445, -0.0011641, 0.0000118},
     {true, 15.4874, 0.219986, -0.0008413, 0.000019}},
    {96, 156, false, 96,
     {true, 19.4677, 0.127619, -0.0002664, 0.0000234},
     {true, 25.2964, 0.218676, 0.0013895, 0.0000071},
     {true, 34.0501, 0.394048, 0.0032588, -0.0000164}},
    {156, 204, false, 156,
     {true, 31.2284, 0.34878, 0.0039524, -0.0000675},
     {true, 44.9515, 0.462032, 0.0026664, -0.000063},
     {true, 65.8807, 0.607904, 0.0003054, -0.0000378}},
    {204, 216, false, 204,
     {true, 49.6166, 0.261986, -0.0057606, 0.0000334},
     {true, 66.3061, 0.28261, -0.0064044, 0.000062},
     {true, 91.5854, 0.376078, -0.0051351, -0.0000178}},
};

// Weight-for-age, girls: kg, x = age in months - origin.
constexpr NchsSegment kWeightForAgeGirlsRows[] = {
    {0, 6, false, 0,
     {true, 2.30235, 0.545715, 0.0131161, -0.002214},
     {true, 3.22751, 0.768817, -0.012413, -0.0008575},
     {true, 3.91945, 1.15426, -0.0635733, 0.0017658}},
    {6, 18, false, 6,
     {true, 5.57059, 0.463994, -0.0267363, 0.000773},
     {true, 7.20834, 0.527256, -0.0278471, 0.0007522},
     {true, 8.93781, 0.582092, -0.0317886, 0.0009303}},
    {18, 24, false, 18,
     {true, 8.62425, 0.156261, 0.0010919, -0.0000898},
     {true, 10.8252, 0.183875, -0.000768, 0.0000071},
     {true, 12.9529, 0.221049, 0.0017017, -0.0000907}},
    {24, 84, false, 24,
     {true, 9.58878, 0.162168, -0.0015879, 0.0000142},
     {true, 11.7963, 0.219662, -0.0026279, 0.0000293},
     {true, 14.4385, 0.322835, -0.0043837, 0.000054}},
    {84, 144, false, 84,
     {true, 16.6639, 0.124691, 0.0009632, 0.0000031},
     {true, 21.8409, 0.220578, 0.0026431, -0.0000142},
     {true, 29.6945, 0.380152, 0.0053389, -0.0000449}},
    {144, 192, false, 144,
     {true, 28.2771, 0.273485, 0.0015167, -0.000037},
     {true, 41.5319, 0.384808, 0.000094, -0.0000392},
     {true, 62.0215, 0.535709, -0.0027463, -0.0000206}},
    {192, 216, false, 192,
     {true, 40.8042, 0.163173, -0.0038148, 0.0000316},
     {true, 55.8876, 0.123101, -0.0055462, 0.0000702},
     {true, 79.128, 0.129558, -0.0057152, 0.0000649}},
};

// Length/height-for-age, boys: cm, x = age in months - origin.
constexpr NchsSegment kHeightForAgeBoysRows[] = {
    {0, 9, false, 0,
     {true, 46.1824, 4.01257, -0.255449, 0.0078997},
     {true, 50.4849, 4.38155, -0.312088, 0.0105514},
     {true, 54.7862, 4.7522, -0.368845, 0.0132042}},
    {9, 24, false, 9,
     {true, 67.363, 1.3341, -0.0421583, 0.0010158},
     {true, 72.3318, 1.32797, -0.027199, 0.0004485},
     {true, 77.3055, 1.32163, -0.0123304, -0.0001137}},
    {24, 138, false, 24,
     {true, 79.6017, 0.725005, -0.0039456, 0.0000149},
     {true, 85.5931, 0.837795, -0.0053379, 0.0000234},
     {true, 91.5767, 0.950895, -0.0067335, 0.0000319}},
    {138, 168, false, 138,
     {true, 133.056, 0.406485, 0.0011516, 0.0000272},
     {true, 146.374, 0.532432, 0.0026593, -0.0000599},
     {true, 159.692, 0.658332, 0.0041671, -0.0001471}},
    {168, 204, false, 168,
     {true, 147.022, 0.549084, 0.0036017, -0.0001626},
     {true, 163.122, 0.530131, -0.002736, -0.0000523},
     {true, 179.222, 0.511316, -0.0090677, 0.0000578}},
    {204, 216, false, 204,
     {true, 163.87, 0.176161, -0.0139606, 0.0002574},
     {true, 176.222, 0.129924, -0.0083808, 0.0001434},
     {true, 188.574, 0.083111, -0.0028269, 0.0000383}},
};

// Length/height-for-age, girls: cm, x = age in months - origin.
constexpr NchsSegment kHeightForAgeGirlsRows[] = {
    {0, 9, false, 0,
     {true, 45.7829, 3.67323, -0.237212, 0.0077933},
     {true, 49.8644, 3.93746, -0.262999, 0.0088478},
     {true, 53.9292, 4.21102, -0.290055, 0.0099537}},
    {9, 24, false, 9,
     {true, 65.3091, 1.29719, -0.0267922, 0.000466},
     {true, 70.4487, 1.3535, -0.0241086, 0.0003396},
     {true, 75.5903, 1.4088, -0.0213041, 0.0002101}},
    {24, 60, false, 24,
     {true, 78.4609, 0.769969, -0.0057907, 0.0000299},
     kNone,
     kNone},
    {60, 132, false, 60,
     {true, 100.071, 0.46937, -0.0025593, 0.0000298},
     kNone,
     kNone},
    {23.99, 54, false, 24,
     kNone,
     {true, 84.4872, 0.877385, -0.0085419, 0.0000727},
     {true, 90.5784, 0.973526, -0.0108372, 0.00011}},
    {54, 132, false, 54,
     kNone,
     {true, 105.083, 0.561061, -0.0020022, 0.0000171},
     {true, 112.999, 0.620169, -0.0009413, 0.0000046}},
    {132, 156, false, 132,
     {true, 131.726, 0.56449, 0.0038804, -0.0002117},
     {true, 144.783, 0.560961, 0.0020009, -0.0001642},
     {true, 157.837, 0.5576, 0.0001392, -0.0001174}},
    {156, 192, false, 156,
     {true, 144.582, 0.384879, -0.0113642, 0.0001323},
     {true, 157.128, 0.3732, -0.0098243, 0.0000982},
     {true, 169.676, 0.361401, -0.0083141, 0.0000649}},
    {192, 216, false, 192,
     {true, 149.882, 0.0810578, 0.0029247, -0.0000738},
     {true, 162.413, 0.0477105, 0.0007829, -0.0000218},
     {true, 174.939, 0.015085, -0.0013058, 0.0000269}},
};

// Weight-for-length, boys: kg, x = length in cm - origin.
constexpr NchsSegment kWeightForLengthBoysRows[] = {
    {49, 72, false, 49,
     {true, 2.50836, 0.0681768, 0.0126871, -0.0002594},
     {true, 3.14986, 0.148592, 0.0094768, -0.0002056},
     {true, 4.09354, 0.188963, 0.0087391, -0.0001934}},
    {72, 90, false, 72,
     {true, 7.6316, 0.240094, -0.0052124, 0.00015},
     {true, 9.07905, 0.258223, -0.0047102, 0.000133},
     {true, 10.709, 0.283963, -0.0046087, 0.0001132}},
    {90, 103, true, 90,
     {true, 11.1393, 0.198252, 0.0028879, -0.0000207},
     {true, 12.9763, 0.217885, 0.0024692, 0.0001044},
     {true, 14.9874, 0.228093, 0.0015048, 0.0001335}},
};

// Weight-for-length, girls: kg, x = length in cm - origin.
constexpr NchsSegment kWeightForLengthGirlsRows[] = {
    {49, 72, false, 49,
     {true, 2.60988, 0.0630037, 0.0115431, -0.0002316},
     {true, 3.29545, 0.103651, 0.0119637, -0.0002558},
     {true, 3.93902, 0.201926, 0.0074638, -0.0001782}},
    {72, 90, false, 72,
     {true, 7.3479, 0.226503, -0.0044345, 0.0001374},
     {true, 8.89598, 0.248036, -0.0056861, 0.0001813},
     {true, 10.3641, 0.26253, -0.0048288, 0.0001548}},
    {90, 101, true, 90,
     {true, 10.7892, 0.200373, 0.0029828, 0.0000891},
     {true, 12.5756, 0.219539, 0.0041029, -0.0000204},
     {true, 14.4278, 0.239142, 0.0035295, 0.0001393}},
};

// Weight-for-height, boys: kg, x = height in cm - origin.
constexpr NchsSegment kWeightForHeightBoysRows[] = {
    {55, 80, false, 55,
     {true, 2.88221, 0.311757, -0.0033999, 0.0000333},
     {true, 4.3126, 0.371447, -0.0063312, 0.0000877},
     {true, 6.58687, 0.352637, -0.0034583, 0.0000293}},
    {80, 115, false, 80,
     {true, 9.07104, 0.204144, -0.0009046, 0.0000465},
     {true, 11.0122, 0.219333, 0.0002466, 0.0000313},
     {true, 13.6997, 0.234726, -0.0012581, 0.000089}},
    {115, 145, true, 115,
     {true, 17.1038, 0.311893, 0.0039831, -0.0000277},
     {true, 20.3336, 0.351685, 0.0035349, 0.0001044},
     {true, 24.1885, 0.47362, 0.0080837, 0.0001033}},
};

// Weight-for-height, girls: kg, x = height in cm - origin.
constexpr NchsSegment kWeightForHeightGirlsRows[] = {
    {55, 85, false, 55,
     {true, 3.03896, 0.276098, -0.0022693, 0.0000201},
     {true, 4.30208, 0.364667, -0.0062945, 0.0000836},
     {true, 6.58206, 0.36397, -0.0060986, 0.0000885}},
    {85, 108, false, 85,
     {true, 9.82301, 0.194286, -0.0004578, 0.0000538},
     {true, 11.8341, 0.212702, 0.001229, 0.0000202},
     {true, 14.4026, 0.237072, 0.0018687, 0.0000269}},
    {108, 137, true, 108,
     {true, 14.7037, 0.258573, 0.0032529, 0.0000169},
     {true, 17.6216, 0.301222, 0.0026197, 0.0001213},
     {true, 21.1715, 0.365772, 0.003727, 0.0003322}},
};
// clang-format on

template <std::size_t N>
constexpr NchsTable Table(const NchsSegment (&rows)[N]) {
  // The count comes from the array's own length, so adding a row needs no second edit. The result
  // only points at the rows, which therefore have to outlive it; the namespace-scope arrays above
  // do.
  return {rows, static_cast<int>(N)};
}

// x is measured from the row's origin, so at the origin the value is a0. Neighbouring rows need
// not meet: the boys' weight P50 tends to about 12.59 kg at the end of the 18 to 24 month row,
// while the next row starts at 12.3424 kg.
constexpr double Cubic(const NchsCubic& c, double x) {
  // Regrouping these terms, for example into nested form, can change the last bits of a curve and
  // so of the z-scores built on it.
  return c.a0 + c.a1 * x + c.a2 * x * x + c.a3 * x * x * x;
}

}  // namespace

// constinit: other translation units may read the tables during their own
// static initialisation.
namespace nchs {
// The rows stop short of 216 months, yet the oldest accepted child still falls inside. An age of
// 6574.5 days rounds half to even to 6574 and passes the caller's limit; divided by its month of
// 30.4375000001 days it gives just under 216. A month of exactly 30.4375 days would give 216,
// which no row covers.
constinit const NchsTable kWeightForAgeBoys = Table(kWeightForAgeBoysRows);
// The upper break points are 84, 144 and 192 months here against 96, 156 and 204 for boys, so rows
// cannot be paired by index between the sexes.
constinit const NchsTable kWeightForAgeGirls = Table(kWeightForAgeGirlsRows);
constinit const NchsTable kHeightForAgeBoys = Table(kHeightForAgeBoysRows);
// Row order matters here. At 23.995 months both the 9 to 24 row and the later row starting at
// 23.99 apply: P3 stays from the first, while P50 is overwritten, giving about 84.48 cm instead of
// 86.47. At 57 months P3 comes from the 24 to 60 row and the other two curves from the 54 to 132
// row.
constinit const NchsTable kHeightForAgeGirls = Table(kHeightForAgeGirlsRows);
// Covers 49 to 103 cm with both ends included, while the girls' table ends at 101. A length
// outside matches no row, and the caller then leaves the weight-for-height score uncomputed.
constinit const NchsTable kWeightForLengthBoys = Table(kWeightForLengthBoysRows);
constinit const NchsTable kWeightForLengthGirls = Table(kWeightForLengthGirlsRows);
// Covers 55 to 145 cm, the girls' table 55 to 137. With a known age the caller can arrive here at
// any height from day 731 on; with an unknown age it does so only from 85 cm up, so the lowest row
// then goes unused.
constinit const NchsTable kWeightForHeightBoys = Table(kWeightForHeightBoysRows);
constinit const NchsTable kWeightForHeightGirls = Table(kWeightForHeightGirlsRows);
}  // namespace nchs

// Scans the whole table and collects each curve separately, since one axis value may need several
// rows. A NaN axis fails the comparisons and matches nothing.
NchsCurveValues EvaluateNchs(const NchsTable& table, double axis) {
  NchsCurveValues out;
  for (int i = 0; i < table.count; ++i) {
    const NchsSegment& row = table.rows[i];
    // The upper end is normally open so that a shared boundary belongs to one row: a length of 72
    // cm uses the row from 72, not the one ending there. The last length and height rows close it,
    // which keeps 103 cm in the boys' length table.
    const bool inside =
        axis >= row.lower && (axis < row.upper || (row.upper_included && axis == row.upper));
    // The scan must go on after a match and cannot stop at a larger lower bound either: in the
    // girls' height table the row from 60 months stands before the one from 23.99.
    if (!inside) continue;
    // The origin can differ from the lower bound; the row from 23.99 months has origin 24, so x
    // may be slightly negative.
    const double x = axis - row.origin;
    if (row.p3.present) out.p3 = Cubic(row.p3, x);
    if (row.p50.present) out.p50 = Cubic(row.p50, x);
    if (row.p97.present) out.p97 = Cubic(row.p97, x);
    // Set even when the row supplied only some of the curves. The caller checks it for
    // weight-for-length and weight-for-height before storing; for the age tables it stores the
    // result regardless.
    out.any = true;
  }
  // Without a matching row the three curves are equal at 0, so a caller scoring against them finds
  // a zero spread and keeps its not-computed values.
  return out;
}
