// Any 1106 bytes decode to settings that encode back to 1106 bytes and
// decode again to the same values.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "common/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray record(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  record.resize(kSettingsRecordSize, '\0');
  const SettingsData first = DecodeSettings(record);
  const QByteArray again = EncodeSettings(first);
  if (again.size() != kSettingsRecordSize) std::abort();
  if (!(DecodeSettings(again) == first)) std::abort();
  return 0;
}
