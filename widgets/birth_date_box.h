// The date-of-birth group: day, month and year boxes with their up-down
// buttons in the regional order, the drop-down calendar, the "Estimated
// birthday" and "Date of birth unknown" check boxes and the age line below.
// What the check boxes do is the window's; this group reads and writes the
// three boxes. The group lays its controls out itself: each line starts at
// its designed top unless the lines above need more room (a larger font),
// and the boxes widen with the font.
#pragma once

#include <QDate>
#include <QGroupBox>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class UpDownButtons;

class BirthDateBox : public QGroupBox {
  Q_OBJECT
  // Tops of the two check boxes and of the age line as designed (the lines
  // move down only where a larger font needs it). The forms write these
  // properties; reading them goes through the meta-object.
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

  void setEstimatedTop(int y);
  void setUnknownTop(int y);
  void setAgeTop(int y);
  void setAgeName(const QString& name);
  void setAgeText(const QString& text);
  void setAgeVisible(bool visible);
  // Appends `suffix` to the object names of the group's controls (a second
  // group on another page of the same window).
  void setNameSuffix(const QString& suffix);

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
  // The properties' READ functions: only moc and the group itself call
  // them.
  int estimatedTop() const { return tops_[1]; }
  int unknownTop() const { return tops_[2]; }
  int ageTop() const { return tops_[3]; }
  QString ageName() const;
  QString ageText() const;
  bool ageVisible() const;
  QString nameSuffix() const { return suffix_; }

  std::optional<QDate> readTypedDateOnly();
  void markUnreadableBoxes(bool dateRead);
  // Each line's least height: from its designed top to the next one's.
  void setLineTop(int line, int y);
  // Widths of the three boxes for four digits (two for day and month) in
  // the group's font, at least the designed ones.
  void fitFieldWidths();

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
  QGridLayout* lines_;
  QHBoxLayout* fields_;
  QString suffix_;
  // Designed tops of the box line, the two check boxes and the age line.
  int tops_[4] = {22, 50, 71, 96};
};

// The day drawn for an "estimated birthday" in a month of `daysInMonth`
// days: 1 .. daysInMonth - 1, never the month's last day.
int EstimatedBirthDay(int daysInMonth);
