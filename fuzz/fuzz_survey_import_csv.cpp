// The CSV reader of the survey import on arbitrary bytes: no crash, a value
// per field in every record, and the imported survey saves as a file that
// reads back whole.
#include <QByteArray>
#include <cstdint>

#include "fuzz/fuzz_survey_import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_survey::UseRegional(data[0]);
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  fuzz_survey::CheckImport(ParseCsvFile(bytes), data[0]);
  return 0;
}
