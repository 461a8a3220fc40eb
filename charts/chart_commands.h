// The drawing commands of a chart, in screen units, and the frame and axis
// scales every chart of the program shares. The growth chart plays them back
// on its image or on the printer; nothing here needs a window.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/indicators.h"

// The picture, in screen units (origin top-left, y downward).
inline constexpr int kChartImageWidth = 647;
inline constexpr int kChartImageHeight = 387;

// The plot area: x from kPlotLeft over kPlotWidth units, y from the baseline
// up over kPlotHeight units to kPlotTop.
inline constexpr int kPlotLeft = 30;
inline constexpr int kPlotWidth = 530;
inline constexpr int kPlotHeight = 300;
inline constexpr int kPlotTop = 45;

// The x axis lies on the window's outer height - 184, the y axis ends at the
// outer height - 168 and the x axis at the outer width - 30. The window has a
// fixed client area of 683 x 500; under a standard caption and a 4-pixel
// frame it is 691 x 529 outside, so all three are fixed here: the baseline
// on the plot's bottom edge (345), the y axis down to 361 and the x axis out
// to 661, past the picture's right edge.
inline constexpr int PlotBaseline = kPlotTop + kPlotHeight;
inline constexpr int kYAxisEnd = PlotBaseline + 16;
inline constexpr int kXAxisEnd = 691 - 30;

// Scale labels sit left of and above the point they name; the unit of the y
// axis stands over it, the x axis' caption at the picture's lower right.
inline constexpr int kYLabelX = 10;
inline constexpr int kYLabelRaise = 7;
inline constexpr int kXLabelShift = 3;
inline constexpr int kXLabelDrop = 7;
inline constexpr int kYUnitX = 10;
inline constexpr QPoint kXCaptionAt{kChartImageWidth - 30, kChartImageHeight - 20};

// Round (halves to even) and Trunc into a coordinate; values that are not
// numbers or lie far off the picture are pinned, never overflow. Inline:
// the curves call them for every step.
inline constexpr double kChartFar = 100'000'000.0;  // off any picture, even at print scale
inline int ChartRound(double v) {
  if (std::isnan(v)) return static_cast<int>(kChartFar);
  return static_cast<int>(RoundHalfEven(std::clamp(v, -kChartFar, kChartFar)));
}
inline int ChartTrunc(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -kChartFar, kChartFar)));
}

// One drawing command. Coordinates are screen units, multiplied by the
// scale factor when played, except where `scaled` is false (the position is
// on the device itself) and for dots, whose place is in device pixels.
struct ChartOp {
  enum class Kind {
    Fill,     // white rectangle from (0, 0), size a
    Line,     // a to b
    Text,     // top-left corner a, drawn on a white background unless not opaque
    Marker,   // blue 8 x 8 square with a black border, centred on a
    Dot,      // one grid dot at a (device pixels; its size is scaled)
    Rect,     // corners a and b (b's row and column left out), filled, outlined
    Ellipse,  // inside the box of corners a and b, filled, outlined
  };
  Kind kind = Kind::Line;
  QPoint a;
  QPoint b;
  QColor color = Qt::black;  // pen or text colour
  QColor fill = Qt::white;   // Rect and Ellipse
  bool outline = true;       // Rect and Ellipse: a one-pixel border in `color`
  int width = 1;             // pen width in screen units
  Qt::PenStyle style = Qt::SolidLine;
  QString text;
  int pointSize = 8;
  bool bold = false;
  bool scaled = true;
  bool opaque = true;  // Text: on a white background
};

// The fill of the child's marker.
inline const QColor kMarkerBlue{0, 0, 255};

// One axis of a growth-standard style scale: `range` units from `offset`,
// a label every labelStep and a tick every tickStep units.
struct AxisScale {
  int range = 1;
  int labelStep = 1;
  int tickStep = 1;
  int offset = 0;
};
struct ChartAxes {
  AxisScale y;
  AxisScale x;
  int xLabelDivisor = 1;  // x labels show the unit / divisor (months as years)

  // Screen coordinates of a value on these axes.
  int X(double v) const { return ChartRound((v - x.offset) * kPlotWidth / x.range) + kPlotLeft; }
  int Y(double v) const {
    return PlotBaseline - ChartRound((v - y.offset) * kPlotHeight / y.range);
  }
};

// Appends drawing commands to a chart's list (inline: the curves add
// thousands of lines).
class ChartCommands {
 public:
  ChartCommands(std::vector<ChartOp>& ops, int scaleFactor)
      : ops_(ops), scaleFactor_(scaleFactor) {}

  // The white picture.
  void Fill();
  void Line(int x1, int y1, int x2, int y2, const QColor& color = Qt::black, int width = 1,
            Qt::PenStyle style = Qt::SolidLine) {
    ChartOp& op = ops_.emplace_back();
    op.kind = ChartOp::Kind::Line;
    op.a = {x1, y1};
    op.b = {x2, y2};
    op.color = color;
    op.width = width;
    op.style = style;
  }
  void Text(int x, int y, const QString& text, const QColor& color = Qt::black,
            bool scaled = true) {
    ChartOp& op = ops_.emplace_back();
    op.kind = ChartOp::Kind::Text;
    op.a = {x, y};
    op.text = text;
    op.color = color;
    op.scaled = scaled;
  }
  // The chart's title, centred over the plot in 13 points bold.
  void Title(const QString& text);
  // One grid dot at device pixel (u, v).
  void Dot(int u, int v) {
    ChartOp& op = ops_.emplace_back();
    op.kind = ChartOp::Kind::Dot;
    op.a = {u, v};
    op.scaled = false;
  }
  // The child's marker.
  void ZeichneRechteck(int x, int y) {
    ChartOp& op = ops_.emplace_back();
    op.kind = ChartOp::Kind::Marker;
    op.a = {x, y};
  }

  // The y and x axis of every chart.
  void Axes();
  // Ticks, labels and the grid dots of a growth-standard chart.
  void Achsenskalierung(int yRange, int yLabelStep, int yTickStep, int xRange, int xLabelStep,
                        int xTickStep, int yOffset, int xOffset, int xLabelDivisor);
  void Achsenskalierung(const ChartAxes& axes);

  int scaleFactor() const { return scaleFactor_; }

 private:
  std::vector<ChartOp>& ops_;
  const int scaleFactor_;
};
