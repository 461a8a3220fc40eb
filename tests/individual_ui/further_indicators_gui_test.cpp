// Head circumference, arm circumference and the two skinfolds in the
// assessment window: the right-hand panel of the current visit, the visit
// table's columns 16 to 19, the stored child and the Graph buttons.
//
// Expected values are worked out by hand from the LMS rows of the boys'
// tables (z = ((y / M)^L - 1) / (L S), beyond +-3 SD continued with the
// distance between the 2 and 3 SD values):
//   day 403, HC 46.0: L 1, M 46.4007, S 0.0279         -> z -0.310, P 37.8
//   day 403, MUAC 15.0: L 0.1018, M 14.683, S 0.07695  -> z  0.278, P 60.9
//   day 403, TSF 9.0: L -0.117, M 7.9727, S 0.19519    -> z  0.617, P 73.1
//   day 403, SSF 6.0: L -0.4971, M 6.3605, S 0.17624   -> z -0.336, P 36.8
//   day 161, HC 42.0: L 1, M 42.7957, S 0.0283         -> z -0.657
//   day 161, MUAC 22.0: L 0.299, M 14.117, S 0.07577   -> z  6.624 (beyond +3)
//   day 161, TSF 3.0: L -0.0368, M 9.3275, S 0.17972   -> z -5.334 (below -3)
//   day 90, HC 39.0: L 1, M 40.4601, S 0.0292          -> z -1.236, P 10.8
//   day 90: arm circumference and skinfolds begin at day 91.
#include <QPushButton>

#include "assessment_gui_support.h"
#include "charts/growth_chart_window.h"
#include "widgets/display_checks.h"
#include "widgets/indicator_display.h"

namespace assessment_test {
namespace {

const QColor kGreen(0, 128, 0);
const QColor kOrange(254, 179, 37);

class FurtherIndicatorsTest : public AssessmentTest {
 protected:
  void SetUp() override {
    AssessmentTest::SetUp();
    ASSERT_GT(LoadAdditionalTableFrom(MENSOR_ADDITIONAL_FILE, AdditionalReferenceTable), 0);
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<GrowthChartWindow*>(w)) delete w;
    AssessmentTest::TearDown();
    AdditionalReferenceTable = AdditionalReferenceTableData{};
  }

  // A boy born 10 January 2005 with visits at 161, 403 and 90 days.
  void enterBoy() {
    click(get<QRadioButton>("boy"));
    setBirth(QDate(2005, 1, 10));
    TextTable& visits = window->visitTable();
    const struct {
      const char* date;
      const char* oedema;
      const char* muac;
      const char* hc;
      const char* tsf;
      const char* ssf;
    } rows[] = {
        {"20.06.2005", "y", "22.0", "42.0", "3.0", ""},
        {"17.02.2006", "n", "15.0", "46.0", "9.0", "6.0"},
        {"10.04.2005", "n", "13.0", "39,0", "", ""},
    };
    int r = 1;
    for (const auto& row : rows) {
      visits.setText(VisitColumn::kDate, r, row.date);
      visits.setText(VisitColumn::kWeight, r, "8.0");
      visits.setText(VisitColumn::kOedema, r, row.oedema);
      visits.setText(VisitColumn::kMeasure, r, "l");
      visits.setText(VisitColumn::kLength, r, "70.0");
      visits.setText(VisitColumn::kMuac, r, row.muac);
      visits.setText(VisitInputColumn::kHc, r, row.hc);
      visits.setText(VisitInputColumn::kTsf, r, row.tsf);
      visits.setText(VisitColumn::kSsf, r, row.ssf);
      ++r;
    }
    window->visitTableChanged();
  }
  // Makes `row` current and recomputes the panel, as a click in it does.
  void showRow(int row) {
    window->setCurrentVisitCell(VisitColumn::kWeight, row);
    window->showCurrentVisit();
    Settle();
  }

  struct Line {
    const char* z;
    const char* percentile;
    const char* bar;
  };
  // The panel's lines, top to bottom: MUAC, HC, TSF, SSF.
  static constexpr Line kLines[] = {
      {"AdditionalZ1", "AdditionalPercentile1", "AdditionalBar1"},
      {"AdditionalZ2", "AdditionalPercentile2", "AdditionalBar2"},
      {"AdditionalZ3", "AdditionalPercentile3", "AdditionalBar3"},
      {"AdditionalZ4", "AdditionalPercentile4", "AdditionalBar4"},
  };
  const QImage& bar(const char* name) const { return get<PercentileBar>(name)->canvas(); }

