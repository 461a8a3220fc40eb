#include "common/text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Checks the grammar itself (from_chars alone would take "inf", "nan" and
// hex forms, and refuses a leading '+'), then converts with from_chars,
// which rounds correctly and ignores the process locale.
bool ReadNumber(std::string_view s, double& out) {
  size_t i = 0;
  const size_t n = s.size();
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const size_t numberStart = i;
  // Decimal magnitude of the mantissa, so that a conversion out of range
  // can be told apart as overflow (unreadable) or underflow (zero).
  int64_t magnitude = 0;
  bool seenNonZero = false;
  int mantissaDigits = 0;
  for (; i < n && IsDigit(s[i]); ++i, ++mantissaDigits) {
    if (s[i] != '0') seenNonZero = true;
    if (seenNonZero) ++magnitude;
  }
  if (i < n && s[i] == '.') {
    ++i;
    for (; i < n && IsDigit(s[i]); ++i, ++mantissaDigits) {
      if (!seenNonZero) {
        if (s[i] != '0') {
          seenNonZero = true;
        } else {
          --magnitude;
        }
      }
    }
  }
  if (mantissaDigits == 0) return false;
  int64_t exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      ++i;
    }
    if (i >= n || !IsDigit(s[i])) return false;
    for (; i < n && IsDigit(s[i]); ++i) {
      if (exponent < 1'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return false;

  // from_chars takes '-' but not '+'.
  const char* first = s.data() + (negative ? numberStart - 1 : numberStart);
  const char* last = s.data() + n;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (seenNonZero && magnitude + exponent > 0) return false;
    out = negative ? -0.0 : 0.0;
    return true;
  }
  if (ec != std::errc() || ptr != last || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

double ParseReal(std::string_view text) {
  const std::string_view s = TrimSpaces(text);
  double value = 0;
  if (ReadNumber(s, value)) return value;
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos) return MISSING_VALUE;

  std::array<char, 128> small{};
  std::string large;
  char* buffer = small.data();
  if (s.size() > small.size()) {
    large.assign(s);
    buffer = large.data();
  } else {
    std::copy(s.begin(), s.end(), buffer);
  }
  buffer[comma] = '.';
  if (ReadNumber(std::string_view(buffer, s.size()), value)) return value;
  return MISSING_VALUE;
}

double ParseReal(QStringView text) {
  while (!text.isEmpty() && text.front() == QLatin1Char(' ')) text = text.sliced(1);
  while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);

  std::array<char, 128> small{};
  std::string large;
  char* buffer = small.data();
  const auto n = static_cast<size_t>(text.size());
  if (n > small.size()) {
    large.resize(n);
    buffer = large.data();
  }
  for (size_t i = 0; i < n; ++i) {
    const char16_t u = text[static_cast<qsizetype>(i)].unicode();
    // Anything outside ASCII cannot belong to a number.
    buffer[i] = u < 0x80 ? static_cast<char>(u) : '\x01';
  }
  return ParseReal(std::string_view(buffer, n));
}

