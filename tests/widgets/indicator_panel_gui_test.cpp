#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "common/qstring_print.h"
#include "engine/indicators.h"
#include "widgets/display_checks.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

namespace {

// A panel with the four rows, as a form gives them.
struct TestPanel {
  TestPanel() {
    for (const PanelIndicator indicator :
         {PanelIndicator::kWeightForAge, PanelIndicator::kLengthForAge,
          PanelIndicator::kWeightForLength, PanelIndicator::kBmiForAge})
      panel.setRow(indicator, {new QLabel(&panel), new PercentileBar(&panel), new QLabel(&panel),
                               new QLabel(&panel), new QPushButton(&panel)});
  }
  IndicatorPanel panel;
};

TEST(IndicatorPanelTest, ShowsEachIndicatorInItsRow) {
  TestPanel rows;
  IndicatorPanel& panel = rows.panel;
  CalcRecordData record;
  record.z_wa = -1.234;
  record.pct_wa = 10.9;
  record.z_ha = 3.5;  // beyond 3: no percentile
  record.pct_ha = 99.98;
  record.z_wh = 0.1;
  record.pct_wh = 54.0;
  // z_bmi not computed
  panel.show(record);
  EXPECT_EQ(panel.zScore(PanelIndicator::kWeightForAge)->text(), "-1.23");
  EXPECT_EQ(panel.percentile(PanelIndicator::kWeightForAge)->text(), "10.9");
  EXPECT_TRUE(HasMarkerAt(panel.bar(PanelIndicator::kWeightForAge)->canvas(), 16));
  EXPECT_EQ(panel.zScore(PanelIndicator::kLengthForAge)->text(), " 3.50");
  EXPECT_EQ(panel.percentile(PanelIndicator::kLengthForAge)->text(), "NA");
  EXPECT_EQ(panel.zScore(PanelIndicator::kWeightForLength)->text(), " 0.10");
  EXPECT_EQ(panel.percentile(PanelIndicator::kWeightForLength)->text(), "54.0");
  EXPECT_TRUE(HasMarkerAt(panel.bar(PanelIndicator::kWeightForLength)->canvas(), 81));
  EXPECT_EQ(panel.zScore(PanelIndicator::kBmiForAge)->text(), "NA");
  EXPECT_TRUE(LooksLike(panel.zScore(PanelIndicator::kBmiForAge), kYellow, Qt::black));
  EXPECT_TRUE(IsEmptyBar(panel.bar(PanelIndicator::kBmiForAge)->canvas()));
}

TEST(IndicatorPanelTest, EachGraphButtonAsksForTheChartOfItsIndicator) {
  TestPanel rows;
  IndicatorPanel& panel = rows.panel;
  QSignalSpy requested(&panel, &IndicatorPanel::chartRequested);
  const PanelIndicator order[] = {PanelIndicator::kBmiForAge, PanelIndicator::kWeightForAge,
                                  PanelIndicator::kWeightForLength, PanelIndicator::kLengthForAge};
  for (const PanelIndicator indicator : order) panel.graphButton(indicator)->click();
  ASSERT_EQ(requested.count(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(requested[k][0].value<PanelIndicator>(), order[k]) << k;
}

}  // namespace
