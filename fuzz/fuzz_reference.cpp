// A damaged or truncated reference file decodes without reading past its
// end and without disturbing the records it does not hold; the known-record
// check and the checksum read it safely; and whatever the table holds, the
// scores-only path agrees bit for bit with the full computation.
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "engine/sha256.h"

namespace {

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

void CompareScores(const ReferenceTableData& table, char sex, double age, int32_t g, int32_t h,
                   char position) {
  CalcRecordData full;
  full.sex = sex;
  full.age_days = age;
  full.weight_g = g;
  full.height_x1000 = h;
  full.position = position;
  CalcRecordData scores = full;
  ReferenceCurvesData curves;
  CalculateIndicators(full, curves, kReferenceGrowthStandard, table);
  CalculateScores(scores, kReferenceGrowthStandard, table);
  const double a[] = {full.z[Indicator::Waz],   full.z[Indicator::Haz],   full.z[Indicator::Whz],
                      full.z[Indicator::Baz],   full.pct[Indicator::Waz], full.pct[Indicator::Haz],
                      full.pct[Indicator::Whz], full.pct[Indicator::Baz], full.bmi};
  const double b[] = {
      scores.z[Indicator::Waz],   scores.z[Indicator::Haz],   scores.z[Indicator::Whz],
      scores.z[Indicator::Baz],   scores.pct[Indicator::Waz], scores.pct[Indicator::Haz],
      scores.pct[Indicator::Whz], scores.pct[Indicator::Baz], scores.bmi};
  for (std::size_t i = 0; i < std::size(a); ++i)
    if (!Same(a[i], b[i])) std::abort();
  if (full.sex != scores.sex || full.position != scores.position) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ReferenceTableData table;
  table = ReferenceTableData{};
  const int n = DecodeReferenceRecords(data, size, table);
  if (n != static_cast<int>(std::min<size_t>(size / 24, kReferenceRecordCount))) std::abort();
  if (n < kReferenceRecordCount && table[n + 1].M != 0) std::abort();
  const int wrong = FirstWrongKnownRecord(table, n);
  if (wrong < 0 || wrong > n) std::abort();
  if (Sha256Hex(data, size).size() != 64) std::abort();

  // Small files only fill the first rows: these children read them.
  CompareScores(table, 'm', 0, 3500, 50000, 'l');
  CompareScores(table, 'm', 3, 2000, 46000, 'h');
  CompareScores(table, 'w', 1, 6000, 52000, 'l');
  CompareScores(table, 'm', 900, 12000, 88000, 'h');
  CompareScores(table, 'w', -1, 9000, 75000, 'l');
  return 0;
}
