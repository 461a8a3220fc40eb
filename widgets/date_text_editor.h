// The drop-down date editor of a grid cell: a text field (a typed text
// stays as typed, as in a plain cell) with a button that opens a calendar;
// a date picked there is written as a regional short date.
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <utility>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

class DateTextEditor : public QWidget {
  Q_OBJECT

 public:
  explicit DateTextEditor(QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  QLineEdit* lineEdit() const { return edit_; }
  QToolButton* dropDownButton() const { return button_; }
  // The calendar's date when the text is no date (today when not set).
  void setStartDate(std::function<QDate()> start) { start_ = std::move(start); }
  // Opens the calendar at the date of the text.
  void showCalendar();
  // What picking a date in the calendar does.
  void pickDate(const QDate& date);
  // The width that shows a whole regional date beside the button.
  int wholeDateWidth() const;

 signals:
  void datePicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* edit_;
  QToolButton* button_;
  QCalendarWidget* calendar_ = nullptr;
  std::function<QDate()> start_;
};
