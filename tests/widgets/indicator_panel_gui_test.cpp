#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "common/qstring_print.h"
#include "indicators.h"
#include "widgets/display_checks.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

namespace {

IndicatorPanel::Layout TestLayout() {
  return {{{{Indicator::kWeightForLength, "WhC", "WhB", "WhP", "WhZ", "WhG", "Weight/Length"},
            {Indicator::kLengthForAge, "HaC", "HaB", "HaP", "HaZ", "HaG", "Length/Age"},
            {Indicator::kWeightForAge, "WaC", "WaB", "WaP", "WaZ", "WaG", "Weight/Age"},
            {Indicator::kBmiForAge, "BmiC", "BmiB", "BmiP", "BmiZ", "BmiG", "BMI/Age"}}},
          24,
          30,
          4,
          140,
          104,
          "Bmi",
          QStringLiteral("  0")};
}

TEST(IndicatorPanelTest, RowsStandTopToBottomWithTheirNames) {
  IndicatorPanel panel;
  panel.build(TestLayout());
  EXPECT_EQ(panel.caption(Indicator::kWeightForLength)->geometry(), QRect(4, 24, 140, 17));
  EXPECT_EQ(panel.caption(Indicator::kBmiForAge)->geometry(), QRect(4, 114, 104, 17));
  EXPECT_EQ(panel.bar(Indicator::kWeightForAge)->pos(), QPoint(150, 84));
  EXPECT_EQ(panel.percentile(Indicator::kLengthForAge)->objectName(), "HaP");
  EXPECT_EQ(panel.percentile(Indicator::kLengthForAge)->text(), "  0");
  EXPECT_EQ(panel.zScore(Indicator::kLengthForAge)->geometry(), QRect(350, 54, 32, 17));
  EXPECT_EQ(panel.graphButton(Indicator::kBmiForAge)->geometry(), QRect(396, 110, 64, 25));
  EXPECT_EQ(panel.bmiValue()->geometry(), QRect(114, 114, 30, 17));
}

TEST(IndicatorPanelTest, ShowsEachIndicatorInItsRow) {
  IndicatorPanel panel;
  panel.build(TestLayout());
  CalcRecordData record;
  record.z_wa = -1.234;
  record.pct_wa = 10.9;
  record.z_ha = 3.5;  // beyond 3: no percentile
  record.pct_ha = 99.98;
  record.z_wh = 0.1;
  record.pct_wh = 54.0;
  // z_bmi not computed
  panel.show(record);
  EXPECT_EQ(panel.zScore(Indicator::kWeightForAge)->text(), "-1.23");
  EXPECT_EQ(panel.percentile(Indicator::kWeightForAge)->text(), "10.9");
  EXPECT_TRUE(HasMarkerAt(panel.bar(Indicator::kWeightForAge)->canvas(), 16));
  EXPECT_EQ(panel.zScore(Indicator::kLengthForAge)->text(), " 3.50");
  EXPECT_EQ(panel.percentile(Indicator::kLengthForAge)->text(), "NA");
  EXPECT_EQ(panel.zScore(Indicator::kWeightForLength)->text(), " 0.10");
  EXPECT_EQ(panel.percentile(Indicator::kWeightForLength)->text(), "54.0");
  EXPECT_TRUE(HasMarkerAt(panel.bar(Indicator::kWeightForLength)->canvas(), 81));
  EXPECT_EQ(panel.zScore(Indicator::kBmiForAge)->text(), "NA");
  EXPECT_TRUE(LooksLike(panel.zScore(Indicator::kBmiForAge), kYellow, Qt::black));
  EXPECT_TRUE(IsEmptyBar(panel.bar(Indicator::kBmiForAge)->canvas()));
}

TEST(IndicatorPanelTest, EachGraphButtonAsksForTheChartOfItsIndicator) {
  IndicatorPanel panel;
  panel.build(TestLayout());
  QSignalSpy requested(&panel, &IndicatorPanel::chartRequested);
  const Indicator order[] = {Indicator::kBmiForAge, Indicator::kWeightForAge,
                             Indicator::kWeightForLength, Indicator::kLengthForAge};
  for (const Indicator indicator : order) panel.graphButton(indicator)->click();
  ASSERT_EQ(requested.count(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(requested[k][0].value<Indicator>(), order[k]) << k;
}

}  // namespace
