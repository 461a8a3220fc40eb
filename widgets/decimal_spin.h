// A text field with up and down buttons that holds a decimal number, and
// the pair of arrow buttons it is built from (also used on its own beside
// the whole-number date fields).
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Two stacked arrow buttons. Holding one repeats after 400 ms, then every
// 100 ms.
class SpinButtons : public QWidget {
  Q_OBJECT

 public:
  explicit SpinButtons(QWidget* parent = nullptr);

  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 signals:
  void upClicked();
  void downClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
};

// Arrow buttons stepping the whole number in a text field beside them,
// within [minimum, maximum]; the field's own change signal tells the rest.
class UpDownButtons : public SpinButtons {
  Q_OBJECT

 public:
  UpDownButtons(QLineEdit* buddy, int minimum, int maximum, QWidget* parent = nullptr);

  int minimum() const { return min_; }
  int maximum() const { return max_; }
  void setMaximum(int maximum) { max_ = maximum; }
  QLineEdit* buddy() const { return buddy_; }

 private:
  void step(int delta);

  QLineEdit* buddy_;
  int min_;
  int max_;
};

// The value is read with ParseReal: anything greater than 0 is rounded to
// three decimals, anything else (0, negative, unreadable) gives the
// minimum. Setting the value limits it to [minimum, maximum] unless the two
// are equal, and shows it with one decimal.
class DecimalSpinField : public QWidget {
  Q_OBJECT

 public:
  explicit DecimalSpinField(QWidget* parent = nullptr);

  double value() const;
  void setValue(double value);

  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  void setMinValue(double minimum) { min_ = minimum; }
  void setMaxValue(double maximum) { max_ = maximum; }
  // The step of the buttons and the arrow keys.
  double increment() const { return increment_; }
  void setIncrement(double step) { increment_ = step; }

  QString text() const;
  void setText(const QString& text);

  // A read-only field beeps at the buttons instead of stepping.
  bool isReadOnly() const;
  void setReadOnly(bool readOnly);

  void stepUp();
  void stepDown();

  QLineEdit* editor() const { return edit_; }
  SpinButtons* buttons() const { return buttons_; }

  // The limit applied to a value (none when minimum and maximum are equal).
  double checkValue(double value) const;

 signals:
  // Every change of the text, typed or set.
  void changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void step(double delta);
  // Writes the value back on leaving only when the limit changed it.
  void leaveField();

  QLineEdit* edit_;
  SpinButtons* buttons_;
  double min_ = 0;
  double max_ = 0;
  double increment_ = 0.1;
};
