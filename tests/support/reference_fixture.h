// The growth standard's table as the build generated it, loaded once for
// the tests that compare with the engine.
#pragma once

#include "engine/reference_table.h"

inline const ReferenceTableData& RealTable() {
  static ReferenceTableData table;
  static const int loaded = LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, table);
  (void)loaded;
  return table;
}
