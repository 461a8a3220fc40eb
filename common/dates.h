// Dates as the program's files and date pickers know them.
#pragma once

#include <QDate>
#include <QString>

// Date serial numbers count days since 30 December 1899 (day 0); a
// fraction, where there is one, is the time of day.
qint64 DateSerialDays(const QDate& date);
QDate DateFromSerialDays(qint64 days);

// The Qt display format of a strftime date pattern ("%d.%m.%Y" ->
// "dd.MM.yyyy"), always with a four-digit year ("%d/%m/%y" -> "dd/MM/yyyy");
// ISO order when the pattern names no day, month and year.
QString QtDateFormat(const QString& strftimePattern);
