// The growth chart window: layout and hand-over, the picture by its pixels,
// printing at seven times the coordinates, the clipboard, and a screenshot
// of every chart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "chart_test_support.h"
#include "charts/chart_painting.h"
#include "charts/growth_chart_window.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/help.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "gui_support.h"

namespace {

class GrowthChartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDateFormat();
    ASSERT_GT(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, ReferenceTable), 0);
    ProgramDirectory = folder.path();
    // The program's own texts where the folder has them (the chart falls
    // back to built-in wording otherwise).
    LoadLanguageTable(folder.file("language.dat"));
    ReferenceSelector = kReferenceGrowthStandard;
    SetChartPrinterForTesting(nullptr);  // never a real print job from a test
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<GrowthChartWindow*>(w)) delete w;
    SetChartPrinterForTesting(std::nullopt);
    SetUrlOpenerForTesting(nullptr);
  }

  // The calculator's hand-over: one measurement.
  GrowthChartWindow* OpenFromCalculator(const QString& code, const CalcRecordData& child) {
    ChartRequest request;
    request.record = child;
    request.code = code;
    request.mode = "calc";
    request.activeModule = "ac";
    request.reference = ReferenceSelector;
    return OpenGrowthChart(request);
  }
  // The assessment window's: its current row, and the table to read.
  GrowthChartWindow* OpenFromAssessment(const QString& code, FakeVisits& visits, int row,
                                        char sex) {
    using namespace ChartVisitColumn;
    const TextTable& t = visits.visitTable();
    visits.setCurrentRow(row);
    const QString oedema = t.text(kOedema, row);
    ChartRequest request;
    request.record = Measurement(
        sex, visits.birthDate().daysTo(*ParseRegionalDate(t.text(kDate, row))),
        ParseReal(t.text(kWeight, row)), ParseReal(t.text(kLength, row)),
        t.text(kMeasure, row).at(0).toLatin1(), oedema.isEmpty() ? 'n' : oedema.at(0).toLatin1());
    request.code = code;
    request.mode = "multi";
    request.activeModule = "ia";
    request.reference = ReferenceSelector;
    request.visits = &visits;
    return OpenGrowthChart(request);
  }

  static void Click(QWidget* window, const char* name) {
    QAbstractButton* button = FindChild<QAbstractButton>(window, name);
    ASSERT_NE(button, nullptr);
    // On the round indicator: the caption may be narrower than the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
  }
  static bool HasColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  }
  // A marker's blue inside its box (a track line may cross its centre).
  static bool HasMarker(const QImage& image, QPoint at, int scale = 1) {
    const QRect box((at - QPoint(3, 3)) * scale, (at + QPoint(2, 2)) * scale);
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (image.pixelColor(x, y) == kMarkerBlue) return true;
    return false;
  }
  static bool HasInk(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (image.pixelColor(x, y).lightness() < 128) return true;
    return false;
  }

  TestProgramFolder folder;
};

const QColor kBlack(Qt::black);
const QColor kWhite(Qt::white);

// The chart keeps the child it was opened for: the engine's record is
// shared, and the calculator may compute another child before a redraw.
TEST_F(GrowthChartWindowTest, RedrawsTheChildOfItsRequest) {
  GrowthChartWindow* chart = OpenFromCalculator("WA", Measurement('m', 365, 9.6, 75, 'l'));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
  const QImage first = chart->image().copy();
  EXPECT_EQ(chart->request().record.sex, 'm');
  CalcRecord = Measurement('w', 700, 12.0, 85, 'h');
  Click(chart, "RadioButton6");
  Click(chart, "RadioButton5");
  EXPECT_EQ(ChartCode, "WA");
  EXPECT_EQ(chart->image(), first);
  SaveScreenshot(chart, "growth_chart_redrawn_for_its_child");
}

