// How an indicator is shown on any window: the percentile bar with its
// marker, the z-score label in its colour band, and the age / BMI texts
// with the two indicator names that depend on the measuring position.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QLabel;

inline constexpr int kPercentileBarWidth = 150;
inline constexpr int kPercentileBarHeight = 17;

inline const QColor kBarColour(240, 240, 50);      // bar and not-computed label
inline const QColor kMarkerColour(135, 206, 250);  // marker, age and BMI labels
inline const QColor kBandGreen(0, 128, 0);
inline const QColor kBandOrange(254, 179, 37);
inline const QColor kBandRed(255, 0, 0);
inline const QColor kBandBlack(0, 0, 0);

// A picture of 150 x 17 pixels showing its own image.
class PercentileBar : public QWidget {
  Q_OBJECT

 public:
  explicit PercentileBar(QWidget* parent = nullptr);

  QImage& canvas() { return image_; }
  const QImage& canvas() const { return image_; }
  QSize sizeHint() const override { return image_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

// Fills the bar and draws the diamond marker at x = round(1.5 * percentile).
void DrawSign(QImage& canvas, double percentile);
void DrawSign(PercentileBar* bar, double percentile);

// Colours the z-score label by |z| and writes the z-score; a not-computed
// z-score (|z| >= 98) shows "NA" and empties the bar.
void LabelColor(QLabel* label, QImage& bar, double z);
void LabelColor(QLabel* label, PercentileBar* bar, double z);

// After a call of the engine: the age text, the BMI text and the names of
// length/height-for-age and weight-for-length/height, from CalcRecord and
// ReferenceSelector.
void AgeLabel(QLabel* age, QLabel* bmi, QLabel* haName, QLabel* whName);

// The age text alone for an age in days (negative: date of birth unknown).
QString AgeText(double ageDays);
