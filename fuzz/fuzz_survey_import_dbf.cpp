// The dBase reader of the survey import (shapelib behind the header checks
// of our own) on arbitrary bytes written to a file: no crash, a value per
// field in every record, and the imported survey saves as a file that
// reads back whole.
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_survey_import_support.h"

namespace {

const QString& Path() {
  static const QString path = [] {
    char name[] = "/tmp/fuzz_survey_import_dbf_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return QString::fromLocal8Bit(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_survey::UseRegional(data[0]);
  QFile file(Path());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
  file.close();
  fuzz_survey::CheckImport(ReadDBaseFile(Path()), data[0]);
  return 0;
}
