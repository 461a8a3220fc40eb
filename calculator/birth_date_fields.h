// The typed date of birth (day, month and year boxes), as the calculator and
// the assessment window read it.
#pragma once

#include <QDate>
#include <optional>

class QDateEdit;
class QLineEdit;
class UpDownButtons;

// Limits the day to the month's length (also on its up-down buttons), puts
// the three numbers into CalcRecord's birth fields and, for an estimated
// birthday, draws the day. Writes the day box itself: the caller keeps its
// own change handling quiet meanwhile. Gives the date when it is a real one
// within the picker's range, nullopt otherwise (the caller then keeps the
// previous date).
std::optional<QDate> ReadTypedBirthDate(QLineEdit* day, QLineEdit* month, QLineEdit* year,
                                        UpDownButtons* dayButtons, bool estimated,
                                        const QDateEdit* picker);
