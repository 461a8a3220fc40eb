// Any language file loads: texts land only in entries 1..1800.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "common/language.h"

// Each run overwrites one temporary file with the input and loads it through LoadLanguageTable,
// aborting if the load is refused or if LanguageTable[0] no longer comes out empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.path() + "/language.dat";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.close();
  if (!LoadLanguageTable(path)) std::abort();
  if (!LanguageTable[0].isEmpty()) std::abort();
  return 0;
}
