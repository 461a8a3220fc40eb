/*
 * Paints percentile bars and fills labels from the figures the engine computed. A bar keeps its
 * picture in an image: the drawing functions change that image, and the bar's paint event only
 * copies it to the screen. The overloads taking a PercentileBar therefore draw through the QImage
 * versions and then ask for a repaint. AgeLabel reads its figures from the global record, so the
 * engine must have run before it.
 */
#include "widgets/indicator_display.h"

#include <QLabel>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "common/language_entries.h"
#include "common/text.h"
#include "engine/indicators.h"

namespace {

void Colour(QLabel* label, const QColor& background, const QColor& text) {
  // All three colour groups are set so that the label looks the same in an inactive window or when
  // disabled.
  QPalette palette = label->palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, background);
    palette.setColor(group, QPalette::WindowText, text);
  }
  label->setPalette(palette);
  label->setAutoFillBackground(true);
}

// The painter ends when this returns, which lets DrawSign open its own on the same image; a QImage
// takes only one at a time.
void EmptyBar(QImage& canvas) {
  QPainter painter(&canvas);
  painter.fillRect(QRect(0, 0, kPercentileBarWidth, kPercentileBarHeight), kBarColour);
}

}  // namespace

PercentileBar::PercentileBar(QWidget* parent)
    : QWidget(parent), image_(kPercentileBarWidth, kPercentileBarHeight, QImage::Format_RGB32) {
  // A new QImage has undefined pixels, so it is filled before the first paint.
  image_.fill(kBarColour);
  setFixedSize(image_.size());
}

void PercentileBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void DrawSign(QImage& canvas, double percentile) {
  EmptyBar(canvas);
  // Percentile 50 gives x = 75; percentile 100 gives x = 150, one past the last column, so just
  // the left half of the marker shows.
  const int x = static_cast<int>(RoundHalfEven(1.5 * percentile));
  // The diamond (x, 1), (x + 5, 8), (x, 15), (x - 5, 8), filled row by row
  // so that it is symmetric and its corners are exact, even where it runs
  // off the bar.
  QPainter painter(&canvas);
  constexpr int kTop = 1, kMiddle = 8, kHalfHeight = 7, kHalfWidth = 5;
  for (int y = kTop; y <= kMiddle + kHalfHeight; ++y) {
    // The product is an integer and the division is not: y = 4 gives 5 * 3 / 7 = 2.14, so span 2
    // and a row 5 pixels wide; y = 8 gives span 5 and 11 pixels.
    const int span = static_cast<int>(
        std::lround(kHalfWidth * (kHalfHeight - std::abs(y - kMiddle)) / double(kHalfHeight)));
    painter.fillRect(QRect(x - span, y, 2 * span + 1, 1), kMarkerColour);
  }
}

void DrawSign(PercentileBar* bar, double percentile) {
  DrawSign(bar->canvas(), percentile);
  bar->update();
}

void LabelColor(QLabel* label, QImage& bar, double z) {
  const double magnitude = std::fabs(z);
  if (!(magnitude < 98)) {  // also catches a NaN
    Colour(label, kBarColour, Qt::black);
    label->setText(QStringLiteral("NA"));
    EmptyBar(bar);
    return;
  }
  // The sign plays no part and each limit belongs to the band above it: 1 is orange, -2.5 is red,
  // 3 is black.
  if (magnitude < 1) {
    Colour(label, kBandGreen, Qt::white);
  } else if (magnitude < 2) {
    Colour(label, kBandOrange, Qt::black);
  } else if (magnitude < 3) {
    Colour(label, kBandRed, Qt::white);
  } else {
    Colour(label, kBandBlack, Qt::white);
  }
  label->setText(FormatPadded(4, 2, z));
}

void LabelColor(QLabel* label, PercentileBar* bar, double z) {
  LabelColor(label, bar->canvas(), z);
  bar->update();
}

QString AgeText(double ageDays) {
  if (ageDays < 0) return LangOr(LangText::AgeUnknown);
  // The tiny addition keeps a full month from being cut to the one before: 730.5 days gives just
  // over 24, shown as 2 yr, 0 mo (24 mo).
  const double months = (ageDays + 0.00000001) / 30.4375000001;
  const long long whole = static_cast<long long>(std::trunc(months));
  const long long years = whole / 12;
  const long long rest = static_cast<long long>(std::trunc(months - 12.0 * years));
  return QStringLiteral("Age: %1 yr, %2 mo (%3 mo)").arg(years).arg(rest).arg(whole);
}

void AgeLabel(QLabel* age, QLabel* bmi, QLabel* haName, QLabel* whName) {
  Colour(age, kMarkerColour, Qt::black);
  age->setText(AgeText(CalcRecord.age_days));

  // The growth standard names the rows by the position the engine used;
  // the NCHS reference switches at two years of age.
  const bool lying =
      ReferenceSelector == kReferenceNchs ? CalcRecord.age_days < 731 : CalcRecord.position == 'l';
  whName->setText(lying ? LangOr(LangText::WeightForLengthRow)
                        : LangOr(LangText::WeightForHeightRow));
  haName->setText(lying ? LangOr(LangText::LengthForAgeRow) : LangOr(LangText::HeightForAgeRow));

  Colour(bmi, kMarkerColour, Qt::black);
  if (CalcRecord.bmi > 0 && CalcRecord.oedema != 'y') {
    bmi->setText(QLatin1Char('(') + FormatPadded(3, 1, CalcRecord.bmi) + QLatin1Char(')'));
  } else {
    // Clearing removes the BMI of the previous record.
    bmi->clear();
  }
}