int StrToIntOrZero(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  if (i >= n) return 0;
  int64_t value = 0;
  for (; i < n; ++i) {
    const char16_t u = text[i].unicode();
    if (u < '0' || u > '9') return 0;
    value = value * 10 + (u - '0');
    if (value > int64_t{1} << 31) return 0;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int>(value);
}

namespace {

// Significant decimal digits of |value| (no leading zeros) and the decimal
// exponent of the first one, as printf writes them in %e form.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

DecimalDigits PrintDigits(double magnitude, int precision) {
  std::array<char, 800> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.*e", precision, magnitude);
  DecimalDigits d;
  const char* p = buffer.data();
  for (; *p && *p != 'e'; ++p) {
    if (IsDigit(*p)) d.digits.push_back(*p);
  }
  if (*p == 'e') d.exponent = std::atoi(p + 1);
  return d;
}

// True when the digits from `pos` on read "5000...0": glibc prints correctly
// rounded digits, so such a tail may hide an exact value just below or above
// the half and needs every digit of the double to decide.
bool TailIsPrintedHalf(const std::string& digits, size_t pos) {
  if (pos >= digits.size() || digits[pos] != '5') return false;
  for (size_t i = pos + 1; i < digits.size(); ++i) {
    if (digits[i] != '0') return false;
  }
  return true;
}

// A double's exact expansion never has more than 767 significant digits.
constexpr int kExactPrecision = 767;

}  // namespace

QString FormatPadded(int width, int decimals, double value) {
  decimals = std::max(decimals, 0);
  const int significant = std::max(width, 1);
  const QChar separator = RegionalDecimalSeparator;
  QString body;

  if (std::isnan(value)) {
    body = QStringLiteral("NAN");
  } else if (std::isinf(value)) {
    body = value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  } else {
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    std::string digits;  // the kept digits after rounding
    int exponent = 0;    // decimal exponent of digits[0]
    bool isZero = magnitude == 0;
    if (!isZero) {
      DecimalDigits d = PrintDigits(magnitude, 40);
      const int keep = std::min(significant, d.exponent + 1 + decimals);
      if (keep + 20 > 40) d = PrintDigits(magnitude, std::min(keep + 20, kExactPrecision));
      if (keep >= 0 && TailIsPrintedHalf(d.digits, static_cast<size_t>(keep))) {
        d = PrintDigits(magnitude, kExactPrecision);
      }
      exponent = d.exponent;
      if (keep < 0) {
        isZero = true;
      } else {
        // Halves go away from zero: a digit of 5 or more after the kept
        // ones rounds up, whatever follows.
        digits = d.digits.substr(0, static_cast<size_t>(keep));
        digits.resize(static_cast<size_t>(keep), '0');  // exact beyond the printed digits
        const bool roundUp = static_cast<size_t>(keep) < d.digits.size() && d.digits[keep] >= '5';
        if (roundUp) {
          int i = keep - 1;
          while (i >= 0 && digits[i] == '9') digits[i--] = '0';
          if (i >= 0) {
            ++digits[i];
          } else {
            digits.insert(digits.begin(), '1');
            if (keep > 0) digits.pop_back();
            ++exponent;
          }
        }
        isZero = digits.find_first_not_of('0') == std::string::npos;
      }
    }

    if (!isZero && exponent + 1 > significant) {
      // The integer part does not fit: `width` significant digits as
      // d.ddd followed by E, the exponent's sign and at least two digits
      // (1.235E+05). The digits were already rounded to `width` here.
      digits.resize(static_cast<size_t>(significant), '0');
      body = negative ? QStringLiteral("-") : QString();
      body += QLatin1Char(digits[0]);
      if (significant > 1) {
        body += separator;
        body += QString::fromLatin1(digits.data() + 1, significant - 1);
      }
      body += QString::asprintf("E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else {
      const auto digitAt = [&](int position) -> QChar {
        if (isZero) return QLatin1Char('0');
        const int index = exponent - position;
        if (index >= 0 && index < static_cast<int>(digits.size()))
          return QLatin1Char(digits[index]);
        return QLatin1Char('0');
      };
      if (negative && !isZero) body += QLatin1Char('-');
      if (isZero || exponent < 0) {
        body += QLatin1Char('0');
      } else {
        for (int p = exponent; p >= 0; --p) body += digitAt(p);
      }
      if (decimals > 0) {
        body += separator;
        for (int p = -1; p >= -decimals; --p) body += digitAt(p);
      }
    }
  }

  if (body.size() <= width) body = QString(width + 1 - body.size(), QLatin1Char(' ')) + body;
  return body;
}

QString TrimTrailingBlanks(QStringView text) {
  while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
  return text.toString();
}

QString TrimLeadingBlanks(QStringView text) {
  while (!text.isEmpty() && text.front() == QLatin1Char(' ')) text = text.sliced(1);
  return text.toString();
}

QString NextTabField() {
  const qsizetype tab = LineBuffer.indexOf(QLatin1Char('\t'));
  if (tab < 0) {
    QString field = LineBuffer;
    LineBuffer.clear();
    return field;
  }
  QString field = LineBuffer.left(tab);
  LineBuffer.remove(0, tab + 1);
  return field;
}

QString ToRegionalDecimal(QStringView text) {
  QString result = text.toString();
  if (RegionalDecimalSeparator == QLatin1Char(',')) {
    result.replace(QLatin1Char('.'), QLatin1Char(','));
  } else {
    result.replace(QLatin1Char(','), RegionalDecimalSeparator);
  }
  return result;
}

namespace {

bool IsKnownDateOrder(const QString& order) {
  return order == QLatin1String("dmy") || order == QLatin1String("mdy") ||
         order == QLatin1String("ymd");
}

// Positions of day, month and year in a date written in `order`.
struct DateLayout {
  int day, month, year;
};

DateLayout LayoutOf(const QString& order) {
  if (order == QLatin1String("mdy")) return {1, 0, 2};
  if (order == QLatin1String("ymd")) return {2, 1, 0};
  return {0, 1, 2};
}

QString WithoutOneLeadingZero(QString part) {
  if (part.startsWith(QLatin1Char('0'))) part.remove(0, 1);
  return part;
}

// Digits, blanks and date separators only: anything else in a date column
// ("unknown", "¥ 15") is the user's text and is not rearranged.
bool MayBeDate(QStringView text, QStringView separator) {
  for (const QChar c : text) {
    const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' ') ||
                    c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                    c == QLatin1Char('/') || separator.contains(c);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

QString ConvertDateOrder(QStringView text) {
  if (text.isEmpty()) return {};
  const QString& separator = RegionalDateSeparator;
  if (!MayBeDate(text, separator)) return text.toString();
  QString result = text.toString();

  // Without a known regional separator or with an unknown order nothing can
  // be rearranged; leaving the text alone keeps every stored date intact.
  if (!separator.isEmpty() && IsKnownDateOrder(FileDateOrder) &&
      IsKnownDateOrder(RegionalDateOrder)) {
    if (!result.contains(separator)) {
      for (const QChar c :
           {QLatin1Char(','), QLatin1Char('.'), QLatin1Char('-'), QLatin1Char('/')}) {
        if (result.contains(c)) {
          result.replace(c, separator);
          break;
        }
      }
    }
    if (FileDateOrder != RegionalDateOrder) {
      // The third part is the rest, whatever it holds.
      std::array<QString, 3> parts;
      const qsizetype first = result.indexOf(separator);
      if (first < 0) {
        parts[0] = result;
      } else {
        parts[0] = result.left(first);
        const qsizetype second = result.indexOf(separator, first + separator.size());
        if (second < 0) {
          parts[1] = result.mid(first + separator.size());
        } else {
          parts[1] = result.mid(first + separator.size(), second - first - separator.size());
          parts[2] = result.mid(second + separator.size());
        }
      }
      // The year keeps its zeros in dmy and ymd files; a two-digit year of
      // an mdy file loses one.
      if (FileDateOrder != QLatin1String("ymd")) parts[0] = WithoutOneLeadingZero(parts[0]);
      parts[1] = WithoutOneLeadingZero(parts[1]);
      if (FileDateOrder != QLatin1String("dmy")) parts[2] = WithoutOneLeadingZero(parts[2]);

      const DateLayout from = LayoutOf(FileDateOrder);
      const DateLayout to = LayoutOf(RegionalDateOrder);
      std::array<QString, 3> ordered;
      ordered[to.day] = parts[from.day];
      ordered[to.month] = parts[from.month];
      ordered[to.year] = parts[from.year];
      result = ordered[0] + separator + ordered[1] + separator + ordered[2];
    }
  }

  if (result == QLatin1String("//") || result == QLatin1String("..") ||
      result == QLatin1String(",,")) {
    return {};
  }
  return result;
}

int DaysInMonth(int month, int year) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return year % 4 == 0 ? 29 : 28;
    default:
      return 31;
  }
}
