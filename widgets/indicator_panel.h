// The rows of the indicators a window shows after a call of the engine
// (the four growth indicators): caption, percentile bar, percentile, the z-score in
// its colour band and a Graph button; the BMI row also shows the BMI. The
// rows' widgets are the panel's children, placed by the window's form.
#pragma once

#include <QFrame>

#include "engine/indicator_catalog.h"
#include "engine/indicators.h"

class PercentileBar;
class QLabel;
class QPushButton;

class IndicatorPanel : public QFrame {
  Q_OBJECT

 public:
  struct Row {
    QLabel* caption = nullptr;
    PercentileBar* bar = nullptr;
    QLabel* percentile = nullptr;
    QLabel* z = nullptr;
    QPushButton* graph = nullptr;
  };

  explicit IndicatorPanel(QWidget* parent = nullptr);

  // The widgets of one indicator's row; its Graph button then asks for the
  // indicator's chart.
  void setRow(Indicator indicator, const Row& row);
  void setBmiValue(QLabel* label) { bmi_ = label; }

  QLabel* caption(Indicator indicator) const { return row(indicator).caption; }
  PercentileBar* bar(Indicator indicator) const { return row(indicator).bar; }
  QLabel* percentile(Indicator indicator) const { return row(indicator).percentile; }
  QLabel* zScore(Indicator indicator) const { return row(indicator).z; }
  QPushButton* graphButton(Indicator indicator) const { return row(indicator).graph; }
  QLabel* bmiValue() const { return bmi_; }

  using QFrame::show;
  // The marker on each bar, the z-score in its band ("NA" and an empty bar
  // when not computed) and the percentile ("NA" beyond 3 z-scores).
  void show(const CalcRecordData& record);

 signals:
  void chartRequested(Indicator indicator);

 private:
  const Row& row(Indicator indicator) const { return rows_[indicator]; }

  IndicatorArray<Row> rows_{};
  QLabel* bmi_ = nullptr;
};
