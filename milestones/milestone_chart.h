// The windows-of-achievement chart of the six motor milestones as drawing
// commands in screen units, built from a snapshot of what it shows, and
// their playing on an image or a printer at a scale factor.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <array>
#include <vector>

#include "milestones/milestone_visits.h"

// The picture, in screen units.
inline constexpr int kMilestoneImageWidth = 623;
inline constexpr int kMilestoneImageHeight = 463;
// The scale of the printed chart.
inline constexpr int kMilestonePrintScale = 7;

// Month m lies at x = (m - 3) * 31.4 + 38.
inline constexpr double kUnitsPerMonth = 31.4;
inline constexpr int kAxisY = 326;  // the x axis

// One bar: the window of achievement in screen units.
struct MilestoneBar {
  int left;
  int right;
  int top;
  int startHalf;  // the start interval: left +- startHalf
  int endCentre;
  int endHalf;
};
inline constexpr int kBarHeight = 27;
inline constexpr std::array<MilestoneBar, kMilestoneCount> kMilestoneBars{{
    {63, 230, 285, 3, 230, 8},
    {95, 302, 239, 5, 302, 9},
    {107, 368, 193, 5, 368, 12},
    {129, 374, 147, 5, 374, 11},
    {160, 474, 101, 6, 474, 15},
    {201, 496, 55, 6, 497, 12},
}};

QColor RgbOf(MilestoneColour colour);
inline const QColor kAgeMarkMaroon{128, 0, 0};

// Everything the chart draws, taken once when it is opened: the screen and
// the paper show the same, whatever happens to the windows it came from.
struct MilestoneChartData {
  double ageDays = -1;  // the shown visit's age
  MilestoneStates shown;
  // Per milestone, the visits before the shown one, most recent first.
  std::array<std::vector<EarlierVisit>, kMilestoneCount> earlier;
  std::array<QString, kMilestoneCount> titles;
  std::array<QString, 6> legend;  // in the colours' order Grey .. Rose
};

// The snapshot of listed row `row` of a visit table: its age from `birth`
// (-1 when either date does not read), the boxes shown for it, and the
// stored values of the rows above it.
MilestoneChartData SnapshotMilestoneChart(const TextTable& visits, int row, const QDate& birth,
                                          const MilestoneStates& shown);

// The colour of milestone k (1..6) in the snapshot.
MilestoneColour ChartColourOf(const MilestoneChartData& data, int k);

struct MilestoneOp {
  enum class Kind {
    Line,      // a to b with the pen
    Rect,      // a to b (b outside) filled with brush, bordered with the 1-unit pen
    Fill,      // a to b (b outside) filled with brush, no border
    Text,      // top-left at a, on brush (invalid: no background)
    BarTitle,  // centred between a.x and b.x, top at a.y, on brush
  };
  Kind kind = Kind::Line;
  QPoint a;
  QPoint b;
  QColor pen = Qt::black;
  int width = 1;  // device pixels
  QColor brush;
  QString text;
  int pointSize = 10;
  bool bold = false;
};

std::vector<MilestoneOp> BuildMilestoneChart(const MilestoneChartData& data);

// Coordinates times scaleFactor; pen widths and point sizes are not scaled
// (the device's resolution decides a font's size). A bar title goes to
// x = Round((right - left - text width / scaleFactor) / 2 + left), its width
// measured on the device, so it is centred on paper as on the screen.
void PaintMilestoneChart(const std::vector<MilestoneOp>& ops, QPainter& painter, int scaleFactor);

// A white picture of the chart at 96 dots per inch times the scale factor.
QImage NewMilestoneImage(int scaleFactor = 1);

inline constexpr const char* kMilestoneChartFont = "Times New Roman";
