// The machine's regional number and date formats, detected once at
// start-up (RegionalDecimalSeparator, RegionalDateOrder and
// RegionalDateSeparator live in text.h).
#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <optional>

// The regional short date format as a strftime pattern ("%d.%m.%Y").
extern QString& RegionalShortDateFormat;

// The order of day, month and year that 3 August 1994 written in the
// regional short format shows: "dmy", "mdy", "ymd", or empty when the text
// is not one of the known forms.
QString ClassifyDateOrder(const QString& formattedDate);
// ".", "-" or "/" (the last of them the text contains), or empty.
QString ClassifyDateSeparator(const QString& formattedDate);

// Reads the decimal point (LC_NUMERIC) and the short date format (LC_TIME)
// of the C library's locale as the environment sets it. The C and POSIX
// locales stand for "no regional choice": ISO dates and '.'.
void DetectRegionalFormats();
// The same from given values; dates are formatted in the C locale.
void DetectRegionalFormatsFrom(QChar decimal, const QString& strftimeFormat);

// A date in RegionalShortDateFormat, always with a four-digit year (a
// regional "%y" is written as "%Y"), and back. Parsing takes the whole text
// (blanks around it aside) and refuses dates that do not exist. In a
// numeric regional order ("dmy", "mdy", "ymd") it reads the three numbers
// in that order with any one of "/", "." and "-" between them, day and
// month with one or two digits, the year with one to four; a year written
// with one or two digits is taken, as the desktop's date reading does, as
// the year of that number from 50 years before this year to 49 after (05
// is 2005 in 2006, 60 is 1960), "0005" is the year 5. Any other regional
// format is read as the C library reads it.
QString FormatRegionalDate(int year, int month, int day);
std::optional<QDate> ParseRegionalDate(const QString& text);

// A visit date as the visit table, its indicators and the growth chart read
// it: the same as ParseRegionalDate.
std::optional<QDate> ReadVisitDate(const QString& text);
