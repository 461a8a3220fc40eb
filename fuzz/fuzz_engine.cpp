// Any input record, either reference: the engine must neither crash nor
// leave a half-computed indicator (a z-score is finite or the sentinel with
// a zero percentile), and must give the caller's measurements back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/indicators.h"
#include "engine/reference_table.h"

namespace {

const ReferenceTableData& Table() {
  static ReferenceTableData table;
  static bool loaded = [] {
    if (const char* path = std::getenv("MENSOR_REFERENCE_FILE"))
      LoadReferenceTableFrom(path, table);
    return true;
  }();
  (void)loaded;
  return table;
}

void Check(double z, double pct) {
  if (z == ZScoreNotComputed) {
    if (pct != 0) std::abort();
  } else if (!std::isfinite(z) || !(pct >= 0 && pct <= 100)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 20) return 0;
  CalcRecordData rec;
  rec.sex = static_cast<char>(data[0]);
  std::memcpy(&rec.weight_g, data + 1, 4);
  std::memcpy(&rec.height_x1000, data + 5, 4);
  rec.position = static_cast<char>(data[9]);
  rec.oedema = static_cast<char>(data[10]);
  std::memcpy(&rec.age_days, data + 11, 8);
  const char selector = (data[19] & 1) ? kReferenceNchs : kReferenceGrowthStandard;
  const int32_t weight = rec.weight_g, height = rec.height_x1000;
  ReferenceCurvesData curves;
  CalculateIndicators(rec, curves, selector, Table());
  if (rec.weight_g != weight || rec.height_x1000 != height) std::abort();
  Check(rec.z[Indicator::Waz], rec.pct[Indicator::Waz]);
  Check(rec.z[Indicator::Haz], rec.pct[Indicator::Haz]);
  Check(rec.z[Indicator::Whz], rec.pct[Indicator::Whz]);
  Check(rec.z[Indicator::Baz], rec.pct[Indicator::Baz]);
  return 0;
}
