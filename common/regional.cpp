#include "common/regional.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <QRegularExpression>
#include <array>
#include <cstdlib>
#include <cstring>

#include "common/clock.h"
#include "common/text.h"

QString RegionalShortDateFormat = QStringLiteral("%Y-%m-%d");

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

QString FormatRegionalDate(int year, int month, int day) {
  return FormatDate(QDate(year, month, day), RegionalShortDateFormat, CurrentLocale().get());
}

std::optional<QDate> ParseRegionalDate(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  locale_t locale = CurrentLocale().get();
  const QByteArray input = EncodeLocaleText(trimmed, locale);
  const QByteArray pattern = EncodeLocaleText(RegionalShortDateFormat, locale);
  struct tm tm {};
  tm.tm_mday = 0;
  const char* end = strptime_l(input.constData(), pattern.constData(), &tm, locale);
  if (end == nullptr || *end != '\0') return std::nullopt;
  const QDate date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<QDate> ReadVisitDate(const QString& text) {
  std::optional<QDate> date = ParseRegionalDate(text);
  if (!date || date->year() >= 100) return date;
  static const QRegularExpression kRuns(QStringLiteral("[0-9]+"));
  QStringList runs;
  for (auto it = kRuns.globalMatch(text); it.hasNext();) runs << it.next().captured();
  if (runs.size() != 3) return date;
  const QString& year = RegionalDateOrder == QLatin1String("ymd") ? runs[0] : runs[2];
  if (year.size() > 2) return date;  // "0005" means the year 5
  // The century window of the desktop's date reading: 50 years back.
  const int base = Today().year() - 50;
  int full = date->year() + base / 100 * 100;
  if (full < base) full += 100;
  const QDate windowed(full, date->month(), date->day());
  if (!windowed.isValid()) return std::nullopt;  // 29 February of a common year
  return windowed;
}
