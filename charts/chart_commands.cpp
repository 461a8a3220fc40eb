/*
 * Appends a chart's background, title, axes, scales and grid dots to the list of drawing commands.
 * The list keeps the order of the calls, so Fill has to come first or it would cover what was
 * added before it. Positions stay in screen units except for the dots, which are scaled to device
 * pixels here.
 */
#include "charts/chart_commands.h"

#include <algorithm>
#include <cmath>

#include "engine/indicators.h"

namespace {

constexpr QPoint kTitleAt{260, 1};
constexpr int kTitlePointSize = 13;
// The axes reach a little past the plot.
constexpr int kYAxisTop = 30;
constexpr int kXAxisStart = 10;

}  // namespace

void ChartCommands::Fill() {
  ChartOp op;
  op.kind = ChartOp::Kind::Fill;
  op.a = {kChartImageWidth, kChartImageHeight};
  ops_.push_back(op);
}

void ChartCommands::Title(const QString& text) {
  Text(kTitleAt.x(), kTitleAt.y(), text);
  // Text has just appended its command, so back() is the title.
  ops_.back().pointSize = kTitlePointSize;
  ops_.back().bold = true;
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
    // i counts down from the top: with yRange 30 a unit is 10 high, so i = 10 lies at y 145 and,
    // with yOffset 0, is labelled 20.
    const int yi = ChartRound(i * ys + kPlotTop);
    if (i % yTickStep == 0) Line(kPlotLeft - 3, yi, kPlotLeft + 3, yi);
    if (i % yLabelStep == 0) {
      Text(kYLabelX, ChartRound(i * ys + (kPlotTop - kYLabelRaise)),
           QString::number(yOffset + yRange - i));
      // Grid dots along every labelled value but the lowest.
      if (i != yRange) {
        for (int j = xOffset + 1; j <= xOffset + xRange; ++j) {
          // Scaled before rounding, so a dot lands on the nearest device pixel, not the nearest
          // screen unit.
          const int u =
              ChartRound((static_cast<double>(j - xOffset) * kPlotWidth / xRange + kPlotLeft) * sf);
          const int v = ChartRound((i * ys + kPlotTop) * sf);
          Dot(u, v);
        }
      }
    }
  }
  const double xs = static_cast<double>(kPlotWidth) / xRange;
  // The steps are tested on l itself, not on its distance from xOffset: with offset 5 and label
  // step 12 the first label is at 12.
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
