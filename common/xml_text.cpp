/*
 * Turns raw bytes into a QString and then expands the escapes in it, as two separate steps that
 * share no state. DecodeExchangeText picks the encoding: byte-order marks come first, then
 * FirstInvalidUtf8 decides between UTF-8 and the Windows-1252 fallback. DecodeXmlEntities expects
 * text that is already decoded and asks EntityValue about each short run between '&' and ';',
 * copying the '&' unchanged when the answer is 0.
 */
#include "common/xml_text.h"

#include <QStringDecoder>

#include "common/cp1252.h"

qsizetype FirstInvalidUtf8(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((b & 0xE0) == 0xC0) {
      length = 2;
      value = b & 0x1F;
      least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3;
      value = b & 0x0F;
      least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4;
      value = b & 0x07;
      least = 0x10000;
    } else {
      return i;
    }
    // A sequence cut off by the end of the input counts as invalid at its lead byte; this test
    // also keeps p[i + k] in bounds.
    if (i + length > n) return i;
    for (int k = 1; k < length; ++k) {
      const unsigned char c = p[i + k];
      if ((c & 0xC0) != 0x80) return i;
      value = (value << 6) | (c & 0x3F);
    }
    // C0 AF gives 0x2F, below the least value 0x80 for two bytes, so it is overlong; ED A0 80
    // gives the surrogate 0xD800.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return i;
    i += length;
  }
  return -1;
}

ExchangeText DecodeExchangeText(const QByteArray& bytes) {
  ExchangeText result;
  // FF and FE occur nowhere in UTF-8, so without this earlier test such bytes would end up in the
  // Windows-1252 branch.
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                        : QStringConverter::Utf16BE);
    result.text = decoder.decode(bytes);
    return result;
  }
  const qsizetype invalid = FirstInvalidUtf8(bytes);
  if (invalid < 0) {
    QStringDecoder decoder(QStringConverter::Utf8);  // drops a leading byte-order mark
    result.text = decoder.decode(bytes);
    return result;
  }
  result.text = FromCp1252(bytes);
  result.readAsCp1252 = true;
  // With two line feeds before the invalid byte, the line is 3.
  result.firstNonUtf8Line = static_cast<int>(bytes.left(invalid).count('\n')) + 1;
  return result;
}

namespace {

// The character of "&name;" or "&#...;" (without '&' and ';'); 0 when it is
// none.
char32_t EntityValue(QStringView name) {
  static const struct {
    const char* name;
    char32_t value;
  } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& e : kNamed)
    if (name == QLatin1String(e.name)) return e.value;
  if (name.size() < 2 || name[0] != QLatin1Char('#')) return 0;
  QStringView digits = name.sliced(1);
  int base = 10;
  if (digits[0] == QLatin1Char('x')) {
    digits = digits.sliced(1);
    base = 16;
  }
  // "#x" alone leaves no digits. Eight hex digits reach at most 0xFFFFFFFF, so value cannot wrap
  // before the range test.
  if (digits.isEmpty() || digits.size() > 8) return 0;
  char32_t value = 0;
  for (const QChar c : digits) {
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= '0' && u <= '9') {
      d = u - '0';
    } else if (base == 16 && u >= 'a' && u <= 'f') {
      d = u - 'a' + 10;
    } else if (base == 16 && u >= 'A' && u <= 'F') {
      d = u - 'A' + 10;
    }
    if (d < 0) return 0;
    value = value * static_cast<char32_t>(base) + static_cast<char32_t>(d);
  }
  // What an XML text can hold: no NUL, no lone surrogate, nothing above the
  // last code point.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return value;
}

}  // namespace

QString DecodeXmlEntities(QStringView text) {
  if (!text.contains(QLatin1Char('&'))) return text.toString();
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c == QLatin1Char('&')) {
      const qsizetype end = text.indexOf(QLatin1Char(';'), i + 1);
      // Entity names are short; a far ';' belongs to something else.
      if (end > i + 1 && end - i <= 11) {
        const char32_t value = EntityValue(text.sliced(i + 1, end - i - 1));
        if (value != 0) {
          // A value above U+FFFF becomes two QChars, a surrogate pair.
          out += QString::fromUcs4(&value, 1);
          i = end + 1;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}
