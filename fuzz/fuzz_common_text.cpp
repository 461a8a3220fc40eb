// The tolerant readers of typed and stored text: numbers and dates in any
// shape must never crash, and a number that is read is finite.
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/cp1252.h"
#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const double a = ParseReal(bytes);
  const QString text = FromCp1252(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  const double b = ParseReal(QStringView(text));
  if (!std::isfinite(a) || !std::isfinite(b)) std::abort();
  if (a != b && bytes.find('\0') == std::string_view::npos &&
      std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    std::abort();  // both readers agree on plain ASCII
  StrToIntOrZero(text);
  const char* orders[] = {"dmy", "mdy", "ymd", ""};
  RegionalDateSeparator = size > 0 && (data[0] & 1) ? "/" : ".";
  RegionalDateOrder = orders[size > 1 ? data[1] % 4 : 0];
  FileDateOrder = orders[size > 2 ? data[2] % 4 : 1];
  ConvertDateOrder(text);
  LineBuffer = text;
  for (int i = 0; i < 1000 && !LineBuffer.isEmpty(); ++i) NextTabField();
  if (size >= 8) {
    double v;
    std::memcpy(&v, data, sizeof v);
    FormatPadded(static_cast<int>(data[0] % 20), static_cast<int>(data[1] % 10), v);
  }
  return 0;
}