TEST_F(GrowthChartWindowTest, CalculatorHandOver) {
  GrowthChartWindow* chart = OpenFromCalculator("WA", Measurement('w', 365, 9.6, 75, 'l'));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
  EXPECT_EQ(chart->size(), QSize(683, 500));
  EXPECT_TRUE(chart->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_TRUE(chart->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(chart->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(chart->windowTitle(), LangOr(843, "Growth chart"));
  EXPECT_FALSE(FindChild<QGroupBox>(chart, "GroupBox5")->isVisible()) << "one measurement only";
  EXPECT_TRUE(FindChild<QRadioButton>(chart, "RadioButton1")->isChecked());
  EXPECT_TRUE(FindChild<QRadioButton>(chart, "RadioButton5")->isChecked());
  EXPECT_EQ(FindChild<QRadioButton>(chart, "RadioButton1")->text(), LangOr(839, "Weight-for-age"));
  EXPECT_EQ(FindChild<QRadioButton>(chart, "RadioButton7")->text(),
            LangOr(887, "Weight-for-height"));
  EXPECT_GE(FindChild<QRadioButton>(chart, "RadioButton7")->width(), 104);
  EXPECT_EQ(FindChild<QPushButton>(chart, "Print")->text(), LangOr(844, "&Print"));
  EXPECT_EQ(FindChild<QPushButton>(chart, "Clip_button")->geometry(), QRect(592, 413, 80, 25));
  EXPECT_EQ(FindChild<QWidget>(chart, "Image")->geometry(), QRect(18, 9, 647, 387));
  EXPECT_EQ(ChartCode, "WA") << "drawn once, no radio button changed";
  EXPECT_EQ(ChartMode, "calc");

  // The marker: an 8 x 8 blue square with a black border around (136, 249).
  const QImage& image = chart->image();
  ASSERT_EQ(image.size(), QSize(647, 387));
  EXPECT_EQ(image.pixelColor(136, 249), kMarkerBlue);
  EXPECT_EQ(image.pixelColor(133, 246), kMarkerBlue);
  EXPECT_EQ(image.pixelColor(138, 251), kMarkerBlue);
  for (const QPoint border : {QPoint(132, 245), QPoint(139, 245), QPoint(132, 252),
                              QPoint(139, 252), QPoint(136, 245), QPoint(132, 249)})
    EXPECT_EQ(image.pixelColor(border), kBlack) << border.x() << "," << border.y();
  EXPECT_NE(image.pixelColor(140, 249), kMarkerBlue);

  // Curves in their colours; in z-scores weight-for-age has no 1 SD curves.
  const GrowthChart& drawn = chart->lastChart();
  const CurvePoint& row = drawn.table[1500];
  EXPECT_EQ(image.pixelColor(row.x, row.y_med), kMedianGreen);
  EXPECT_EQ(image.pixelColor(row.x, row.y_hi2), kTwoSdRed);
  EXPECT_EQ(image.pixelColor(row.x, row.y_lo2), kTwoSdRed);
  EXPECT_EQ(image.pixelColor(row.x, row.y_p3), kBlack);
  EXPECT_EQ(image.pixelColor(560, drawn.table[1826].y_med), kMedianGreen);
  EXPECT_FALSE(HasColour(image, kOneSdOrange));
  // Axes, a grid dot (month 1 on the 25 kg line) and white around it.
  EXPECT_EQ(image.pixelColor(30, 200), kBlack);
  EXPECT_EQ(image.pixelColor(600, 345), kBlack);
  EXPECT_EQ(image.pixelColor(39, 95), kBlack);
  EXPECT_EQ(image.pixelColor(39, 96), kWhite);
  SaveScreenshot(chart, "growth_chart_calculator_WA");
}

// Head circumference, arm circumference and the skinfolds: age charts like
// weight-for-age, each on its own y range. The expected places are worked
// out by hand: a boy of 403 days sits at x = Round(403 / 30.4375 * 106 / 12)
// + 30 = 147; the boys' head circumference median at day 1827 (M 50.7384)
// at y = 345 - Round((50.7384 - 30) * 10) = 138; the arm circumference
// median at day 91, where its table begins (M 13.4779), at x = Round(91 *
// 530 / 1827) + 30 = 56 and y = 345 - Round((13.4779 - 8) * 300 / 16) = 242.
TEST_F(GrowthChartWindowTest, TheFourFurtherChartsPlotAgainstAge) {
  ASSERT_GT(LoadAdditionalTableFrom(MENSOR_ADDITIONAL_FILE, AdditionalReferenceTable), 0);
  const struct {
    const char* code;
    const char* button;
    BodyMeasurement measurement;
    int32_t value;
    int markerY;
  } cases[] = {
      {"HC", "RadioButtonHc", BodyMeasurement::Hc, 46000, 345 - 160},        // (46 - 30) * 10
      {"MUAC", "RadioButtonMuac", BodyMeasurement::Muac, 15000, 345 - 131},  // 7 * 300 / 16
      {"TSF", "RadioButtonTsf", BodyMeasurement::Tsf, 9000, 345 - 105},      // 7 * 300 / 20
      {"SSF", "RadioButtonSsf", BodyMeasurement::Ssf, 6000, 345 - 67},       // 4 * 300 / 18
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    CalcRecordData child = Measurement('m', 403, 10.2, 78.5, 'h');
    child.measured[c.measurement] = c.value;
    GrowthChartWindow* chart = OpenFromCalculator(c.code, child);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    EXPECT_TRUE(FindChild<QRadioButton>(chart, c.button)->isChecked());
    EXPECT_FALSE(FindChild<QRadioButton>(chart, "RadioButton1")->isChecked());
    const GrowthChart& drawn = chart->lastChart();
    const QImage& image = chart->image();
    ASSERT_EQ(drawn.marks.size(), 1u);
    EXPECT_EQ(drawn.marks[0].at, QPoint(147, c.markerY));
    EXPECT_TRUE(drawn.marks[0].shown);
    EXPECT_TRUE(HasMarker(image, drawn.marks[0].at));
    EXPECT_EQ(drawn.outOfRangeMessages, 0);
    // In z-scores the median, +-2 and +-3 SD, as weight-for-age.
    EXPECT_EQ(drawn.lastRow, 1826);
    const CurvePoint& row = drawn.table[1500];
    EXPECT_EQ(image.pixelColor(row.x, row.y_med), kMedianGreen);
    EXPECT_EQ(image.pixelColor(row.x, row.y_hi2), kTwoSdRed);
    EXPECT_EQ(image.pixelColor(row.x, row.y_m3), kBlack);
    EXPECT_FALSE(HasColour(image, kOneSdOrange));
    SaveScreenshot(chart, QStringLiteral("growth_chart_calculator_%1").arg(c.code));
    delete chart;
  }

  GrowthChartWindow* chart = OpenFromCalculator("HC", Measurement('m', 403, 10.2, 78.5, 'h'));
  EXPECT_EQ(chart->lastChart().table[1826].x, 560);
  EXPECT_EQ(chart->lastChart().table[1826].y_med, 138);
  EXPECT_EQ(chart->lastChart().firstRow, 0);
  EXPECT_EQ(chart->image().pixelColor(560, 138), kMedianGreen);
  // Without a measurement the curves are there, the point is not.
  EXPECT_EQ(chart->lastChart().outOfRangeMessages, 1);

  // Arm circumference begins at day 91: nothing of the curves before it.
  Click(chart, "RadioButtonMuac");
  EXPECT_EQ(ChartCode, "MUAC");
  const GrowthChart& muac = chart->lastChart();
  EXPECT_EQ(muac.firstRow, 90);
  EXPECT_EQ(muac.table[90].x, 56);
  EXPECT_EQ(muac.table[90].y_med, 242);
  for (int x = 31; x < 56 - 1; ++x)  // the median pen is 3 wide
    for (int y = 46; y < 345; ++y)
      ASSERT_NE(chart->image().pixelColor(x, y), kMedianGreen) << x << "," << y;
  // Percentiles: the 15th and 85th join the curves.
  Click(chart, "RadioButton6");
  EXPECT_EQ(ChartCode, "MUAC_percent");
  EXPECT_TRUE(HasColour(chart->image(), kOneSdOrange));
  SaveScreenshot(chart, "growth_chart_calculator_MUAC_percent");
  delete chart;

  // Without the second file: the frame and the axes, no curves, no point.
  AdditionalReferenceTable = AdditionalReferenceTableData{};
  CalcRecordData child = Measurement('m', 403, 10.2, 78.5, 'h');
  child.measured[BodyMeasurement::Hc] = 46000;
  chart = OpenFromCalculator("HC", child);
  EXPECT_LT(chart->lastChart().lastRow, chart->lastChart().firstRow);
  EXPECT_FALSE(HasColour(chart->image(), kMedianGreen));
  EXPECT_EQ(chart->lastChart().outOfRangeMessages, 1);
  delete chart;

  // The NCHS reference has none of the four.
  ReferenceSelector = kReferenceNchs;
  chart = OpenFromCalculator("WA", Measurement('m', 403, 10.2, 78.5, 'h'));
  EXPECT_FALSE(FindChild<QGroupBox>(chart, "GroupBox3")->isVisible());
  delete chart;
}

TEST_F(GrowthChartWindowTest, OpenerCodeSelectsItsButtonAndRedraws) {
  GrowthChartWindow* chart = OpenFromCalculator("WL", Measurement('m', 400, 9.8, 76.5, 'l'));
  EXPECT_TRUE(FindChild<QRadioButton>(chart, "RadioButton3")->isChecked());
  EXPECT_EQ(ChartCode, "WL");
  EXPECT_EQ(ChartMode, "") << "the radio button handler ran";
  const GrowthChart& drawn = chart->lastChart();
  EXPECT_EQ(drawn.lastRow, 65);
  ASSERT_EQ(drawn.marks.size(), 1u);
  EXPECT_TRUE(drawn.marks[0].shown);
  EXPECT_EQ(chart->image().pixelColor(drawn.marks[0].at), kMarkerBlue);
  EXPECT_TRUE(HasColour(chart->image(), kOneSdOrange)) << "weight-for-length shows 1 SD";

  Click(chart, "RadioButton6");
  EXPECT_EQ(ChartCode, "WL_percent");
  Click(chart, "RadioButton2");
  EXPECT_EQ(ChartCode, "HA_percent");
  EXPECT_EQ(chart->lastChart().lastRow, 1826);
}

TEST_F(GrowthChartWindowTest, NchsOffersThreeIndicators) {
  ReferenceSelector = kReferenceNchs;
  GrowthChartWindow* chart = OpenFromCalculator("WH", Measurement('w', 1500, 15, 100, 'h'));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
  EXPECT_FALSE(FindChild<QRadioButton>(chart, "RadioButton3")->isVisible());
  EXPECT_FALSE(FindChild<QRadioButton>(chart, "RadioButton4")->isVisible());
  QRadioButton* wh = FindChild<QRadioButton>(chart, "RadioButton7");
  EXPECT_TRUE(wh->isVisible());
  EXPECT_TRUE(wh->isChecked());
  EXPECT_EQ(wh->x(), 4);
  EXPECT_GE(wh->width(), 140);
  EXPECT_EQ(wh->text(), LangOr(886, "Weight-for-length/height"));
  EXPECT_EQ(chart->lastChart().lastRow, 137 - 50);
  SaveScreenshot(chart, "growth_chart_nchs_calculator_WH");
}

TEST_F(GrowthChartWindowTest, MultipleAndBackToOne) {
  FakeVisits visits;
  visits.setVisits(GirlsVisits(), 'w', kReferenceGrowthStandard);
  GrowthChartWindow* chart = OpenFromAssessment("WA", visits, 5, 'w');
  EXPECT_TRUE(FindChild<QGroupBox>(chart, "GroupBox5")->isVisible());
  EXPECT_TRUE(FindChild<QRadioButton>(chart, "g_op")->isChecked());
  const SavedInputs saved = chart->savedInputs();
  EXPECT_EQ(saved.age_days, 366);
  EXPECT_EQ(saved.weight_g, 8800);
  ASSERT_EQ(chart->lastChart().marks.size(), 1u);
  const QPoint one = chart->lastChart().marks[0].at;

  Click(chart, "g_mp");
  EXPECT_EQ(ChartCode, "WA_is");
  EXPECT_EQ(ChartMode, "_is");
  const GrowthChart& all = chart->lastChart();
  ASSERT_EQ(all.marks.size(), GirlsVisits().size());
  for (std::size_t i = 0; i < all.marks.size(); ++i) {
    EXPECT_TRUE(all.marks[i].shown) << i;
    EXPECT_EQ(all.marks[i].joined, i > 0) << i;
    // Left of the centre: the line to the next visit leaves to the right.
    EXPECT_EQ(chart->image().pixelColor(all.marks[i].at - QPoint(2, 0)), kMarkerBlue) << i;
  }
  // The track between two visits: black, two pixels wide.
  const QPoint mid = (all.marks[7].at + all.marks[8].at) / 2;
  EXPECT_TRUE(HasInk(chart->image(), QRect(mid - QPoint(1, 1), QSize(3, 3))));
  EXPECT_EQ(all.marks[4].at, one);
  SaveScreenshot(chart, "growth_chart_multiple_WA");

  // Back to "One": the opener's measurement, not the table's last visit
  // (which the drawing left in the engine).
  EXPECT_EQ(CalcRecord.weight_g, 15300);
  Click(chart, "g_op");
  EXPECT_EQ(ChartCode, "WA");
  ASSERT_EQ(chart->lastChart().marks.size(), 1u);
  EXPECT_EQ(chart->lastChart().marks[0].at, one);
  EXPECT_EQ(CalcRecord.weight_g, 8800);
}

TEST_F(GrowthChartWindowTest, ClosedAssessmentWindowLeavesAnEmptyTable) {
  auto visits = std::make_unique<FakeVisits>();
  visits->setVisits(GirlsVisits(), 'w', kReferenceGrowthStandard);
  GrowthChartWindow* chart = OpenFromAssessment("HA", *visits, 2, 'w');
  Click(chart, "g_mp");
  EXPECT_EQ(chart->lastChart().marks.size(), GirlsVisits().size());
  visits.reset();
  Click(chart, "RadioButton6");
  EXPECT_EQ(ChartCode, "HA_is_percent");
  ASSERT_EQ(chart->lastChart().marks.size(), 1u) << "row 1 is always read";
  EXPECT_FALSE(chart->lastChart().marks[0].shown);
}

TEST_F(GrowthChartWindowTest, PrintingIsTheScreenAtSevenTimesTheCoordinates) {
  FakeVisits visits;
  std::vector<Visit> v = GirlsVisits();
  v[3].oedema = "y";  // one visit that cannot be shown: the message
  visits.setVisits(v, 'w', kReferenceGrowthStandard);
  GrowthChartWindow* chart = OpenFromAssessment("WA", visits, 5, 'w');
  Click(chart, "g_mp");
  Click(chart, "RadioButton6");
  ASSERT_EQ(ChartCode, "WA_is_percent");
  const QImage screen = chart->image();
  const GrowthChart onScreen = chart->lastChart();
  ASSERT_EQ(onScreen.outOfRangeMessages, 1);

  QImage paper = NewChartImage(7);
  paper.fill(Qt::gray);  // the whole picture area must be painted
  SetChartPrinterForTesting(&paper);
  Click(chart, "Print");
  EXPECT_EQ(ScaleFactor, 7);
  const GrowthChart& printed = chart->lastChart();
  paper.save(QStringLiteral(MENSOR_SCREENSHOT_DIR) + "/growth_chart_printed_WA_is_percent.png");

  EXPECT_EQ(paper.pixelColor(paper.width() - 1, paper.height() - 1), kWhite);
  // Every curve step that shows on the screen shows at 7x on paper, in the
  // same colour.
  int compared = 0;
  for (int r = 0; r <= onScreen.lastRow; r += 37) {
    const CurvePoint& p = onScreen.table[r];
    EXPECT_EQ(printed.table[r].y_med, p.y_med) << "the same curves";
    for (int32_t CurvePoint::*y : {&CurvePoint::y_med, &CurvePoint::y_lo1, &CurvePoint::y_hi1,
                                   &CurvePoint::y_lo2, &CurvePoint::y_hi2}) {
      const QColor onScreenColour = screen.pixelColor(p.x, p.*y);
      if (onScreenColour != kMedianGreen && onScreenColour != kOneSdOrange &&
          onScreenColour != kTwoSdRed)
        continue;
      EXPECT_EQ(paper.pixelColor(7 * p.x, 7 * p.*y), onScreenColour) << "row " << r;
      ++compared;
    }
  }
  EXPECT_GT(compared, 150);
  // The markers: centre and border at 7x, the border 7 pixels wide as one
  // pixel is on the screen.
  for (const ChartMark& m : onScreen.marks) {
    if (!m.shown) continue;
    EXPECT_EQ(screen.pixelColor(m.at - QPoint(2, 0)), kMarkerBlue);
    EXPECT_EQ(paper.pixelColor(7 * m.at - QPoint(14, 0)), kMarkerBlue);
    const int left = 7 * (m.at.x() - 4);
    const int y = 7 * m.at.y();
    EXPECT_EQ(paper.pixelColor(left, y), kBlack);
    EXPECT_EQ(paper.pixelColor(left + 6, y), kBlack);
    EXPECT_EQ(paper.pixelColor(left + 7, y), kMarkerBlue);
    EXPECT_EQ(paper.pixelColor(7 * (m.at.x() + 4) - 7, y), kBlack);
    EXPECT_EQ(paper.pixelColor(7 * (m.at.x() + 4) - 1, y), kBlack);
  }
  // Grid dots grow with the page: month 1 of the 85th-percentile line at
  // 25 kg, 2 x 1 pixels on the screen at (38..39, 95), is 14 x 7 pixels at
  // (265..278, 665..671) on paper.
  EXPECT_EQ(screen.pixelColor(38, 95), kBlack);
  EXPECT_EQ(screen.pixelColor(40, 95), kWhite);
  for (const QPoint ink : {QPoint(265, 665), QPoint(278, 665), QPoint(265, 671), QPoint(278, 671)})
    EXPECT_EQ(paper.pixelColor(ink), kBlack) << ink.x() << "," << ink.y();
  for (const QPoint white :
       {QPoint(264, 668), QPoint(279, 668), QPoint(272, 664), QPoint(272, 672)})
    EXPECT_EQ(paper.pixelColor(white), kWhite) << white.x() << "," << white.y();
  // Pens keep their look: the y axis, one pixel on the screen, is 7 on
  // paper; the median, 3 pixels wide, is 21.
  const auto inkAcross = [](const QImage& image, int y, int from, int to, const QColor& colour) {
    int n = 0;
    for (int x = from; x <= to; ++x) n += image.pixelColor(x, y) == colour;
    return n;
  };
  EXPECT_EQ(inkAcross(screen, 110, 20, 40, kBlack), 1);
  EXPECT_EQ(inkAcross(paper, 7 * 110, 7 * 20, 7 * 40, kBlack), 7);
  const auto inkDown = [](const QImage& image, int x, int from, int to, const QColor& colour) {
    int n = 0;
    for (int y = from; y <= to; ++y) n += image.pixelColor(x, y) == colour;
    return n;
  };
  const CurvePoint& step = onScreen.table[1200];
  EXPECT_EQ(inkDown(screen, step.x, step.y_med - 10, step.y_med + 10, kMedianGreen), 3);
  EXPECT_NEAR(
      inkDown(paper, 7 * step.x, 7 * (step.y_med - 10), 7 * (step.y_med + 10), kMedianGreen), 21,
      2);
  // The message is written at the page's top-left corner, in its own size.
  EXPECT_TRUE(HasInk(screen, QRect(0, 0, 40, 12)));
  EXPECT_TRUE(HasInk(paper, QRect(0, 0, 280, 80)));
  // The title, 13 points bold at 7x the place, is about 7 times the height.
  EXPECT_TRUE(HasInk(paper, QRect(7 * 260, 7 * 1, 7 * 100, 7 * 16)));
}

TEST_F(GrowthChartWindowTest, PrintingWithoutPrinterOpensAPdfAndSaysWhere) {
  std::vector<QUrl> opened;
  bool viewer = true;
  SetUrlOpenerForTesting([&](const QUrl& url) {
    opened.push_back(url);
    return viewer;
  });
  GrowthChartWindow* chart = OpenFromCalculator("HA", Measurement('m', 800, 12, 86, 'h'));
  const QString pdf = folder.file(kChartPdfName);
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform(QDir::toNativeSeparators(pdf));
  Click(chart, "Print");
  // Without a viewer the message says so too.
  viewer = false;
  dialogs.expectInform(QStringLiteral("No program to show it was found"));
  Click(chart, "Print");
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join("\n").toStdString();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(pdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");
  EXPECT_GT(file.size(), 10000);
  EXPECT_EQ(chart->image().size(), QSize(647, 387)) << "the screen picture stays";
  // The message as the user reads it.
  ASSERT_FALSE(dialogs.calls().empty());
  QMessageBox box(QMessageBox::Information, QStringLiteral("MENSOR-2005"),
                  dialogs.calls().front().text, QMessageBox::Ok);
  box.show();
  SaveScreenshot(&box, "growth_chart_printed_without_printer");
}

TEST_F(GrowthChartWindowTest, IndicatorCaptionsTouchNoNeighbour) {
  for (const char reference : {kReferenceGrowthStandard, kReferenceNchs}) {
    SCOPED_TRACE(reference);
    ReferenceSelector = reference;
    GrowthChartWindow* chart = OpenFromCalculator("WA", Measurement('w', 365, 9.6, 75, 'l'));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    QGroupBox* group = FindChild<QGroupBox>(chart, "GroupBox1");
    std::vector<QRadioButton*> shown;
    for (QRadioButton* radio : group->findChildren<QRadioButton*>()) {
      if (!radio->isVisible()) continue;
      shown.push_back(radio);
      // The whole caption fits its button, and the button its group.
      EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->text().toStdString();
      EXPECT_TRUE(group->contentsRect().contains(radio->geometry())) << radio->text().toStdString();
    }
    EXPECT_EQ(shown.size(), reference == kReferenceNchs ? 3u : 5u);
    for (QRadioButton* a : shown)
      for (QRadioButton* b : shown)
        if (a != b) {
          EXPECT_FALSE(a->geometry().adjusted(-2, 0, 2, 0).intersects(b->geometry()))
              << a->text().toStdString() << " / " << b->text().toStdString();
        }
    // Nor do the groups and buttons below the chart touch each other.
    std::vector<QWidget*> below = {group, FindChild<QWidget>(chart, "GroupBox2"),
                                   FindChild<QWidget>(chart, "GroupBox5"),
                                   FindChild<QWidget>(chart, "Clip_button")};
    for (size_t k = 0; k + 1 < below.size(); ++k)
      EXPECT_LT(below[k]->geometry().right(), below[k + 1]->x()) << k;
    SaveScreenshot(group, reference == kReferenceNchs ? "growth_chart_indicator_group_nchs"
                                                      : "growth_chart_indicator_group");
    delete chart;
  }
}

TEST_F(GrowthChartWindowTest, FurtherChartsOpenOffsetInsideTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  GrowthChartWindow* first = OpenFromCalculator("WA", Measurement('w', 365, 9.6, 75, 'l'));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
  EXPECT_LE((first->geometry().center() - screen.center()).manhattanLength(), 8)
      << "the first one is centred";
  const int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
  ASSERT_GT(step, 0);
  GrowthChartWindow* second = OpenFromCalculator("WA", Measurement('w', 365, 9.6, 75, 'l'));
  EXPECT_EQ(second->pos(), first->pos() + QPoint(step, step));
  SaveScreenshot(second, "growth_chart_second_window");
  // Many more stay inside the screen, starting again at its top-left corner;
  // the first few all stand apart.
  std::vector<GrowthChartWindow*> all = {first, second};
  for (int k = 0; k < 8; ++k)
    all.push_back(OpenFromCalculator("WA", Measurement('w', 365, 9.6, 75, 'l')));
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](QWidget* w) {
    return w->pos() == screen.topLeft();
  })) << "ten charts do not fit down the screen's diagonal";
  for (size_t k = 0; k < all.size(); ++k) {
    EXPECT_TRUE(screen.contains(all[k]->geometry())) << k;
    for (size_t j = 0; j < k && k < 5; ++j)
      EXPECT_NE(all[k]->pos(), all[j]->pos()) << k << " " << j;
  }
}

TEST_F(GrowthChartWindowTest, ClipboardGetsThePicture) {
  GrowthChartWindow* chart = OpenFromCalculator("BMI", Measurement('w', 700, 11, 82, 'l'));
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform(LangOr(838, "The chart has been copied to the clipboard."));
  Click(chart, "Clip_button");
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join("\n").toStdString();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
            chart->image().convertToFormat(QImage::Format_RGB32));
}

