#include "milestones/ui/milestone_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace {

// The main menu's colours.
const QColor kBrand(20, 127, 184);
const QColor kFurniture(254, 179, 37);
const QColor kFloor(170, 170, 170);

// A figure in a 100 x 100 box: a head and limbs as strokes through points.
struct Figure {
  QPointF head;
  std::vector<std::vector<QPointF>> limbs;  // torso first
};

Figure FigureOf(int k) {
  switch (k) {
    case 1:  // sitting, back straight, legs forward
      return {{38, 30},
              {{{38, 42}, {38, 72}},
               {{38, 72}, {62, 74}, {80, 86}},
               {{38, 72}, {58, 80}, {74, 90}},
               {{38, 50}, {50, 62}, {56, 70}}}};
    case 2:  // standing, both hands on the table
      return {{42, 16},
              {{{42, 28}, {42, 58}},
               {{42, 58}, {40, 76}, {40, 92}},
               {{42, 58}, {48, 76}, {50, 92}},
               {{42, 34}, {56, 44}, {66, 50}},
               {{42, 36}, {54, 48}, {66, 52}}}};
    case 3:  // on hands and knees
      return {{78, 40},
              {{{68, 50}, {30, 52}},
               {{30, 52}, {26, 72}, {14, 76}},
               {{32, 52}, {36, 74}, {22, 78}},
               {{66, 50}, {68, 76}},
               {{62, 50}, {60, 76}}}};
    case 4:  // stepping along the table, one hand on it
      return {{42, 16},
              {{{42, 28}, {44, 58}},
               {{44, 58}, {34, 76}, {30, 92}},
               {{44, 58}, {54, 74}, {56, 92}},
               {{43, 34}, {56, 44}, {68, 50}},
               {{42, 36}, {32, 48}, {30, 58}}}};
    case 5:  // standing alone, arms out for balance
      return {{50, 16},
              {{{50, 28}, {50, 58}},
               {{50, 58}, {44, 76}, {44, 92}},
               {{50, 58}, {56, 76}, {56, 92}},
               {{50, 34}, {36, 42}, {28, 36}},
               {{50, 34}, {64, 42}, {72, 36}}}};
    default:  // walking alone
      return {{50, 16},
              {{{50, 28}, {52, 58}},
               {{52, 58}, {40, 74}, {34, 92}},
               {{52, 58}, {62, 74}, {66, 92}},
               {{51, 34}, {38, 40}, {30, 34}},
               {{51, 34}, {66, 44}, {74, 40}}}};
  }
}

}  // namespace

QPixmap MilestonePicture(int k, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);

  // A square drawing area in the middle of the picture.
  const double side = std::min(size.width(), size.height()) - 8;
  p.translate((size.width() - side) / 2, (size.height() - side) / 2);
  p.scale(side / 100, side / 100);

  p.setPen(QPen(kFloor, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 94), QPointF(96, 94));
  if (k == 2 || k == 4) {
    // The stable object the child holds on to.
    p.setPen(Qt::NoPen);
    p.setBrush(kFurniture);
    p.drawRoundedRect(QRectF(66, 48, 28, 8), 2, 2);
    p.drawRect(QRectF(70, 56, 5, 38));
    p.drawRect(QRectF(85, 56, 5, 38));
  }

  const Figure figure = FigureOf(k);
  p.setBrush(Qt::NoBrush);
  for (size_t i = 0; i < figure.limbs.size(); ++i) {
    p.setPen(QPen(kBrand, i == 0 ? 11 : 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path(figure.limbs[i].front());
    for (size_t j = 1; j < figure.limbs[i].size(); ++j) path.lineTo(figure.limbs[i][j]);
    p.drawPath(path);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(kBrand);
  p.drawEllipse(figure.head, 9, 9);
  return pixmap;
}
