#include "charts/chart_painting.h"

#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <algorithm>
#include <cstdlib>

namespace {

// 96 dots per inch.
constexpr int kScreenDotsPerMeter = 3780;

// Pens are as wide as on the screen at the paper's scale, so that a print at
// 600 dpi does not shrink every line to a hairline.
QPen PenOf(const ChartOp& op, int scaleFactor) {
  QPen pen(op.color, op.width * scaleFactor, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (op.width <= 1) pen.setCapStyle(Qt::FlatCap);
  if (op.style == Qt::DashDotLine) {
    // The classic dash-dot of one-pixel pens: 9 on, 6 off, 3 on, 6 off.
    pen.setDashPattern({9, 6, 3, 6});
  } else {
    pen.setStyle(op.style);
  }
  return pen;
}

bool SamePen(const ChartOp& a, const ChartOp& b) {
  return a.color == b.color && a.width == b.width && a.style == b.style;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

QImage NewChartImage(int scaleFactor) {
  return NewChartImage(QSize(kChartImageWidth, kChartImageHeight), scaleFactor);
}

QImage NewChartImage(QSize size, int scaleFactor) {
  QImage image(size * scaleFactor, QImage::Format_RGB32);
  image.setDotsPerMeterX(kScreenDotsPerMeter * scaleFactor);
  image.setDotsPerMeterY(kScreenDotsPerMeter * scaleFactor);
  image.fill(Qt::white);
  return image;
}

void PaintGrowthChart(const GrowthChart& chart, QPainter& painter, int scaleFactor) {
  PaintChart(chart.ops, painter, scaleFactor);
}

void PaintChart(const std::vector<ChartOp>& ops, QPainter& painter, int scaleFactor) {
  const int sf = scaleFactor;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setBrush(Qt::NoBrush);
  const ChartOp* penOp = nullptr;
  for (const ChartOp& op : ops) {
    switch (op.kind) {
      case ChartOp::Kind::Fill:
        painter.fillRect(QRect(0, 0, op.a.x() * sf, op.a.y() * sf), Qt::white);
        break;
      case ChartOp::Kind::Line: {
        if (!penOp || !SamePen(*penOp, op)) {
          painter.setPen(PenOf(op, sf));
          penOp = &op;
        }
        const QPoint a = op.a * sf;
        QPoint b = op.b * sf;
        // A one-pixel line stops short of its end point, as on the
        // designer's canvas; only visible on axis-parallel lines.
        if (op.width <= 1 && (a.x() == b.x() || a.y() == b.y()) && a != b)
          b -= QPoint(Sign(b.x() - a.x()), Sign(b.y() - a.y())) * sf;
        painter.drawLine(a, b);
        break;
      }
      case ChartOp::Kind::Text: {
        QFont font(QString::fromLatin1(kChartFontFamily));
        font.setStyleHint(QFont::Serif);
        font.setPointSize(op.pointSize);
        font.setBold(op.bold);
        painter.setFont(font);
        const QFontMetrics metrics = painter.fontMetrics();
        const QPoint at = op.scaled ? op.a * sf : op.a;
        // Text is written on the white brush, covering what lies beneath.
        if (op.opaque)
          painter.fillRect(QRect(at, QSize(metrics.horizontalAdvance(op.text), metrics.height())),
                           Qt::white);
        painter.setPen(op.color);
        penOp = nullptr;
        painter.drawText(at + QPoint(0, metrics.ascent()), op.text);
        break;
      }
      case ChartOp::Kind::Marker: {
        // An 8 x 8 box with a border one unit wide, at the paper's scale too.
        const QRect box((op.a - QPoint(4, 4)) * sf, QSize(8, 8) * sf);
        painter.fillRect(box, Qt::black);
        painter.fillRect(box.adjusted(sf, sf, -sf, -sf), kMarkerBlue);
        break;
      }
      case ChartOp::Kind::Dot:
        // Two by one units, so the grid does not vanish on paper.
        painter.fillRect(QRect(op.a.x() - sf, op.a.y(), 2 * sf, sf), Qt::black);
        break;
      case ChartOp::Kind::Rect:
      case ChartOp::Kind::Ellipse: {
        const QPoint a = op.a * sf;
        const QPoint b = op.b * sf;
        const QRect box(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                        std::abs(b.y() - a.y()));
        if (box.width() <= 0 || box.height() <= 0) break;
        if (op.kind == ChartOp::Kind::Rect && !op.outline) {
          painter.fillRect(box, op.fill);
          break;
        }
        painter.setPen(op.outline ? QPen(op.color, 1) : QPen(Qt::NoPen));
        penOp = nullptr;
        painter.setBrush(op.fill);
        // The border's pixels lie on the box's first and last row and column.
        if (op.kind == ChartOp::Kind::Rect)
          painter.drawRect(box.adjusted(0, 0, -1, -1));
        else
          painter.drawEllipse(box.adjusted(0, 0, -1, -1));
        painter.setBrush(Qt::NoBrush);
        break;
      }
    }
  }
  painter.restore();
}
