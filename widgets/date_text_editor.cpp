/*
 * Lets the user type a date freely or pick one from a drop-down calendar. The text field holds the
 * only copy of the value: opening the calendar parses that text, and a picked day is written back
 * in the regional form before datePicked is emitted. Typed text is not checked here. The calendar
 * is built on first use and then kept.
 */
#include "widgets/date_text_editor.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "common/clock.h"
#include "common/regional.h"

DateTextEditor::DateTextEditor(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
  setAutoFillBackground(true);
  edit_->setObjectName("dateText");
  edit_->setFrame(false);
  edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setFocusProxy(edit_);
  button_->setObjectName("dateDropDown");
  button_->setArrowType(Qt::DownArrow);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setStyleSheet("QToolButton { padding: 0px; margin: 0px; }");
  connect(button_, &QToolButton::clicked, this, &DateTextEditor::showCalendar);
}

QString DateTextEditor::text() const { return edit_->text(); }

void DateTextEditor::setText(const QString& text) { edit_->setText(text); }

// In 28 December 2000 both day and month take two digits. The 16 is the button's full width from
// resizeEvent, the 8 some room around the text.
int DateTextEditor::wholeDateWidth() const {
  const QString widest = FormatRegionalDate(2000, 12, 28);
  return edit_->fontMetrics().horizontalAdvance(widest.isEmpty() ? QStringLiteral("0000-00-00")
                                                                 : widest) +
         16 + 8;
}

void DateTextEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Below 48 pixels the button shrinks with the cell: at 30 wide it takes 10 and leaves the text
  // 20.
  const int buttonWidth = std::min(16, width() / 3);
  edit_->setGeometry(0, 0, width() - buttonWidth, height());
  button_->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
}

void DateTextEditor::showCalendar() {
  if (calendar_ == nullptr) {
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName("dateCalendar");
    calendar_->setWindowFlags(Qt::Popup);
    calendar_->setGridVisible(true);
    // Enter in the calendar emits only activated and a single click emits clicked, so both are
    // needed.
    connect(calendar_, &QCalendarWidget::clicked, this, &DateTextEditor::pickDate);
    connect(calendar_, &QCalendarWidget::activated, this, &DateTextEditor::pickDate);
  }
  std::optional<QDate> date = ParseRegionalDate(text());
  if (!date && start_) date = start_();
  // An invalid date from start_ also ends up as today.
  calendar_->setSelectedDate(date && date->isValid() ? *date : Today());
  calendar_->adjustSize();
  calendar_->move(mapToGlobal(QPoint(0, height())));
  calendar_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

void DateTextEditor::pickDate(const QDate& date) {
  if (calendar_ != nullptr) calendar_->hide();
  if (!date.isValid()) return;
  const QString text = FormatRegionalDate(date.year(), date.month(), date.day());
  if (text.isEmpty()) return;  // a date the regional format cannot write: ignored
  edit_->setText(text);
  edit_->setFocus(Qt::PopupFocusReason);
  emit datePicked();
}
