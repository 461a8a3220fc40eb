#include "widgets/birth_date_box.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <array>

#include "common/clock.h"
#include "common/language_entries.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"

namespace {

constexpr int kFieldHeight = 21;
constexpr int kPickerWidth = 17;
constexpr int kAgeWidth = 125;
constexpr int kCheckHeight = 18;
// Where the lines stand in the group's inside: the boxes 5 pixels from the
// group's left edge, the check boxes 10 short of its right one; below the
// age line a little room, less than any form leaves there (more would
// squeeze the lines of a group placed by pixels).
constexpr int kLeft = 2;
constexpr int kRight = 7;
constexpr int kBottom = 4;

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

// Designed width of a box or its buttons in the three orders, and the gap
// before the calendar button.
struct Place {
  QWidget* widget;
  int width;
};

}  // namespace

BirthDateBox::BirthDateBox(QWidget* parent)
    : QGroupBox(QStringLiteral(" Date of birth "), parent),
      day_(MakeDateField(this, "b_day", 2)),
      month_(MakeDateField(this, "b_month", 2)),
      year_(MakeDateField(this, "b_year", 4)),
      day_ud_(new UpDownButtons(day_, 1, 31, this)),
      month_ud_(new UpDownButtons(month_, 1, 12, this)),
      year_ud_(new UpDownButtons(year_, 0, 2200, this)),
      picker_(new QDateEdit(this)),
      estimated_(new QCheckBox(QStringLiteral("Es&timated birthday"), this)),
      unknown_(new QCheckBox(QStringLiteral("Date of birth &unknown"), this)),
      age_(new QLabel(this)),
      lines_(new QGridLayout(this)),
      fields_(new QHBoxLayout) {
  day_ud_->setObjectName("b_day_ud");
  month_ud_->setObjectName("b_month_ud");
  year_ud_->setObjectName("b_year_ud");
  picker_->setObjectName("birthdate");
  SetUpDatePicker(picker_);
  // Only the drop-down button shows; the date itself is in the boxes. It is
  // as high as they are.
  picker_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  picker_->setFixedWidth(kPickerWidth);
  picker_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  for (QWidget* w : std::initializer_list<QWidget*>{day_, month_, year_}) {
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    w->setMinimumHeight(kFieldHeight);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{day_ud_, month_ud_, year_ud_}) {
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    w->setMinimumHeight(kFieldHeight);
  }
  estimated_->setObjectName("CheckBox1");
  unknown_->setObjectName("DOBunknown");
  age_->setObjectName("AgeText");
  age_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  age_->setMinimumSize(kAgeWidth, 17);
  age_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  // A form places the group by pixels or by a layout of its own: the
  // group's size is the form's either way.
  lines_->setSizeConstraint(QLayout::SetNoConstraint);
  lines_->setSpacing(0);
  lines_->setContentsMargins(kLeft, 0, kRight, kBottom);
  fields_->setSpacing(0);
  lines_->addLayout(fields_, 0, 0, Qt::AlignTop);
  lines_->addWidget(estimated_, 1, 0, Qt::AlignTop);
  lines_->addWidget(unknown_, 2, 0, Qt::AlignTop);
  lines_->addWidget(age_, 3, 0, Qt::AlignLeft | Qt::AlignTop);
  lines_->setRowStretch(4, 1);
  for (int line = 0; line < 4; ++line) setLineTop(line, tops_[line]);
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
  const bool result = QGroupBox::event(event);
  // The title's height and the boxes' widths follow the font.
  if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange ||
      event->type() == QEvent::StyleChange) {
    for (int line = 0; line < 4; ++line) setLineTop(line, tops_[line]);
    fitFieldWidths();
  }
  return result;
}

void BirthDateBox::setLineTop(int line, int y) {
  tops_[line] = y;
  // The inside starts below the title; the first line keeps its distance
  // from the group's top edge as far as the title allows.
  const int inside = contentsRect().top();
  lines_->setContentsMargins(kLeft, std::max(0, tops_[0] - inside), kRight, kBottom);
  for (int k = 0; k < 3; ++k) lines_->setRowMinimumHeight(k, std::max(0, tops_[k + 1] - tops_[k]));
}

void BirthDateBox::setEstimatedTop(int y) { setLineTop(1, y); }
void BirthDateBox::setUnknownTop(int y) { setLineTop(2, y); }
void BirthDateBox::setAgeTop(int y) { setLineTop(3, y); }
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
  // Designed widths: the year box is a pixel narrower, and so are the
  // month's buttons, when the year comes first.
  std::array<Place, 6> places{
      {{day_, 21}, {day_ud_, 13}, {month_, 21}, {month_ud_, 13}, {year_, 31}, {year_ud_, 13}}};
  int gap = 7;
  if (order == QLatin1String("mdy")) {
    places = {
        {{month_, 21}, {month_ud_, 13}, {day_, 21}, {day_ud_, 13}, {year_, 31}, {year_ud_, 13}}};
  } else if (order == QLatin1String("ymd")) {
    places = {
        {{year_, 30}, {year_ud_, 13}, {month_, 21}, {month_ud_, 12}, {day_, 21}, {day_ud_, 13}}};
    gap = 9;
  }
  while (QLayoutItem* item = fields_->takeAt(0)) delete item;
  for (const Place& p : places) {
    p.widget->setProperty("designedWidth", p.width);
    fields_->addWidget(p.widget);
  }
  fields_->addSpacing(gap);
  fields_->addWidget(picker_);
  fields_->addStretch(1);
  fitFieldWidths();
}

void BirthDateBox::fitFieldWidths() {
  const QFontMetrics metrics = day_->fontMetrics();
  for (QLineEdit* field : {day_, month_, year_}) {
    const int digits = field == year_ ? 4 : 2;
    const int needed = metrics.horizontalAdvance(QString(digits, QLatin1Char('0'))) + 4;
    field->setFixedWidth(std::max(field->property("designedWidth").toInt(), needed));
    field->setMinimumHeight(std::max(kFieldHeight, metrics.height() + 4));
  }
  for (QWidget* buttons : std::initializer_list<QWidget*>{day_ud_, month_ud_, year_ud_})
    buttons->setFixedWidth(buttons->property("designedWidth").toInt());
  // The check boxes as high as designed, higher only for a larger font.
  for (QCheckBox* box : {estimated_, unknown_})
    box->setFixedHeight(std::max(kCheckHeight, box->fontMetrics().height() + 5));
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
