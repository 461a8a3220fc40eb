// The windows-of-achievement chart by its pixels: the colour inside each
// bar, the age mark, the bar titles centred on the screen and on paper, the
// PDF without printer, the clipboard, and a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/help.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "gui_support.h"
#include "milestones/milestone_chart.h"
#include "milestones/ui/milestone_chart_window.h"

namespace {

constexpr double kMonth = 30.4375;

// At 366 days (12.02 months): sitting missed earlier past its end (Rose),
// standing with assistance assessed past its end (Red), crawling assessed
// inside its window (Blue), walking with assistance never assessed (Grey),
// standing alone achieved (Green), walking alone achieved (Green).
MilestoneChartData TwelveMonths() {
  MilestoneChartData data;
  data.ageDays = 366;
  data.shown[1] = {true, false};
  data.shown[2] = {true, false};
  data.shown[4] = {true, true};
  data.shown[5] = {true, true};
  data.earlier[0] = {{10, "n", "y"}};
  for (int k = 0; k < kMilestoneCount; ++k) data.titles[k] = Lang(1087 + k);
  data.legend = {"Grey = a", "Blue = b", "Red = c", "Green = d", "Lime = e", "Rose = f"};
  return data;
}

// At 19 months walking alone achieved after a miss at 18.5 months: Lime.
MilestoneChartData NineteenMonths() {
  MilestoneChartData data = TwelveMonths();
  data.ageDays = 19 * kMonth + 1;
  data.shown[5] = {true, true};
  data.earlier[5] = {{18.5, "n", "y"}};
  return data;
}

QImage Draw(const MilestoneChartData& data, int scale) {
  QImage image = NewMilestoneImage(scale);
  QPainter painter(&image);
  PaintMilestoneChart(BuildMilestoneChart(data), painter, scale);
  return image;
}

bool Dark(const QColor& c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

class MilestoneChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramDirectory = folder.path();
    ASSERT_TRUE(LoadLanguageTable(folder.file("language.dat")));
    SetMilestonePrinterForTesting(nullptr);  // never a real print job from a test
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<MilestoneChartWindow*>(w)) delete w;
    SetMilestonePrinterForTesting(std::nullopt);
    SetUrlOpenerForTesting(nullptr);
    for (QString& entry : LanguageTable) entry.clear();
  }
  TestProgramFolder folder;
};

TEST_F(MilestoneChartTest, EachBarIsFilledWithItsColourOnScreenAndPaper) {
  using C = MilestoneColour;
  struct Case {
    MilestoneChartData data;
    std::array<C, kMilestoneCount> colours;
  } const cases[] = {
      {TwelveMonths(), {C::Rose, C::Red, C::Blue, C::Grey, C::Green, C::Green}},
      {NineteenMonths(), {C::Rose, C::Red, C::Red, C::Grey, C::Green, C::Lime}},
  };
  for (const Case& c : cases) {
    for (const int scale : {1, kMilestonePrintScale}) {
      const QImage image = Draw(c.data, scale);
      for (int k = 1; k <= kMilestoneCount; ++k) {
        const MilestoneBar& bar = kMilestoneBars[k - 1];
        // Inside the bar, clear of its border, title and interval marks.
        EXPECT_EQ(image.pixelColor((bar.left + 10) * scale, (bar.top + 3) * scale),
                  RgbOf(c.colours[k - 1]))
            << "milestone " << k << " at scale " << scale << ", age " << c.data.ageDays;
        EXPECT_EQ(image.pixelColor((bar.right - 20) * scale, (bar.top + 24) * scale),
                  RgbOf(c.colours[k - 1]));
      }
    }
  }
  // The legend's swatches in the table's order.
  const QImage image = Draw(TwelveMonths(), 1);
  const C legend[] = {C::Grey, C::Blue, C::Red, C::Green, C::Lime, C::Rose};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(image.pixelColor(15, 373 + 14 * i), RgbOf(legend[i])) << i;
}

