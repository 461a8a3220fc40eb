// The dBase reader of the survey import (shapelib behind the header checks
// of our own, fed the bytes through its I/O hooks) on arbitrary bytes: no
// crash, a value per field in every record, and the imported survey saves
// as a file that reads back whole.
#include <QByteArray>
#include <cstdint>

#include "fuzz/fuzz_survey_import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_survey::UseRegional(data[0]);
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const ImportReadResult read = ParseDBaseFile(bytes);
  if (read.ok) {
    int start = 2;
    for (const ImportField& f : read.source.fields) {
      fuzz_survey::Require(f.start == start);
      start += f.length;
    }
  }
  fuzz_survey::CheckImport(read, data[0]);
  return 0;
}
