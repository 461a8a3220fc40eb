// The date-of-birth group: day, month and year boxes with their up-down
// buttons in the regional order, the drop-down calendar, the "Estimated
// birthday" and "Date of birth unknown" check boxes and the age line below.
// What the check boxes do is the window's; this group reads and writes the
// three boxes.
#pragma once

#include <QDate>
#include <QGroupBox>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class UpDownButtons;

class BirthDateBox : public QGroupBox {
  Q_OBJECT
  // Tops of the two check boxes and of the age line.
  Q_PROPERTY(int estimatedTop READ estimatedTop WRITE setEstimatedTop)
  Q_PROPERTY(int unknownTop READ unknownTop WRITE setUnknownTop)
  Q_PROPERTY(int ageTop READ ageTop WRITE setAgeTop)
  // The age line's name, its text until the first computation, and whether
  // it shows at all.
  Q_PROPERTY(QString ageName READ ageName WRITE setAgeName)
  Q_PROPERTY(QString ageText READ ageText WRITE setAgeText)
  Q_PROPERTY(bool ageVisible READ ageVisible WRITE setAgeVisible)
  Q_PROPERTY(QString nameSuffix READ nameSuffix WRITE setNameSuffix)

 public:
  explicit BirthDateBox(QWidget* parent = nullptr);

  QLineEdit* dayBox() const { return day_; }
  QLineEdit* monthBox() const { return month_; }
  QLineEdit* yearBox() const { return year_; }
  UpDownButtons* dayButtons() const { return day_ud_; }
  QDateEdit* picker() const { return picker_; }
  QCheckBox* estimatedBox() const { return estimated_; }
  QCheckBox* unknownBox() const { return unknown_; }
  QLabel* ageLabel() const { return age_; }

  int estimatedTop() const;
  void setEstimatedTop(int y);
  int unknownTop() const;
  void setUnknownTop(int y);
  int ageTop() const;
  void setAgeTop(int y);
  QString ageName() const;
  void setAgeName(const QString& name);
  QString ageText() const;
  void setAgeText(const QString& text);
  bool ageVisible() const;
  void setAgeVisible(bool visible);

  // Appends `suffix` to the object names of the group's controls (a second
  // group on another page of the same window).
  void setNameSuffix(const QString& suffix);
  QString nameSuffix() const { return suffix_; }

  // Places the boxes left to right in the regional order ("dmy", "mdy" or
  // "ymd"; anything else is day-month-year).
  void arrangeFields(const QString& order);

  // Writes the picker's date into the three boxes, touching only the boxes
  // whose text differs.
  void splitDate();

  // Limits the day to the month's length (also on its up-down buttons), puts
  // the three numbers into CalcRecord's birth fields and, for an estimated
  // birthday, draws the day. Writing the day box itself raises no
  // typedDateChanged. Gives the date when it is a real one within the
  // picker's range, nullopt otherwise (the caller then keeps the previous
  // date). Boxes that cannot be read are shown in the unreadable colour with
  // a tool tip saying why; their text stays as typed.
  std::optional<QDate> readTypedDate();

  // The boxes, their buttons and the picker.
  void setDateControlsEnabled(bool enabled);

 signals:
  // The text of one of the three boxes changed.
  void typedDateChanged();

 protected:
  bool event(QEvent* event) override;

 private:
  std::optional<QDate> readTypedDateOnly();
  void markUnreadableBoxes(bool dateRead);

  QLineEdit* day_;
  QLineEdit* month_;
  QLineEdit* year_;
  UpDownButtons* day_ud_;
  UpDownButtons* month_ud_;
  UpDownButtons* year_ud_;
  QDateEdit* picker_;
  QCheckBox* estimated_;
  QCheckBox* unknown_;
  QLabel* age_;
  QString suffix_;
};

// The day drawn for an "estimated birthday" in a month of `daysInMonth`
// days: 1 .. daysInMonth - 1, never the month's last day.
int EstimatedBirthDay(int daysInMonth);
