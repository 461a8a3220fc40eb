#include "common/regional.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "common/clock.h"
#include "common/text.h"

namespace {

constexpr int kRegionalMask = LC_NUMERIC_MASK | LC_TIME_MASK;

// The locale the short date format belongs to, kept so that dates are
// written and read with the same month names the format may use.
class RegionalLocale {
 public:
  RegionalLocale() = default;
  RegionalLocale(const RegionalLocale&) = delete;
  RegionalLocale& operator=(const RegionalLocale&) = delete;
  ~RegionalLocale() { reset(nullptr); }

  void reset(locale_t locale) {
    if (locale_ != nullptr) freelocale(locale_);
    locale_ = locale;
  }
  // Falls back to the C locale until one was detected.
  locale_t get() {
    if (locale_ == nullptr) locale_ = newlocale(kRegionalMask, "C", nullptr);
    return locale_;
  }

 private:
  locale_t locale_ = nullptr;
};

RegionalLocale& CurrentLocale() {
  static RegionalLocale locale;
  return locale;
}

QString DecodeLocaleText(const QByteArray& text, locale_t locale) {
  const char* codeset = nl_langinfo_l(CODESET, locale);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return QString::fromUtf8(text);
  return QString::fromLatin1(text);
}

QByteArray EncodeLocaleText(const QString& text, locale_t locale) {
  const char* codeset = nl_langinfo_l(CODESET, locale);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return text.toUtf8();
  return text.toLatin1();
}

QString FormatDate(const QDate& date, const QString& format, locale_t locale) {
  if (!date.isValid()) return {};
  struct tm tm {};
  tm.tm_year = date.year() - 1900;
  tm.tm_mon = date.month() - 1;
  tm.tm_mday = date.day();
  tm.tm_wday = date.dayOfWeek() % 7;  // Qt counts Monday 1 .. Sunday 7
  tm.tm_yday = date.dayOfYear() - 1;
  tm.tm_isdst = -1;
  const QByteArray pattern = EncodeLocaleText(format, locale);
  std::array<char, 256> buffer{};
  const size_t n = strftime_l(buffer.data(), buffer.size(), pattern.constData(), &tm, locale);
  return DecodeLocaleText(QByteArray(buffer.data(), static_cast<qsizetype>(n)), locale);
}

void ApplyFormats(QChar decimal, const QString& format, locale_t locale) {
  RegionalDecimalSeparator = decimal;
  RegionalShortDateFormat = format;
  const QString sample = FormatDate(QDate(1994, 8, 3), format, locale);
  RegionalDateOrder = ClassifyDateOrder(sample);
  RegionalDateSeparator = ClassifyDateSeparator(sample);
}

// LC_TIME as the C library resolves it from the environment.
QString EffectiveTimeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return QString::fromLocal8Bit(value);
  }
  return QStringLiteral("C");
}

bool IsCLocaleName(const QString& name) {
  return name == QLatin1String("C") || name == QLatin1String("POSIX") ||
         name.startsWith(QLatin1String("C."));
}

}  // namespace

QString ClassifyDateOrder(const QString& formattedDate) {
  struct Row {
    const char* text;
    const char* order;
  };
  // Every match sets the order, so a later row wins.
  static constexpr Row kRows[] = {
      {"3.8.1994", "dmy"},   {"03.08.1994", "dmy"}, {"03.8.1994", "dmy"},  {"3.08.1994", "dmy"},
      {"03.08.94", "dmy"},   {"3/08/1994", "dmy"},  {"03/08/1994", "dmy"}, {"3/8/1994", "dmy"},
      {"03/08/94", "dmy"},   {"03-08-1994", "dmy"}, {"3-8-1994", "dmy"},   {"8/3/1994", "mdy"},
      {"08/03/1994", "mdy"}, {"1994.08.03", "ymd"}, {"94.08.03", "ymd"},   {"1994/08/03", "ymd"},
      {"1994-08-03", "ymd"},
  };
  QString order;
  for (const Row& row : kRows) {
    if (formattedDate == QLatin1String(row.text)) order = QLatin1String(row.order);
  }
  return order;
}

QString ClassifyDateSeparator(const QString& formattedDate) {
  QString separator;
  for (const QChar c : {QLatin1Char('.'), QLatin1Char('-'), QLatin1Char('/')}) {
    if (formattedDate.contains(c)) separator = c;
  }
  return separator;
}

