// The Epi Info reader of the survey import on arbitrary bytes: no crash, a
// value per field in every record, fields that follow each other, and the
// imported survey saves as a file that reads back whole.
#include <QByteArray>
#include <cstdint>

#include "fuzz/fuzz_survey_import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_survey::UseRegional(data[0]);
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const ImportReadResult read = ParseEpiInfoFile(bytes);
  if (read.ok) {
    fuzz_survey::Require(read.source.fields.size() <= static_cast<size_t>(kMaxEpiInfoFields));
    int start = 1;
    for (const ImportField& f : read.source.fields) {
      fuzz_survey::Require(f.start == start);
      start += f.length;
    }
    for (const QStringList& record : read.source.records)
      for (qsizetype i = 0; i < record.size(); ++i)
        fuzz_survey::Require(record[i].size() <= read.source.fields[static_cast<size_t>(i)].length);
  }
  fuzz_survey::CheckImport(read, data[0]);
  return 0;
}
