/*
 * Converts text between QString and Windows-1252 bytes, through a 32-entry table for 0x80 to 0x9F
 * and by plain value elsewhere. Encoding tests a character with InCodePage, falls back to
 * NearestCp1252 and ends at '?'. Cp1252Unstorable takes the same decisions, so what it reports
 * matches what ToCp1252 writes. The short-string functions put a length byte in front of these
 * conversions. Nothing here keeps state between calls.
 */
#include "common/cp1252.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// 0x80..0x9F; the undefined positions keep their C1 control code.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

QChar FromCp1252Char(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  if (b >= 0x80 && b <= 0x9F) return QChar(kHighTable[b - 0x80]);
  return QChar(static_cast<char16_t>(b));
}

char ToCp1252Char(QChar c) {
  const char16_t u = c.unicode();
  // Latin-1 and the code page agree on these two ranges, so the value is the byte. U+0080 to
  // U+009F must go through the table: U+0081 is found at index 1 and gives 0x81, while U+0080 is
  // absent and gives '?'.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  const auto it = std::find(kHighTable.begin(), kHighTable.end(), u);
  if (it != kHighTable.end()) return static_cast<char>(0x80 + (it - kHighTable.begin()));
  return '?';
}

namespace {

bool InCodePage(QChar c) {
  const char16_t u = c.unicode();
  // ToCp1252Char returns '?' for failure too, so a real question mark has to be recognised before
  // that result is tested.
  if (u == '?') return true;
  return ToCp1252Char(c) != '?';
}

// The base letter of a character the code page lacks ("ř" -> 'r'), or '?'.
char NearestCp1252(QChar c) {
  if (c.isSurrogate()) return '?';
  const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
  if (decomposed.size() > 1 && decomposed[0] != c && InCodePage(decomposed[0]) &&
      decomposed[0].unicode() >= 0x20)
    return ToCp1252Char(decomposed[0]);
  return '?';
}

// Length of the character at i (2 for a surrogate pair).
qsizetype CharLength(const QString& text, qsizetype i) {
  return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

QByteArray ToCp1252(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (CharLength(text, i) == 2) {
      // Together with the loop's own step this skips both halves, so a pair yields one '?' and not
      // two.
      ++i;
      out.append('?');
      continue;
    }
    out.append(InCodePage(c) ? ToCp1252Char(c) : NearestCp1252(c));
  }
  return out;
}

QString Cp1252StoredForm(const QString& text) { return FromCp1252(ToCp1252(text)); }

std::vector<UnstorableCharacter> Cp1252Unstorable(const QString& text) {
  std::vector<UnstorableCharacter> found;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = CharLength(text, i);
    const QString ch = text.mid(i, n);
    i += n;
    if (n == 1 && InCodePage(ch[0])) continue;
    const bool seen = std::any_of(found.begin(), found.end(),
                                  [&](const UnstorableCharacter& u) { return u.character == ch; });
    if (seen) continue;
    const char stored = n == 1 ? NearestCp1252(ch[0]) : '?';
    found.push_back({ch, QString(FromCp1252Char(stored))});
  }
  return found;
}

QString DescribeCp1252Unstorable(const std::vector<UnstorableCharacter>& chars) {
  QStringList parts;
  for (const UnstorableCharacter& u : chars)
    parts << u.character + QStringLiteral(" \u2192 ") + u.storedAs;
  return parts.join(QLatin1String(", "));
}

namespace {

// No byte above 127, eight at a time.
bool IsAscii(std::span<const char> bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t high = 0;
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t eight;
    std::memcpy(&eight, p, sizeof eight);
    // Byte order does not matter: only bit 7 of each byte is tested at the end, and the mask also
    // covers the low byte that the leftover bytes are merged into.
    high |= eight;
  }
  for (; n > 0; --n, ++p) high |= static_cast<unsigned char>(*p);
  return (high & 0x8080808080808080ULL) == 0;
}

}  // namespace

QString FromCp1252(std::span<const char> bytes) {
  // Plain ASCII, most texts, decodes alike as Latin-1, which is fast.
  if (!bytes.empty() && IsAscii(bytes))
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* dst = out.data();
  for (const char b : bytes) *dst++ = FromCp1252Char(b);
  return out;
}

QString FromCp1252(const QByteArray& bytes) {
  return FromCp1252(std::span<const char>(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void WriteShortString(std::span<char> field, const QString& text) {
  if (field.empty()) return;
  std::fill(field.begin(), field.end(), '\0');
  const QByteArray bytes = ToCp1252(text);
  // The length byte takes one place and can count no further than 255. A 21-byte field holds 20
  // characters, so 25 encoded bytes are cut to 20 and the length byte says 20.
  const size_t capacity = std::min<size_t>(field.size() - 1, 255);
  const size_t n = std::min(capacity, static_cast<size_t>(bytes.size()));
  field[0] = static_cast<char>(n);
  std::copy_n(bytes.constData(), n, field.begin() + 1);
}

QString ReadShortString(std::span<const char> field) {
  if (field.empty()) return {};
  // Without the unsigned cast a length byte above 127 would be negative where char is signed, and
  // then become a huge size.
  const size_t n = std::min<size_t>(static_cast<unsigned char>(field[0]), field.size() - 1);
  return FromCp1252(field.subspan(1, n));
}
