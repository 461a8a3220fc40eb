/*
 * Turns the three typed boxes into a checked date, correcting the day box and filling CalcRecord
 * on the way.
 */
#include "birth_date_fields.h"

#include <QDateEdit>
#include <QLineEdit>

#include "decimal_spin.h"
#include "indicator_display.h"
#include "indicators.h"
#include "text.h"

std::optional<QDate> ReadTypedBirthDate(QLineEdit* dayBox, QLineEdit* monthBox, QLineEdit* yearBox,
                                        UpDownButtons* dayButtons, bool estimated,
                                        const QDateEdit* picker) {
  bool yearOk = false;
  bool monthOk = false;
  const int year = yearBox->text().trimmed().toInt(&yearOk);
  const int month = monthBox->text().trimmed().toInt(&monthOk);
  if (!yearOk || !monthOk) return std::nullopt;
  const int maximum = DaysInMonth(month, year);
  dayButtons->setMaximum(maximum);
  bool dayOk = false;
  int day = dayBox->text().trimmed().toInt(&dayOk);
  if (!dayOk) return std::nullopt;
  // With 31 typed for April the maximum is 30, so both the box and the date get 30.
  if (day > maximum) {
    day = maximum;
    dayBox->setText(QString::number(day));
  }

  // Stored before the range test below, so these fields can change even when the result is
  // nullopt.
  CalcRecord.birth_year = static_cast<uint16_t>(year);
  CalcRecord.birth_month = static_cast<uint16_t>(month);
  CalcRecord.birth_day = static_cast<uint16_t>(day);

  if (estimated) {
    day = EstimatedBirthDay(maximum);
    dayBox->setText(QString::number(day));
  }

  // QDate rejects numbers that form no real date, such as month 13.
  const QDate date(year, month, day);
  if (!date.isValid() || date < picker->minimumDate() || date > picker->maximumDate())
    return std::nullopt;
  return date;
}