// A screenshot of every chart of both references, for one visit and for
// all of them, in both presentations.
TEST_F(GrowthChartWindowTest, ScreenshotsOfEveryChart) {
  struct Indicator {
    const char* button;
    const char* code;
  };
  const Indicator growthStandard[] = {{"RadioButton1", "WA"},
                                      {"RadioButton2", "HA"},
                                      {"RadioButton3", "WL"},
                                      {"RadioButton7", "WH"},
                                      {"RadioButton4", "BMI"}};
  const Indicator nchs[] = {{"RadioButton1", "WA"}, {"RadioButton2", "HA"}, {"RadioButton7", "WH"}};
  for (const char reference : {kReferenceGrowthStandard, kReferenceNchs}) {
    ReferenceSelector = reference;
    const bool isNchs = reference == kReferenceNchs;
    FakeVisits visits;
    visits.setVisits(GirlsVisits(), 'w', reference);
    GrowthChartWindow* chart = OpenFromAssessment("WA", visits, 6, 'w');
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    const auto& indicators =
        isNchs ? std::vector<Indicator>(std::begin(nchs), std::end(nchs))
               : std::vector<Indicator>(std::begin(growthStandard), std::end(growthStandard));
    for (const Indicator& indicator : indicators) {
      for (const char* points : {"g_op", "g_mp"}) {
        for (const char* presentation : {"RadioButton5", "RadioButton6"}) {
          Click(chart, indicator.button);
          Click(chart, points);
          Click(chart, presentation);
          const QString expected = QString(indicator.code) +
                                   (QString(points) == "g_mp" ? "_is" : "") +
                                   (QString(presentation) == "RadioButton6" ? "_percent" : "");
          ASSERT_EQ(ChartCode, expected);
          const GrowthChart& drawn = chart->lastChart();
          EXPECT_GT(drawn.lastRow, drawn.firstRow) << expected.toStdString();
          ASSERT_FALSE(drawn.marks.empty()) << expected.toStdString();
          int shown = 0;
          for (const ChartMark& m : drawn.marks) {
            if (!m.shown) continue;
            ++shown;
            EXPECT_TRUE(HasMarker(chart->image(), m.at)) << expected.toStdString();
          }
          EXPECT_GT(shown, 0) << expected.toStdString();
          SaveScreenshot(
              chart,
              QStringLiteral("growth_chart_%1_%2").arg(isNchs ? "nchs" : "standard", expected));
        }
      }
    }
    delete chart;
  }
}

}  // namespace