TEST_F(MilestoneChartTest, TheAgeMarkStandsUnderTheVisitsAge) {
  // 366 days: x = Round((12.0246 - 3) * 31.4 + 38) = 321; the mark fills
  // x 318..323 and y 320..324.
  const QImage image = Draw(TwelveMonths(), 1);
  for (const int x : {318, 323}) {
    EXPECT_EQ(image.pixelColor(x, 320), kAgeMarkMaroon) << x;
    EXPECT_EQ(image.pixelColor(x, 324), kAgeMarkMaroon) << x;
  }
  EXPECT_NE(image.pixelColor(317, 322), kAgeMarkMaroon);
  EXPECT_NE(image.pixelColor(324, 322), kAgeMarkMaroon);
  EXPECT_NE(image.pixelColor(320, 319), kAgeMarkMaroon);
  // On paper at seven times the place.
  const QImage paper = Draw(TwelveMonths(), 7);
  EXPECT_EQ(paper.pixelColor(318 * 7, 320 * 7), kAgeMarkMaroon);
  EXPECT_EQ(paper.pixelColor(324 * 7 - 1, 325 * 7 - 1), kAgeMarkMaroon);
  EXPECT_NE(paper.pixelColor(324 * 7, 322 * 7), kAgeMarkMaroon);

  // A visit at one month lies left of the picture: no mark at all.
  MilestoneChartData young = TwelveMonths();
  young.ageDays = 31;
  const QImage left = Draw(young, 1);
  for (int y = 320; y <= 324; ++y)
    for (int x = 0; x < left.width(); ++x)
      ASSERT_NE(left.pixelColor(x, y), kAgeMarkMaroon) << x << "," << y;
}

TEST_F(MilestoneChartTest, BarTitlesAreCentredOnScreenAndOnPaper) {
  const MilestoneChartData data = TwelveMonths();
  for (const int scale : {1, kMilestonePrintScale}) {
    const QImage image = Draw(data, scale);
    for (int k = 1; k <= kMilestoneCount; ++k) {
      const MilestoneBar& bar = kMilestoneBars[k - 1];
      // The title's ink between the bar's borders, in the title's band.
      int first = -1;
      int last = -1;
      for (int x = (bar.left + 2) * scale; x < (bar.right - 2) * scale; ++x) {
        for (int y = (bar.top + 5) * scale; y < (bar.top + 22) * scale; ++y) {
          if (Dark(image.pixelColor(x, y))) {
            if (first < 0) first = x;
            last = x;
            break;
          }
        }
      }
      ASSERT_GE(first, 0) << "no title on bar " << k << " at scale " << scale;
      const double centre = (first + last) / 2.0 / scale;
      EXPECT_NEAR(centre, (bar.left + bar.right) / 2.0, 2.5)
          << "bar " << k << " at scale " << scale;
    }
  }
}

TEST_F(MilestoneChartTest, TheWindowPrintsItsPictureAtSevenTimesAndCopiesIt) {
  MilestoneChartWindow* chart = OpenMilestoneChart(NineteenMonths());
  EXPECT_EQ(chart->windowTitle(), "Graph Motor Milestones");
  EXPECT_EQ(FindChild<QPushButton>(chart, "Button1")->text(), Lang(989));
  EXPECT_EQ(FindChild<QPushButton>(chart, "Print")->text(), Lang(844));
  EXPECT_EQ(chart->image().size(), QSize(kMilestoneImageWidth, kMilestoneImageHeight));
  EXPECT_EQ(chart->image(), Draw(NineteenMonths(), 1));

  QImage paper = NewMilestoneImage(kMilestonePrintScale);
  SetMilestonePrinterForTesting(&paper);
  FindChild<QPushButton>(chart, "Print")->click();
  EXPECT_EQ(paper, Draw(NineteenMonths(), kMilestonePrintScale));
  EXPECT_EQ(chart->image(), Draw(NineteenMonths(), 1)) << "the screen picture stays";

  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform(Lang(838));
  FindChild<QPushButton>(chart, "Button1")->click();
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join("\n").toStdString();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  const QImage shown = FindChild<QLabel>(chart, "Image1")->pixmap().toImage();
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
            shown.convertToFormat(QImage::Format_RGB32));
  SaveScreenshot(chart, "milestone_chart");
}

TEST_F(MilestoneChartTest, PrintingWithoutPrinterOpensAPdf) {
  std::vector<QUrl> opened;
  SetUrlOpenerForTesting([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  MilestoneChartWindow* chart = OpenMilestoneChart(TwelveMonths());
  FindChild<QPushButton>(chart, "Print")->click();
  const QString pdf = folder.file(kMilestonePdfName);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(pdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");
}

}  // namespace
