// Text, number and date helpers shared by every window and file reader.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <string_view>

// What ParseReal gives for a text that is not a number; callers treat it as
// an empty cell.
inline constexpr double MISSING_VALUE = -99999.0;

// Regional formats, set at start-up from the machine's settings.
extern QChar& RegionalDecimalSeparator;  // '.' until detected
extern QString& RegionalDateOrder;       // "dmy", "mdy", "ymd" or empty
extern QString& RegionalDateSeparator;   // ".", "-", "/" or empty
// Date order of the data file being read; set by the file readers.
extern QString& FileDateOrder;
// The line currently taken apart by NextTabField.
extern QString& LineBuffer;

// Reads a decimal number: blanks around it, optional sign, digits, optional
// '.' and digits, optional exponent; nothing else. A failed text holding a
// ',' is read once more with its first ',' as '.'. Anything unreadable,
// including numbers too large for a double, gives MISSING_VALUE.
// Independent of the process locale.
double ParseReal(QStringView text);
// The same on raw bytes; no allocation for ordinary lengths.
double ParseReal(std::string_view text);

// Optional leading blanks, optional sign, digits. Anything else, an empty
// text or a value outside the 32-bit range gives 0.
int StrToIntOrZero(QStringView text);

// Fixed-point with exactly `decimals` decimals, rounded to at most `width`
// significant digits, with the regional decimal separator, blanks in front
// until the text is longer than `width`.
QString FormatPadded(int width, int decimals, double value);

// Remove the space character only.
QString TrimTrailingBlanks(QStringView text);
QString TrimLeadingBlanks(QStringView text);

// Takes the text up to the first TAB off LineBuffer (with the TAB); without
// a TAB, all of LineBuffer.
QString NextTabField();

// Writes the decimal separators of a number text the regional way.
QString ToRegionalDecimal(QStringView text);

// Turns a date written in FileDateOrder into the regional order and
// separator. A text with anything but digits, blanks and date separators is
// no date and comes back as it is.
QString ConvertDateOrder(QStringView text);

// February has 29 days in every fourth year.
int DaysInMonth(int month, int year);
