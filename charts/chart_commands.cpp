#include "chart_commands.h"

#include <algorithm>
#include <cmath>

#include "indicators.h"

namespace {

// Far enough off any picture, small enough to survive the print scale.
constexpr double kFar = 100'000'000.0;

constexpr QPoint kTitleAt{260, 1};
constexpr int kTitlePointSize = 13;
// The axes reach a little past the plot.
constexpr int kYAxisTop = 30;
constexpr int kXAxisStart = 10;

}  // namespace

int ChartRound(double v) {
  if (std::isnan(v)) return static_cast<int>(kFar);
  return static_cast<int>(RoundHalfEven(std::clamp(v, -kFar, kFar)));
}

int ChartTrunc(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -kFar, kFar)));
}

void ChartCommands::Fill() {
  ChartOp op;
  op.kind = ChartOp::Kind::Fill;
  op.a = {kChartImageWidth, kChartImageHeight};
  ops_.push_back(op);
}

void ChartCommands::Line(int x1, int y1, int x2, int y2, const QColor& color, int width,
                         Qt::PenStyle style) {
  ChartOp op;
  op.kind = ChartOp::Kind::Line;
  op.a = {x1, y1};
  op.b = {x2, y2};
  op.color = color;
  op.width = width;
  op.style = style;
  ops_.push_back(op);
}

void ChartCommands::Text(int x, int y, const QString& text, const QColor& color, bool scaled) {
  ChartOp op;
  op.kind = ChartOp::Kind::Text;
  op.a = {x, y};
  op.text = text;
  op.color = color;
  op.scaled = scaled;
  ops_.push_back(op);
}

void ChartCommands::Title(const QString& text) {
  Text(kTitleAt.x(), kTitleAt.y(), text);
  ops_.back().pointSize = kTitlePointSize;
  ops_.back().bold = true;
}

void ChartCommands::Dot(int u, int v) {
  ChartOp op;
  op.kind = ChartOp::Kind::Dot;
  op.a = {u, v};
  op.scaled = false;
  ops_.push_back(op);
}

void ChartCommands::ZeichneRechteck(int x, int y) {
  ChartOp op;
  op.kind = ChartOp::Kind::Marker;
  op.a = {x, y};
  ops_.push_back(op);
}

void ChartCommands::Axes() {
  Line(kPlotLeft, kYAxisTop, kPlotLeft, kYAxisEnd);
  Line(kXAxisStart, PlotBaseline, kXAxisEnd, PlotBaseline);
}

void ChartCommands::Achsenskalierung(int yRange, int yLabelStep, int yTickStep, int xRange,
                                     int xLabelStep, int xTickStep, int yOffset, int xOffset,
                                     int xLabelDivisor) {
  const int sf = scaleFactor_;
  const double ys = static_cast<double>(kPlotHeight) / yRange;
  for (int i = 0; i <= yRange; ++i) {
    const int yi = ChartRound(i * ys + kPlotTop);
    if (i % yTickStep == 0) Line(kPlotLeft - 3, yi, kPlotLeft + 3, yi);
    if (i % yLabelStep == 0) {
      Text(kYLabelX, ChartRound(i * ys + (kPlotTop - kYLabelRaise)),
           QString::number(yOffset + yRange - i));
      // Grid dots along every labelled value but the lowest.
      if (i != yRange) {
        for (int j = xOffset + 1; j <= xOffset + xRange; ++j) {
          const int u =
              ChartRound((static_cast<double>(j - xOffset) * kPlotWidth / xRange + kPlotLeft) * sf);
          const int v = ChartRound((i * ys + kPlotTop) * sf);
          Dot(u, v);
        }
      }
    }
  }
  const double xs = static_cast<double>(kPlotWidth) / xRange;
  for (int l = xOffset; l <= xOffset + xRange; ++l) {
    const int xl = ChartRound((l - xOffset) * xs + kPlotLeft);
    if (l % xTickStep == 0) Line(xl, PlotBaseline, xl, PlotBaseline + 3);
    if (l % xLabelStep == 0) {
      Text(ChartRound((l - xOffset) * xs + (kPlotLeft - kXLabelShift)), PlotBaseline + kXLabelDrop,
           QString::number(l / xLabelDivisor));
      Line(xl, PlotBaseline, xl, PlotBaseline + 6);
    }
  }
}

void ChartCommands::Achsenskalierung(const ChartAxes& axes) {
  Achsenskalierung(axes.y.range, axes.y.labelStep, axes.y.tickStep, axes.x.range, axes.x.labelStep,
                   axes.x.tickStep, axes.y.offset, axes.x.offset, axes.xLabelDivisor);
}
