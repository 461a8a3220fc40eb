#include "widgets/birth_date_box.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <array>

#include "common/clock.h"
#include "common/language_entries.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"

namespace {

constexpr int kFieldY = 22;
constexpr int kFieldHeight = 21;

QLineEdit* MakeDateField(QWidget* parent, const QString& name, int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAlignment(Qt::AlignCenter);
  // The box is narrow: no margins, so that four digits fit (the padding
  // goes when the group is polished).
  edit->setTextMargins(0, 0, 0, 0);
  edit->setMaxLength(maxLength);
  return edit;
}

void SetTextIfChanged(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

void MoveTop(QWidget* widget, int y) { widget->move(widget->x(), y); }

}  // namespace

BirthDateBox::BirthDateBox(QWidget* parent)
    : QGroupBox(QStringLiteral(" Date of birth "), parent),
      day_(MakeDateField(this, "b_day", 2)),
      month_(MakeDateField(this, "b_month", 2)),
      year_(MakeDateField(this, "b_year", 4)),
      day_ud_(new UpDownButtons(day_, 1, 31, this)),
      month_ud_(new UpDownButtons(month_, 1, 12, this)),
      year_ud_(new UpDownButtons(year_, 0, 2200, this)),
      picker_(MakeDatePicker(this, "birthdate", QRect(124, kFieldY, 17, kFieldHeight))),
      estimated_(new QCheckBox(QStringLiteral("Es&timated birthday"), this)),
      unknown_(new QCheckBox(QStringLiteral("Date of birth &unknown"), this)),
      age_(MakeLabel(this, "AgeText", QString(), QRect(5, 96, 125, 17))) {
  day_ud_->setObjectName("b_day_ud");
  month_ud_->setObjectName("b_month_ud");
  year_ud_->setObjectName("b_year_ud");
  // Only the drop-down button shows; the date itself is in the boxes.
  picker_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  estimated_->setObjectName("CheckBox1");
  estimated_->setGeometry(5, 50, 225, 18);
  unknown_->setObjectName("DOBunknown");
  unknown_->setGeometry(5, 71, 225, 18);
  arrangeFields(QString());
  for (QLineEdit* field : {day_, month_, year_})
    connect(field, &QLineEdit::textChanged, this, &BirthDateBox::typedDateChanged);
}

bool BirthDateBox::event(QEvent* event) {
  // A style sheet fixes the font the box has at that moment; a form makes
  // the group before its page is in the window, so the sheet waits for the
  // window's font.
  if (event->type() == QEvent::Polish)
    for (QLineEdit* field : {day_, month_, year_})
      field->setStyleSheet("QLineEdit { padding: 0px; }");
  return QGroupBox::event(event);
}

int BirthDateBox::estimatedTop() const { return estimated_->y(); }
void BirthDateBox::setEstimatedTop(int y) { MoveTop(estimated_, y); }
int BirthDateBox::unknownTop() const { return unknown_->y(); }
void BirthDateBox::setUnknownTop(int y) { MoveTop(unknown_, y); }
int BirthDateBox::ageTop() const { return age_->y(); }
void BirthDateBox::setAgeTop(int y) { MoveTop(age_, y); }
QString BirthDateBox::ageName() const { return age_->objectName(); }
void BirthDateBox::setAgeName(const QString& name) { age_->setObjectName(name); }
QString BirthDateBox::ageText() const { return age_->text(); }
void BirthDateBox::setAgeText(const QString& text) { age_->setText(text); }
bool BirthDateBox::ageVisible() const { return !age_->isHidden(); }
void BirthDateBox::setAgeVisible(bool visible) { age_->setVisible(visible); }

void BirthDateBox::setNameSuffix(const QString& suffix) {
  suffix_ += suffix;
  for (QWidget* w : std::initializer_list<QWidget*>{day_, month_, year_, day_ud_, month_ud_,
                                                    year_ud_, picker_, estimated_, unknown_, age_})
    w->setObjectName(w->objectName() + suffix);
}

void BirthDateBox::arrangeFields(const QString& order) {
  struct Place {
    QWidget* widget;
    int x;
    int width;
  };
  std::array<Place, 6> places{{{day_, 5, 21},
                               {day_ud_, 26, 13},
                               {month_, 39, 21},
                               {month_ud_, 60, 13},
                               {year_, 73, 31},
                               {year_ud_, 104, 13}}};
  if (order == QLatin1String("mdy")) {
    places = {{{month_, 5, 21},
               {month_ud_, 26, 13},
               {day_, 39, 21},
               {day_ud_, 60, 13},
               {year_, 73, 31},
               {year_ud_, 104, 13}}};
  } else if (order == QLatin1String("ymd")) {
    places = {{{year_, 5, 30},
               {year_ud_, 35, 13},
               {month_, 48, 21},
               {month_ud_, 69, 12},
               {day_, 81, 21},
               {day_ud_, 102, 13}}};
  }
  for (const Place& p : places) p.widget->setGeometry(p.x, kFieldY, p.width, kFieldHeight);
}

void BirthDateBox::splitDate() {
  const QDate date = picker_->date();
  SetTextIfChanged(year_, QString::number(date.year()));
  SetTextIfChanged(month_, QString::number(date.month()));
  SetTextIfChanged(day_, QString::number(date.day()));
  markUnreadableBoxes(true);
}

std::optional<QDate> BirthDateBox::readTypedDate() {
  const std::optional<QDate> date = readTypedDateOnly();
  markUnreadableBoxes(date.has_value());
  return date;
}

void BirthDateBox::markUnreadableBoxes(bool dateRead) {
  bool yearOk = false;
  bool monthOk = false;
  bool dayOk = false;
  const int year = year_->text().trimmed().toInt(&yearOk);
  const int month = month_->text().trimmed().toInt(&monthOk);
  const int day = day_->text().trimmed().toInt(&dayOk);
  yearOk = yearOk && year >= picker_->minimumDate().year() && year <= picker_->maximumDate().year();
  monthOk = monthOk && month >= 1 && month <= 12;
  dayOk = dayOk && day >= 1 && day <= 31;
  // Whatever else keeps the date from being read lies with the year (a day
  // before the calendar's first).
  if (!dateRead && yearOk && monthOk && dayOk) yearOk = false;
  const QString kept = LangOr(LangText::BirthDateKept);
  MarkUnreadable(year_, yearOk ? QString()
                               : LangOr(LangText::BirthYearUnreadable)
                                         .arg(picker_->minimumDate().year())
                                         .arg(picker_->maximumDate().year()) +
                                     kept);
  MarkUnreadable(month_, monthOk ? QString() : LangOr(LangText::BirthMonthUnreadable) + kept);
  MarkUnreadable(day_, dayOk ? QString() : LangOr(LangText::BirthDayUnreadable) + kept);
}

std::optional<QDate> BirthDateBox::readTypedDateOnly() {
  bool yearOk = false;
  bool monthOk = false;
  const int year = year_->text().trimmed().toInt(&yearOk);
  const int month = month_->text().trimmed().toInt(&monthOk);
  if (!yearOk || !monthOk) return std::nullopt;
  const int maximum = DaysInMonth(month, year);
  day_ud_->setMaximum(maximum);
  bool dayOk = false;
  int day = day_->text().trimmed().toInt(&dayOk);
  if (!dayOk) return std::nullopt;
  const QSignalBlocker quiet(day_);
  if (day > maximum) {
    day = maximum;
    day_->setText(QString::number(day));
  }

  CalcRecord.birth_year = static_cast<uint16_t>(year);
  CalcRecord.birth_month = static_cast<uint16_t>(month);
  CalcRecord.birth_day = static_cast<uint16_t>(day);

  if (estimated_->isChecked()) {
    day = EstimatedBirthDay(maximum);
    day_->setText(QString::number(day));
  }

  const QDate date(year, month, day);
  if (!date.isValid() || date < picker_->minimumDate() || date > picker_->maximumDate())
    return std::nullopt;
  return date;
}

void BirthDateBox::setDateControlsEnabled(bool enabled) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{day_, day_ud_, month_, month_ud_, year_, year_ud_, picker_})
    w->setEnabled(enabled);
}

int EstimatedBirthDay(int daysInMonth) {
  const int day = RandomInt(0, daysInMonth - 1);
  return day == 0 ? 1 : day;
}
