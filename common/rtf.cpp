#include "common/rtf.h"

#include <cstdint>

#include "common/cp1252.h"

QString RtfEscape(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
      out += QLatin1Char('\\');
      out += c;
    } else if (FromCp1252Char(ToCp1252Char(c)) != c) {
      // RTF wants the UTF-16 unit as a signed 16-bit number, then the
      // character readers without Unicode show instead.
      out += QLatin1String("\\u") + QString::number(static_cast<int16_t>(c.unicode())) +
             QLatin1Char('?');
    } else {
      out += c;
    }
  }
  return out;
}
