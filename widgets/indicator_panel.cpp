#include "widgets/indicator_panel.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "common/text.h"
#include "widgets/indicator_display.h"

IndicatorPanel::IndicatorPanel(QWidget* parent) : QFrame(parent) {}

void IndicatorPanel::setRow(PanelIndicator indicator, const Row& row) {
  Row& slot = rows_[static_cast<size_t>(indicator)];
  if (slot.graph != nullptr) disconnect(slot.graph, nullptr, this, nullptr);
  slot = row;
  if (row.graph != nullptr)
    connect(row.graph, &QPushButton::clicked, this,
            [this, indicator] { emit chartRequested(indicator); });
}

void IndicatorPanel::show(const CalcRecordData& record) {
  struct Result {
    PanelIndicator indicator;
    double z;
    double percentile;
  };
  const Result results[] = {{PanelIndicator::kWeightForAge, record.z_wa, record.pct_wa},
                            {PanelIndicator::kLengthForAge, record.z_ha, record.pct_ha},
                            {PanelIndicator::kWeightForLength, record.z_wh, record.pct_wh},
                            {PanelIndicator::kBmiForAge, record.z_bmi, record.pct_bmi}};
  for (const Result& r : results) {
    const Row& line = row(r.indicator);
    if (line.bar == nullptr || line.z == nullptr || line.percentile == nullptr) continue;
    DrawSign(line.bar, r.percentile);
    LabelColor(line.z, line.bar, r.z);
    line.percentile->setText(std::fabs(r.z) > 3 ? QStringLiteral("NA")
                                                : FormatPadded(3, 1, r.percentile));
  }
}
