// Plays a chart's drawing commands on a painter: the screen image
// at scale 1, the printer (or a PDF) at scale 7.
#pragma once

#include <QImage>
#include <QPainter>

#include "charts/growth_curves.h"

// Coordinates, pen widths, the marker's border and the grid dots are
// multiplied by scaleFactor, so paper looks like the screen; font sizes are
// in points, so the device's resolution decides their size.
void PaintChart(const std::vector<ChartOp>& ops, QPainter& painter, int scaleFactor);
void PaintGrowthChart(const GrowthChart& chart, QPainter& painter, int scaleFactor);

// A white picture of the chart's size at 96 dots per inch (times the scale
// factor), so that point sizes come out as on the designer's screen.
QImage NewChartImage(int scaleFactor = 1);
// The same for a picture of another size in screen units.
QImage NewChartImage(QSize size, int scaleFactor);

// The family every chart text asks for.
inline constexpr const char* kChartFontFamily = "Times New Roman";