void DetectRegionalFormats() {
  // A locale the system does not have is taken as the C locale.
  locale_t locale = newlocale(kRegionalMask, "", nullptr);
  const bool found = locale != nullptr;
  if (!found) locale = newlocale(kRegionalMask, "C", nullptr);
  CurrentLocale().reset(locale);

  if (!found || IsCLocaleName(EffectiveTimeLocaleName())) {
    // The C locale's own "%m/%d/%y" matches no known form; take ISO dates.
    ApplyFormats(QLatin1Char('.'), QStringLiteral("%Y-%m-%d"), locale);
    return;
  }
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  const QString radixText = radix != nullptr ? DecodeLocaleText(radix, locale) : QString();
  const QChar decimal = radixText.isEmpty() ? QLatin1Char('.') : radixText.front();
  const char* dateFormat = nl_langinfo_l(D_FMT, locale);
  QString format = dateFormat != nullptr ? DecodeLocaleText(dateFormat, locale) : QString();
  if (format.isEmpty()) format = QStringLiteral("%Y-%m-%d");
  ApplyFormats(decimal, format, locale);
}

void DetectRegionalFormatsFrom(QChar decimal, const QString& strftimeFormat) {
  locale_t locale = newlocale(kRegionalMask, "C", nullptr);
  CurrentLocale().reset(locale);
  ApplyFormats(decimal, strftimeFormat, locale);
}

namespace {

// The regional format with every year conversion made a four-digit one: a
// two-digit year cannot tell 1926 from 2026, and every date the program
// writes must read back as the same day.
QString FourDigitYearFormat(const QString& format) {
  QString result;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != u'%' || i + 1 >= format.size()) {
      result += format[i];
      continue;
    }
    // Flags, width and the E/O modifiers of a conversion, then its letter.
    qsizetype j = i + 1;
    while (j < format.size() && QStringView(u"-_0^#EO").contains(format[j])) ++j;
    while (j < format.size() && format[j].isDigit()) ++j;
    while (j < format.size() && (format[j] == u'E' || format[j] == u'O')) ++j;
    if (j >= format.size()) {
      result += format.mid(i);
      break;
    }
    if (format[j] == u'y') {
      result += QStringLiteral("%Y");
    } else if (format[j] == u'D') {
      result += QStringLiteral("%m/%d/%Y");
    } else {
      result += format.mid(i, j - i + 1);
    }
    i = j;
  }
  return result;
}

// A year written with one or two digits, as the desktop's date reading
// takes it: from 50 years before this year to 49 after.
int WindowedYear(int shortYear) {
  const int base = Today().year() - 50;
  int full = shortYear + base / 100 * 100;
  if (full < base) full += 100;
  return full;
}

bool IsDateSeparator(QChar c) { return c == u'/' || c == u'.' || c == u'-'; }

// Three runs of digits with one and the same separator ("/", "." or "-")
// between them, nothing else; the runs in `order`. Day and month take one
// or two digits, the year one to four; a year of one or two digits falls
// into the century window, "0005" is the year 5.
std::optional<QDate> ParseNumericDate(QStringView text, QStringView order) {
  std::array<int, 3> values{};
  std::array<int, 3> digits{};
  QChar separator;
  qsizetype i = 0;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      if (i >= text.size() || !IsDateSeparator(text[i])) return std::nullopt;
      if (part == 1) separator = text[i];
      if (text[i] != separator) return std::nullopt;
      ++i;
    }
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
      if (++digits[part] > 4) return std::nullopt;
      values[part] = values[part] * 10 + (text[i].unicode() - u'0');
      ++i;
    }
    if (digits[part] == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  const qsizetype dayAt = order.indexOf(u'd');
  const qsizetype monthAt = order.indexOf(u'm');
  const qsizetype yearAt = order.indexOf(u'y');
  if (digits[dayAt] > 2 || digits[monthAt] > 2) return std::nullopt;
  int year = values[yearAt];
  if (digits[yearAt] <= 2) year = WindowedYear(year);
  const QDate date(year, values[monthAt], values[dayAt]);
  if (!date.isValid()) return std::nullopt;
  return date;
}

bool IsKnownOrder(const QString& order) {
  return order == QLatin1String("dmy") || order == QLatin1String("mdy") ||
         order == QLatin1String("ymd");
}

}  // namespace

QString FormatRegionalDate(int year, int month, int day) {
  return FormatDate(QDate(year, month, day), FourDigitYearFormat(RegionalShortDateFormat),
                    CurrentLocale().get());
}

std::optional<QDate> ParseRegionalDate(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (IsKnownOrder(RegionalDateOrder)) return ParseNumericDate(trimmed, RegionalDateOrder);

  // A format of another kind (month names, say): as the C library reads it.
  locale_t locale = CurrentLocale().get();
  const QByteArray input = EncodeLocaleText(trimmed, locale);
  const QByteArray pattern = EncodeLocaleText(FourDigitYearFormat(RegionalShortDateFormat), locale);
  struct tm tm {};
  tm.tm_mday = 0;
  const char* end = strptime_l(input.constData(), pattern.constData(), &tm, locale);
  if (end == nullptr || *end != '\0') return std::nullopt;
  int year = tm.tm_year + 1900;
  if (year >= 0 && year < 100) year = WindowedYear(year);
  const QDate date(year, tm.tm_mon + 1, tm.tm_mday);
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<QDate> ReadVisitDate(const QString& text) { return ParseRegionalDate(text); }
