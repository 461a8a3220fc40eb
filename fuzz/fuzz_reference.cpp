// A damaged or truncated reference file decodes without reading past its
// end and without disturbing the records it does not hold.
#include <cstdint>
#include <cstdlib>

#include "indicators.h"
#include "reference_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ReferenceTableData table;
  table = ReferenceTableData{};
  const int n = DecodeReferenceRecords(data, size, table);
  if (n != static_cast<int>(std::min<size_t>(size / 24, kReferenceRecordCount))) std::abort();
  if (n < kReferenceRecordCount && table[n + 1].M != 0) std::abort();
  CalcRecordData rec;
  rec.sex = 'm';
  rec.age_days = 0;
  rec.weight_g = 3500;
  rec.height_x1000 = 50000;
  ReferenceCurvesData curves;
  CalculateIndicators(rec, curves, kReferenceGrowthStandard, table);
  return 0;
}
