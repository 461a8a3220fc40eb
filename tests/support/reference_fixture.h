// The growth standard's tables as the build generated them, loaded once for
// the tests that compare with the engine.
#pragma once

#include "engine/reference_table.h"

inline const ReferenceTableData& RealTable() {
  static ReferenceTableData table;
  static const int loaded = LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, table);
  (void)loaded;
  return table;
}

// The second file: head circumference, arm circumference and skinfolds.
inline const AdditionalReferenceTableData& RealAdditionalTable() {
  static AdditionalReferenceTableData table;
  static const int loaded = LoadAdditionalTableFrom(MENSOR_ADDITIONAL_FILE, table);
  (void)loaded;
  return table;
}
