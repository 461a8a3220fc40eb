// The anthropometric calculator: one child, one measurement, the four
// indicators against the growth standard, recomputed on every change.
#pragma once

#include <QWidget>

class DecimalSpinField;
class PercentileBar;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class UpDownButtons;

// The Qt display format of a strftime date pattern ("%d.%m.%Y" ->
// "dd.MM.yyyy"); ISO order when the pattern names no day, month and year.
QString QtDateFormat(const QString& strftimePattern);

class Tcalcf : public QWidget {
  Q_OBJECT

 public:
  explicit Tcalcf(QWidget* parent = nullptr);

  // The recompute: engine inputs from the controls, the engine, the rows.
  void Recompute();
  // Reads the typed date of birth into the calendar, then recomputes.
  void TypedDateChange();
  // Hands the current measurement over to the growth chart; `which` is 1
  // weight-for-age, 2 length/height-for-age, 3 weight-for-length/height,
  // 4 BMI-for-age.
  void openChart(int which);

  void FormActivate();
  void CheckBox1Click();
  void DOBunknownClick();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildBasicPage(QWidget* page);
  void buildAdditionalPage(QWidget* page);
  void arrangeBirthDateFields();
  // Position, age, weight, height and sex, as the recompute and the chart
  // hand-over both set them.
  void fillMeasurement();
  void splitBirthdate();
  void setBirthControlsEnabled(bool enabled);

  QLabel* Label5 = nullptr;  // heading
  QTabWidget* PageControl1 = nullptr;

  QLabel* Label2 = nullptr;
  QDateEdit* examdate = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* b_day = nullptr;
  QLineEdit* b_month = nullptr;
  QLineEdit* b_year = nullptr;
  UpDownButtons* b_day_ud = nullptr;
  UpDownButtons* b_month_ud = nullptr;
  UpDownButtons* b_year_ud = nullptr;
  QDateEdit* birthdate = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* DOBunknown = nullptr;
  QLabel* Label7 = nullptr;
  QRadioButton* girl = nullptr;
  QRadioButton* boy = nullptr;
  DecimalSpinField* Weight = nullptr;
  DecimalSpinField* Height = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QRadioButton* RadioButton4 = nullptr;

  // Rows: weight-for-age, length/height-for-age, weight-for-length/height,
  // BMI-for-age.
  QLabel* Label39 = nullptr;
  QLabel* Label40 = nullptr;
  QLabel* Label41 = nullptr;
  QLabel* Label23 = nullptr;
  PercentileBar* Image1 = nullptr;
  PercentileBar* Image2 = nullptr;
  PercentileBar* Image9 = nullptr;
  PercentileBar* Image10 = nullptr;
  QLabel* Label49 = nullptr;
  QLabel* Label50 = nullptr;
  QLabel* Label51 = nullptr;
  QLabel* Label27 = nullptr;
  QLabel* Label55 = nullptr;
  QLabel* Label56 = nullptr;
  QLabel* Label57 = nullptr;
  QLabel* Label29 = nullptr;
  QLabel* Label14 = nullptr;  // BMI value
  QLabel* Label1 = nullptr;
  QLabel* Label13 = nullptr;

  bool shownOnce_ = false;
};
