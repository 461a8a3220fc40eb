/*
 * Converts dates to day counts and back by their distance from one base date, and rewrites a
 * strftime date pattern as a Qt format in a single pass that also notes which date parts it met.
 */
#include "common/dates.h"

namespace {

const QDate kSerialBase(1899, 12, 30);

}  // namespace

// 1 January 1900 gives 2. An invalid date gives 0, the same as the base date itself, because
// daysTo does.
qint64 DateSerialDays(const QDate& date) { return kSerialBase.daysTo(date); }

QDate DateFromSerialDays(qint64 days) { return kSerialBase.addDays(days); }

QString QtDateFormat(const QString& strftimePattern) {
  QString format;
  bool day = false;
  bool month = false;
  bool year = false;
  for (qsizetype i = 0; i < strftimePattern.size(); ++i) {
    const QChar c = strftimePattern[i];
    // A % that ends the pattern has no letter after it and is copied as plain text below.
    if (c == QLatin1Char('%') && i + 1 < strftimePattern.size()) {
      switch (strftimePattern[++i].toLatin1()) {
        case 'd':
          format += "dd", day = true;
          break;
        case 'e':
          format += "d", day = true;
          break;
        case 'm':
          format += "MM", month = true;
          break;
        case 'b':
        case 'h':
          format += "MMM", month = true;
          break;
        case 'B':
          format += "MMMM", month = true;
          break;
        case 'Y':
          format += "yyyy", year = true;
          break;
        case 'y':  // a picker shows four digits: two cannot tell 1926 from 2026
          format += "yyyy", year = true;
          break;
        case 'D':
          format += "MM/dd/yyyy", day = month = year = true;
          break;
        case 'a':
          format += "ddd";
          break;
        case 'A':
          format += "dddd";
          break;
        case '%':
          format += '%';
          break;
        default:
          break;  // nothing a date picker can show
      }
    } else if (c.isLetter()) {
      format += QLatin1Char('\'') + c + QLatin1Char('\'');
    } else if (c == QLatin1Char('\'')) {
      format += "''";
    } else {
      format += c;
    }
  }
  // All three parts must have been met: "%d.%m" leaves year false, so the "dd.MM" built so far is
  // dropped.
  if (!(day && month && year)) return QStringLiteral("yyyy-MM-dd");
  return format;
}
