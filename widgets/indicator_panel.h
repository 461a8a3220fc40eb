// The rows of the four growth indicators as a window shows them after a
// call of the engine: caption, percentile bar, percentile, the z-score in
// its colour band and a Graph button; the BMI row also shows the BMI.
#pragma once

#include <QFrame>
#include <QString>
#include <array>

#include "indicators.h"

class PercentileBar;
class QLabel;
class QPushButton;

enum class Indicator { kWeightForAge, kLengthForAge, kWeightForLength, kBmiForAge };

class IndicatorPanel : public QFrame {
  Q_OBJECT

 public:
  // Where the rows go, top to bottom, and what their widgets are called.
  struct Row {
    Indicator indicator;
    const char* caption;
    const char* bar;
    const char* percentile;
    const char* z;
    const char* graph;
    QString captionText;
  };
  struct Layout {
    std::array<Row, 4> rows;
    int firstRowY;
    int rowStep;
    int captionX;
    int captionWidth;
    int bmiCaptionWidth;  // stops before the BMI
    const char* bmiValue;
    // What a percentile shows before the first computation.
    QString emptyPercentile;
  };

  explicit IndicatorPanel(QWidget* parent = nullptr);

  void build(const Layout& layout);

  QLabel* caption(Indicator indicator) const { return line(indicator).caption; }
  PercentileBar* bar(Indicator indicator) const { return line(indicator).bar; }
  QLabel* percentile(Indicator indicator) const { return line(indicator).percentile; }
  QLabel* zScore(Indicator indicator) const { return line(indicator).z; }
  QPushButton* graphButton(Indicator indicator) const { return line(indicator).graph; }
  QLabel* bmiValue() const { return bmi_; }

  using QFrame::show;
  // The marker on each bar, the z-score in its band ("NA" and an empty bar
  // when not computed) and the percentile ("NA" beyond 3 z-scores).
  void show(const CalcRecordData& record);

 signals:
  void chartRequested(Indicator indicator);

 private:
  struct Line {
    QLabel* caption = nullptr;
    PercentileBar* bar = nullptr;
    QLabel* percentile = nullptr;
    QLabel* z = nullptr;
    QPushButton* graph = nullptr;
  };
  const Line& line(Indicator indicator) const { return lines_[static_cast<size_t>(indicator)]; }

  std::array<Line, 4> lines_{};
  QLabel* bmi_ = nullptr;
};
