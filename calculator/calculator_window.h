// The anthropometric calculator: one child, one measurement, the four
// indicators against the growth standard, recomputed on every change. The
// controls are the form's (calculator_window.ui).
#pragma once

#include <QWidget>
#include <memory>

#include "engine/indicator_catalog.h"

namespace Ui {
class CalculatorWindow;
}

class CalculatorWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CalculatorWindow(QWidget* parent = nullptr);
  ~CalculatorWindow() override;

  // The recompute: engine inputs from the controls, the engine, the rows.
  void Recompute();
  // Reads the typed date of birth into the calendar, then recomputes.
  void TypedDateChange();
  // Hands the current measurement over to the growth chart; `which` is 1
  // weight-for-age, 2 length/height-for-age, 3 weight-for-length/height,
  // 4 BMI-for-age.
  void openChart(Indicator indicator);

  void FormActivate();
  void CheckBox1Click();
  void DOBunknownClick();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // While the window writes its own controls: the global chart code reads
  // "first", and the handlers of the controls do nothing. Nests.
  class Filling {
   public:
    explicit Filling(CalculatorWindow& window);
    ~Filling();
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

   private:
    CalculatorWindow& window_;
  };
  bool filling() const;

  void setUpControls();
  void connectControls();
  // Position, age, weight, height and sex, as the recompute and the chart
  // hand-over both set them.
  void fillMeasurement();
  void splitBirthdate();
  void setBirthControlsEnabled(bool enabled);
  // The "Additional indicators" page: its copy of the inputs writes into
  // the first page's controls (one child on both pages), and the recompute
  // copies them back and shows the four further indicators.
  void setUpAdditionalPage();
  void connectAdditionalPage();
  void copyInputsToAdditionalPage();
  void showAdditionalRows();

  std::unique_ptr<Ui::CalculatorWindow> ui_;
  int filling_ = 0;
  bool shownOnce_ = false;
};