  // Columns 16 HCZ, 17 MUACZ, 18 TSFZ, 19 SSFZ of one row.
  QStringList furtherCells(int row) const {
    return {cell(VisitColumn::kHcz, row), cell(VisitColumn::kMuacz, row),
            cell(VisitColumn::kTsfz, row), cell(VisitColumn::kSsfz, row)};
  }
};

TEST_F(FurtherIndicatorsTest, PanelShowsTheCurrentVisitLikeTheLeftOne) {
  open();
  enterBoy();
  EXPECT_EQ(label("AdditionalHeading")->text(),
            "The following QOR child growth standards are available");

  showRow(2);
  const struct {
    const char* z;
    const char* percentile;
    double pct;
  } inside[] = {{" 0.28", "60.9", 60.94},
                {"-0.31", "37.8", 37.85},
                {" 0.62", "73.1", 73.12},
                {"-0.34", "36.8", 36.85}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(kLines[k].z);
    EXPECT_EQ(label(kLines[k].z)->text(), inside[k].z);
    EXPECT_TRUE(LooksLike(label(kLines[k].z), kGreen, Qt::white));
    EXPECT_EQ(label(kLines[k].percentile)->text(), inside[k].percentile);
    EXPECT_TRUE(
        HasMarkerAt(bar(kLines[k].bar), static_cast<int>(std::lround(1.5 * inside[k].pct))));
  }
  SaveScreenshot(window, "assessment_further_indicators");

  // Beyond +3 and below -3 SD: black, no percentile; a missing skinfold is
  // not computed; oedema changes nothing here.
  showRow(1);
  EXPECT_EQ(label("AdditionalZ1")->text(), " 6.62");
  EXPECT_EQ(label("AdditionalZ3")->text(), "-5.33");
  for (const char* z : {"AdditionalZ1", "AdditionalZ3"}) {
    EXPECT_TRUE(LooksLike(label(z), Qt::black, Qt::white)) << z;
  }
  EXPECT_EQ(label("AdditionalPercentile1")->text(), "NA");
  EXPECT_EQ(label("AdditionalPercentile3")->text(), "NA");
  EXPECT_EQ(label("AdditionalZ2")->text(), "-0.66");
  EXPECT_EQ(label("AdditionalZ4")->text(), "NA");
  EXPECT_TRUE(LooksLike(label("AdditionalZ4"), kYellow, Qt::black));
  EXPECT_TRUE(IsEmptyBar(bar("AdditionalBar4")));

  // Day 90: head circumference only (the others begin at day 91).
  showRow(3);
  EXPECT_EQ(label("AdditionalZ2")->text(), "-1.24");
  EXPECT_TRUE(LooksLike(label("AdditionalZ2"), kOrange, Qt::black));
  EXPECT_EQ(label("AdditionalPercentile2")->text(), "10.8");
  EXPECT_EQ(label("AdditionalZ1")->text(), "NA");
  EXPECT_TRUE(IsEmptyBar(bar("AdditionalBar1")));

  // Under NCHS none of the four is computed.
  window->Reference = kReferenceNchs;
  showRow(2);
  for (const Line& line : kLines) EXPECT_EQ(label(line.z)->text(), "NA") << line.z;
  EXPECT_EQ(furtherCells(2), QStringList({"", "", "", ""}));
}

TEST_F(FurtherIndicatorsTest, TheTableColumnsAreFilledStoredAndComputedAgainOnLoading) {
  open();
  enterBoy();
  showRow(2);
  // Width 5 with 2 decimals, as the other z-score columns.
  const QStringList row1 = {" -0.66", "  6.62", " -5.33", ""};
  const QStringList row2 = {" -0.31", "  0.28", "  0.62", " -0.34"};
  const QStringList row3 = {" -1.24", "", "", ""};
  EXPECT_EQ(furtherCells(1), row1) << "oedema does not blank them";
  EXPECT_EQ(furtherCells(2), row2);
  EXPECT_EQ(furtherCells(3), row3);

  typeInto(edit("FamilyName"), "Gray");
  typeInto(edit("FirstName"), "Tom");
  typeInto(edit("IdNo"), "12");
  ASSERT_TRUE(window->saveChild());
  const std::optional<ChildRecord> child = stored("Gray Tom 12");
  ASSERT_TRUE(child.has_value());
  ASSERT_EQ(child->visits.size(), 3u);
  const VisitField fields[] = {VisitField::hcz, VisitField::muacz, VisitField::tsfz,
                               VisitField::ssfz};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(child->visits[0][fields[k]], row1[k]) << k;
    EXPECT_EQ(child->visits[1][fields[k]], row2[k]) << k;
    EXPECT_EQ(child->visits[2][fields[k]], row3[k]) << k;
  }
  EXPECT_EQ(child->visits[1][VisitField::hc_cm], "46.0");

