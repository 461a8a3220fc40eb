/*
 * Shows one engine record in the indicator rows and turns a click on a row's button into a chart
 * request.
 */
#include "widgets/indicator_panel.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "common/text.h"
#include "widgets/indicator_display.h"

IndicatorPanel::IndicatorPanel(QWidget* parent) : QFrame(parent) {}

void IndicatorPanel::setRow(Indicator indicator, const Row& row) {
  Row& slot = rows_[indicator];
  // Setting a row again with the same button would otherwise emit chartRequested twice for one
  // click.
  if (slot.graph != nullptr) disconnect(slot.graph, nullptr, this, nullptr);
  slot = row;
  if (row.graph != nullptr)
    connect(row.graph, &QPushButton::clicked, this,
            [this, indicator] { emit chartRequested(indicator); });
}

void IndicatorPanel::show(const CalcRecordData& record) {
  for (const Indicator indicator : kIndicators) {
    const Row& line = row(indicator);
    if (line.bar == nullptr || line.z == nullptr || line.percentile == nullptr) continue;
    const double z = record.z[indicator];
    const double percentile = record.pct[indicator];
    // The marker comes first because LabelColor empties the bar again for a z-score that was not
    // computed; the other order would leave a marker beside "NA".
    DrawSign(line.bar, percentile);
    LabelColor(line.z, line.bar, z);
    // A z-score of exactly 3 still shows its percentile; 3.5 shows "NA" here while its own label
    // keeps the number.
    line.percentile->setText(std::fabs(z) > 3 ? QStringLiteral("NA")
                                              : FormatPadded(3, 1, percentile));
  }
}
