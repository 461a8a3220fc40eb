// The anthropometric calculator: one child, one measurement, the four
// indicators against the growth standard, recomputed on every change.
#pragma once

#include <QWidget>

class BirthDateBox;
class DecimalSpinField;
class IndicatorPanel;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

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
  BirthDateBox* GroupBox1 = nullptr;
  QLineEdit* b_day = nullptr;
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

  IndicatorPanel* Results = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label13 = nullptr;

  bool shownOnce_ = false;
};
