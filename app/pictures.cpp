/*
 * Paints the menu's logo, illustration and button icons with QPainter onto transparent pixmaps.
 * The logo scales with the size asked for and the illustration fits its curves into a plot area
 * inside fixed margins, while the icons share one helper that hands a prepared 32 by 32 painter to
 * a drawing function. Nothing is cached, so each call paints anew, and a GUI application object
 * must exist first because QPixmap needs one.
 */
#include "app/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {

const QColor kBrand(20, 127, 184);

// A new pixmap has undefined contents, so it must be filled before anything is drawn on it.
QPixmap Blank(int w, int h) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QPixmap LogoPicture(int size, bool mirrored) {
  QPixmap pixmap = Blank(size, size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kBrand);
  p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
  if (mirrored) {
    // Together these map x to size - x: at size 64 the curve's start moves from 9.6 to 54.4. In
    // the opposite order the drawing would land left of the pixmap. The tile is symmetrical and
    // already drawn.
    p.translate(size, 0);
    p.scale(-1, 1);
  }
  // A rising growth curve with a measuring point.
  QPainterPath curve;
  curve.moveTo(size * 0.15, size * 0.80);
  curve.cubicTo(size * 0.40, size * 0.75, size * 0.55, size * 0.35, size * 0.85, size * 0.22);
  p.setPen(QPen(Qt::white, size / 12.0, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(254, 179, 37));
  p.drawEllipse(QPointF(size * 0.55, size * 0.50), size / 10.0, size / 10.0);
  return pixmap;
}

QPixmap GrowthIllustration(int width, int height) {
  QPixmap pixmap = Blank(width, height);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Leaves 12 on the left and at the bottom and 6 at the top and on the right: 233 by 129 gives a
  // plot from 12 to 227 and from 6 to 117.
  const QRectF plot(12, 6, width - 18, height - 18);
  p.setPen(QPen(QColor(200, 200, 200), 1));
  for (int i = 1; i < 6; ++i) {
    const double x = plot.left() + plot.width() * i / 6;
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  p.drawLine(plot.bottomLeft(), plot.topLeft());
  // Reference curves from -3 to +3 SD, in the chart's colours.
  const QColor colours[] = {Qt::black, Qt::red, QColor(0, 128, 0), Qt::red, Qt::black};
  const double offsets[] = {-0.30, -0.15, 0.0, 0.15, 0.30};
  for (int c = 0; c < 5; ++c) {
    QPainterPath path;
    for (int i = 0; i <= 40; ++i) {
      const double t = i / 40.0;
      // A height share counted up from the bottom: the root rises fast and then flattens, and the
      // curves fan out as the offset grows from 0.4 to 1.0 of its value. The lowest starts at 0.15
      // - 0.12 = 0.03 and the highest ends at 1.00, which the factor 0.8 below keeps inside the
      // plot.
      const double y = 0.15 + 0.55 * std::sqrt(t) + offsets[c] * (0.4 + 0.6 * t);
      const QPointF point(plot.left() + t * plot.width(), plot.bottom() - y * plot.height() * 0.8);
      if (i == 0)
        path.moveTo(point);
      else
        path.lineTo(point);
    }
    p.setPen(QPen(colours[c], c == 2 ? 2 : 1));
    p.drawPath(path);
  }
  // A child's visits.
  p.setPen(Qt::NoPen);
  p.setBrush(kBrand);
  // Shares of the plot's width and height, the latter without the curves' factor of 0.8.
  const double visits[][2] = {{0.05, 0.28}, {0.2, 0.42}, {0.4, 0.52}, {0.6, 0.55}, {0.8, 0.64}};
  for (const auto& v : visits)
    p.drawEllipse(QPointF(plot.left() + v[0] * plot.width(), plot.bottom() - v[1] * plot.height()),
                  3.5, 3.5);
  return pixmap;
}

namespace {

QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap = Blank(32, 32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return QIcon(pixmap);
}

}  // namespace

QIcon CalculatorIcon() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(230, 230, 230));
    p.drawRoundedRect(QRectF(6, 2, 20, 28), 3, 3);
    p.setBrush(QColor(135, 206, 250));
    p.drawRect(QRectF(9, 5, 14, 7));
    p.setBrush(kBrand);
    // The keys start at 9, 14 and 19 and are 3.5 wide, so the last ends at 22.5, within the
    // display's right edge at 23.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) p.drawRect(QRectF(9 + c * 5, 15 + r * 5, 3.5, 3.5));
  });
}

QIcon ChildIcon() {
  return Drawn([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBrand);
    p.drawEllipse(QPointF(16, 8), 5, 5);
    p.drawRoundedRect(QRectF(10, 14, 12, 16), 4, 4);
  });
}

QIcon SurveyIcon() {
  return Drawn([](QPainter& p) {
    p.setPen(Qt::NoPen);
    const QColor colours[] = {kBrand, QColor(0, 128, 0), QColor(254, 179, 37)};
    // Heads are centred at 7, 16 and 25; each body starts 3.5 to the left of its head's centre and
    // is 7 wide.
    for (int i = 0; i < 3; ++i) {
      p.setBrush(colours[i]);
      p.drawEllipse(QPointF(7 + i * 9, 10), 3.5, 3.5);
      p.drawRoundedRect(QRectF(3.5 + i * 9, 15, 7, 13), 3, 3);
    }
  });
}

QIcon AboutIcon() {
  return Drawn([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBrand);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // Text is drawn with the pen, so with NoPen still set the letter would not appear.
    p.setPen(Qt::white);
    QFont font("Liberation Serif", 16, QFont::Bold);
    p.setFont(font);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, "i");
  });
}
