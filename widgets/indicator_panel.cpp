#include "widgets/indicator_panel.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "text.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"

namespace {

// Columns of a row, in pixels from the panel's left.
constexpr int kBmiValueX = 114;
constexpr int kBarX = 150;
constexpr int kPercentileX = 304;
constexpr int kZScoreX = 350;
constexpr int kGraphX = 396;

}  // namespace

IndicatorPanel::IndicatorPanel(QWidget* parent) : QFrame(parent) {}

void IndicatorPanel::build(const Layout& layout) {
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  for (size_t k = 0; k < layout.rows.size(); ++k) {
    const Row& row = layout.rows[k];
    const int y = layout.firstRowY + layout.rowStep * static_cast<int>(k);
    Line& l = lines_[static_cast<size_t>(row.indicator)];
    const int captionWidth =
        row.indicator == Indicator::kBmiForAge ? layout.bmiCaptionWidth : layout.captionWidth;
    l.caption = MakeLabel(this, row.caption, row.captionText,
                          QRect(layout.captionX, y, captionWidth, kPercentileBarHeight));
    l.bar = new PercentileBar(this);
    l.bar->setObjectName(row.bar);
    l.bar->move(kBarX, y);
    l.percentile = MakeLabel(this, row.percentile, layout.emptyPercentile,
                             QRect(kPercentileX, y, 40, kPercentileBarHeight), right);
    l.z = MakeLabel(this, row.z, QString(), QRect(kZScoreX, y, 32, kPercentileBarHeight),
                    Qt::AlignCenter);
    l.z->setAutoFillBackground(true);
    l.graph = new QPushButton(QStringLiteral("Graph"), this);
    l.graph->setObjectName(row.graph);
    l.graph->setGeometry(kGraphX, y - 4, 64, 25);
    const Indicator indicator = row.indicator;
    connect(l.graph, &QPushButton::clicked, this,
            [this, indicator] { emit chartRequested(indicator); });
    if (row.indicator == Indicator::kBmiForAge)
      bmi_ = MakeLabel(this, layout.bmiValue, QString(),
                       QRect(kBmiValueX, y, 30, kPercentileBarHeight), Qt::AlignCenter);
  }
}

void IndicatorPanel::show(const CalcRecordData& record) {
  struct Result {
    Indicator indicator;
    double z;
    double percentile;
  };
  const Result results[] = {{Indicator::kWeightForAge, record.z_wa, record.pct_wa},
                            {Indicator::kLengthForAge, record.z_ha, record.pct_ha},
                            {Indicator::kWeightForLength, record.z_wh, record.pct_wh},
                            {Indicator::kBmiForAge, record.z_bmi, record.pct_bmi}};
  for (const Result& r : results) {
    const Line& l = line(r.indicator);
    if (l.bar == nullptr) continue;
    DrawSign(l.bar, r.percentile);
    LabelColor(l.z, l.bar, r.z);
    l.percentile->setText(std::fabs(r.z) > 3 ? QStringLiteral("NA")
                                             : FormatPadded(3, 1, r.percentile));
  }
}
