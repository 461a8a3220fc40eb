/*
 * Fills a panel with one row of widgets per indicator and checks that a record's z-scores and
 * percentiles land in the matching rows, and that each graph button reports its own indicator.
 * Both tests build their rows through TestPanel, since the panel is handed its widgets from
 * outside.
 */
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
  // Every widget is created as a child of the panel, which deletes them when it is destroyed.
  TestPanel() {
    for (const Indicator indicator :
         {Indicator::Waz, Indicator::Haz, Indicator::Whz, Indicator::Baz})
      panel.setRow(indicator, {new QLabel(&panel), new PercentileBar(&panel), new QLabel(&panel),
                               new QLabel(&panel), new QPushButton(&panel)});
  }
  IndicatorPanel panel;
};

TEST(IndicatorPanelTest, ShowsEachIndicatorInItsRow) {
  TestPanel rows;
  IndicatorPanel& panel = rows.panel;
  CalcRecordData record;
  record.z[Indicator::Waz] = -1.234;
  record.pct[Indicator::Waz] = 10.9;
  // The z-score itself is still shown; only the percentile text turns to "NA", although the record
  // holds 99.98.
  record.z[Indicator::Haz] = 3.5;  // beyond 3: no percentile
  record.pct[Indicator::Haz] = 99.98;
  record.z[Indicator::Whz] = 0.1;
  record.pct[Indicator::Whz] = 54.0;
  // z_bmi not computed
  panel.show(record);
  EXPECT_EQ(panel.zScore(Indicator::Waz)->text(), "-1.23");
  EXPECT_EQ(panel.percentile(Indicator::Waz)->text(), "10.9");
  // 10.9 times 1.5 is 16.35, hence column 16; below, 54 gives 81.
  EXPECT_TRUE(HasMarkerAt(panel.bar(Indicator::Waz)->canvas(), 16));
  EXPECT_EQ(panel.zScore(Indicator::Haz)->text(), " 3.50");
  EXPECT_EQ(panel.percentile(Indicator::Haz)->text(), "NA");
  EXPECT_EQ(panel.zScore(Indicator::Whz)->text(), " 0.10");
  EXPECT_EQ(panel.percentile(Indicator::Whz)->text(), "54.0");
  EXPECT_TRUE(HasMarkerAt(panel.bar(Indicator::Whz)->canvas(), 81));
  // This row was left at the record's defaults, which must count as not computed rather than as a
  // score of zero.
  EXPECT_EQ(panel.zScore(Indicator::Baz)->text(), "NA");
  EXPECT_TRUE(LooksLike(panel.zScore(Indicator::Baz), kYellow, Qt::black));
  EXPECT_TRUE(IsEmptyBar(panel.bar(Indicator::Baz)->canvas()));
}

TEST(IndicatorPanelTest, EachGraphButtonAsksForTheChartOfItsIndicator) {
  TestPanel rows;
  IndicatorPanel& panel = rows.panel;
  QSignalSpy requested(&panel, &IndicatorPanel::chartRequested);
  // Clicked in a different order from the one the rows were set in, so the signal has to carry the
  // indicator and not a running row number.
  const Indicator order[] = {Indicator::Baz, Indicator::Waz, Indicator::Whz, Indicator::Haz};
  for (const Indicator indicator : order) panel.graphButton(indicator)->click();
  ASSERT_EQ(requested.count(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(requested[k][0].value<Indicator>(), order[k]) << k;
}

}  // namespace
