/*
 * Turns button clicks, held buttons and arrow keys into steps of the number in a text field.
 * SpinButtons only reports the clicks; UpDownButtons applies them to a whole number in a field it
 * is given, DecimalSpinField to the decimal number in its own field. Neither stores the number
 * apart from the text: a step parses the text, adds, limits and writes the result back. Typed
 * decimals are limited later, when the field loses focus.
 */
#include "widgets/decimal_spin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "common/text.h"
#include "engine/indicators.h"

namespace {

constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;
constexpr int kButtonWidth = 15;

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(kRepeatDelayMs);
  button->setAutoRepeatInterval(kRepeatIntervalMs);
  button->setFocusPolicy(Qt::NoFocus);
  // The arrows are small; the style's default margins would hide them.
  button->setStyleSheet("QToolButton { padding: 0px; margin: 0px; }");
  button->setIconSize(QSize(7, 5));
  return button;
}

}  // namespace

SpinButtons::SpinButtons(QWidget* parent)
    : QWidget(parent),
      up_(MakeArrow(this, Qt::UpArrow, "up")),
      down_(MakeArrow(this, Qt::DownArrow, "down")) {
  connect(up_, &QToolButton::clicked, this, &SpinButtons::upClicked);
  connect(down_, &QToolButton::clicked, this, &SpinButtons::downClicked);
  resize(13, 21);
}

void SpinButtons::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // An odd height gives the spare pixel to the lower button: 21 splits into 10 and 11.
  const int upper = height() / 2;
  up_->setGeometry(0, 0, width(), upper);
  down_->setGeometry(0, upper, width(), height() - upper);
}

UpDownButtons::UpDownButtons(QLineEdit* buddy, int minimum, int maximum, QWidget* parent)
    : SpinButtons(parent), buddy_(buddy), min_(minimum), max_(maximum) {
  connect(this, &SpinButtons::upClicked, this, [this] { step(1); });
  connect(this, &SpinButtons::downClicked, this, [this] { step(-1); });
}

void UpDownButtons::step(int delta) {
  bool ok = false;
  int position = buddy_->text().trimmed().toInt(&ok);
  // Starts one step before the minimum so that the addition below lands on it: with minimum 1 and
  // delta -1, 2 - 1 = 1.
  if (!ok) position = min_ - delta;  // an unreadable field goes to the minimum
  // setMaximum may go below the minimum; qMax keeps the bounds in the order qBound requires.
  position = qBound(min_, position + delta, qMax(min_, max_));
  buddy_->setText(QString::number(position));
}

DecimalSpinField::DecimalSpinField(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), buttons_(new SpinButtons(this)) {
  edit_->setObjectName("edit");
  buttons_->setObjectName("buttons");
  setFocusProxy(edit_);
  // The focus proxy sends keys to the line edit, so they can only be caught there.
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textChanged, this, &DecimalSpinField::changed);
  connect(buttons_, &SpinButtons::upClicked, this, &DecimalSpinField::stepUp);
  connect(buttons_, &SpinButtons::downClicked, this, &DecimalSpinField::stepDown);
  resize(80, 21);
}

// The maximum is not applied here: a typed 500 reads as 500 until a step or leaving the field
// limits it. 2.3456 reads as 2.346.
double DecimalSpinField::value() const {
  const double parsed = ParseReal(QStringView(edit_->text()));
  if (parsed > 0) return RoundHalfEven(parsed * 1000) / 1000;
  return min_;
}

double DecimalSpinField::checkValue(double value) const {
  if (min_ == max_) return value;
  if (value < min_) return min_;
  if (value > max_) return max_;
  return value;
}

// Decimals beyond the first are lost: 2.346 stepped up by 0.1 is 2.446 and shows as 2.4.
void DecimalSpinField::setValue(double value) {
  edit_->setText(TrimLeadingBlanks(FormatPadded(8, 1, checkValue(value))));
}

QString DecimalSpinField::text() const { return edit_->text(); }

void DecimalSpinField::setText(const QString& text) { edit_->setText(text); }

bool DecimalSpinField::isReadOnly() const { return edit_->isReadOnly(); }

void DecimalSpinField::setReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

void DecimalSpinField::stepUp() { step(increment_); }

void DecimalSpinField::stepDown() { step(-increment_); }

void DecimalSpinField::step(double delta) {
  // A read-only line edit refuses typing but not setText, so the step has to be stopped here, for
  // the arrow keys too.
  if (isReadOnly()) {
    QApplication::beep();
    return;
  }
  setValue(value() + delta);
}

// Text within the limits stays as typed. With limits 1 to 5, 9 becomes 5.0, while 2.345 is left
// alone.
void DecimalSpinField::leaveField() {
  const double current = value();
  if (checkValue(current) != current) setValue(current);
}

void DecimalSpinField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int buttonWidth = qMin(kButtonWidth, width() / 2);
  edit_->setGeometry(0, 0, width() - buttonWidth, height());
  buttons_->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
}

bool DecimalSpinField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        key == Qt::Key_Up ? stepUp() : stepDown();
        // The key is used up here; FocusOut is passed on below, because the line edit needs it
        // too.
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      leaveField();
    }
  }
  return QWidget::eventFilter(watched, event);
}