  // A fresh window loads the child and computes the columns again.
  delete window.data();
  Settle();
  open();
  ASSERT_EQ(list()->count(), 1);
  list()->setCurrentRow(0);
  window->loadSelectedChild();
  EXPECT_EQ(furtherCells(1), row1);
  EXPECT_EQ(furtherCells(2), row2);
  EXPECT_EQ(furtherCells(3), row3);
  showRow(2);
  EXPECT_EQ(label("AdditionalZ2")->text(), "-0.31");
}

TEST_F(FurtherIndicatorsTest, GraphButtonsOpenTheirChartsWithTheVisitsMeasurement) {
  open();
  enterBoy();
  window->setCurrentVisitCell(VisitColumn::kWeight, 2);
  const struct {
    const char* button;
    const char* code;
    BodyMeasurement measurement;
    int32_t value;
  } cases[] = {
      {"AdditionalGraph1", "MUAC", BodyMeasurement::Muac, 15000},
      {"AdditionalGraph2", "HC", BodyMeasurement::Hc, 46000},
      {"AdditionalGraph3", "TSF", BodyMeasurement::Tsf, 9000},
      {"AdditionalGraph4", "SSF", BodyMeasurement::Ssf, 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    get<QPushButton>(c.button)->click();
    Settle();
    GrowthChartWindow* chart = VisibleTopLevel<GrowthChartWindow>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(ChartCode, c.code);
    EXPECT_EQ(chart->savedInputs().age_days, 403);
    EXPECT_EQ(chart->savedInputs().measured[c.measurement], c.value);
    // The visit is inside the chart: one marker, no message.
    const GrowthChart& drawn = chart->lastChart();
    ASSERT_EQ(drawn.marks.size(), 1u);
    EXPECT_TRUE(drawn.marks[0].shown);
    EXPECT_EQ(drawn.outOfRangeMessages, 0);
    delete chart;
  }

  // All visits, in the order of the rows: 161 days and 42.0 cm at
  // x = Round(161 / 30.4375 * 106 / 12) + 30 = 77, y = 345 - (42 - 30) * 10;
  // 403 days at 147; 90 days and 39.0 cm at 56, 345 - 90.
  get<QPushButton>("AdditionalGraph2")->click();
  Settle();
  GrowthChartWindow* chart = VisibleTopLevel<GrowthChartWindow>();
  ASSERT_NE(chart, nullptr);
  click(FindChild<QRadioButton>(chart, "g_mp"));
  EXPECT_EQ(ChartCode, "HC_is");
  const std::vector<ChartMark>& marks = chart->lastChart().marks;
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].at, QPoint(77, 225));
  EXPECT_EQ(marks[1].at, QPoint(147, 185));
  EXPECT_EQ(marks[2].at, QPoint(56, 255));
  for (const ChartMark& m : marks) EXPECT_TRUE(m.shown);
  EXPECT_TRUE(marks[1].joined);
  EXPECT_TRUE(marks[2].joined);
  SaveScreenshot(chart, "assessment_chart_HC_is");

  // Arm circumference has no value at 90 days: the track breaks there.
  click(FindChild<QRadioButton>(chart, "RadioButtonMuac"));
  EXPECT_EQ(ChartCode, "MUAC_is");
  const std::vector<ChartMark>& muac = chart->lastChart().marks;
  ASSERT_EQ(muac.size(), 3u);
  EXPECT_TRUE(muac[0].shown) << "beyond +3 SD, still on the chart";
  EXPECT_TRUE(muac[1].shown);
  EXPECT_FALSE(muac[2].shown);
  EXPECT_EQ(chart->lastChart().outOfRangeMessages, 1);
  SaveScreenshot(chart, "assessment_chart_MUAC_is");
}

}  // namespace
}  // namespace assessment_test
