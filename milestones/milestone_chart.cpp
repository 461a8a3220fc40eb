/*
 * Turns one visit's milestones into a picture in three steps: the table is read into a snapshot,
 * the snapshot becomes a list of drawing commands in screen units, and the list is played on a
 * painter at a scale. Each step works from the result of the one before, so scale and device
 * matter only in the last. Commands are played in list order, and later ones cover earlier ones.
 * Milestones are numbered from 1, their arrays from 0.
 */
#include "milestones/milestone_chart.h"

#include <QFont>
#include <QFontMetrics>
#include <QPen>

#include "common/language_entries.h"
#include "engine/indicators.h"

namespace {

// 96 dots per inch.
constexpr int kScreenDotsPerMeter = 3780;

int Round(double v) { return static_cast<int>(RoundHalfEven(v)); }

int MonthX(double months) { return Round((months - 3) * kUnitsPerMonth + 38); }

constexpr LangText kTitles[kMilestoneCount] = {
    LangText::MilestoneTitle1, LangText::MilestoneTitle2, LangText::MilestoneTitle3,
    LangText::MilestoneTitle4, LangText::MilestoneTitle5, LangText::MilestoneTitle6};

const char* const kLegend[6] = {
    "Grey = Child not assessed",
    "Blue = Child did not achieve milestone, and age lies below or inside the milestone windows",
    "Red = Child did not achieve milestone, and age lies above the milestone window",
    "Green = Child achieved milestone",
    "Lime = Child achieved milestone but age lies above the milestone window (or a former "
    "\"Red\")",
    "Rose = Child not assessed and a former \"Red\"",
};

// Appends to the caller's list. A reference returned by text or add holds only until the next
// command is appended, as the vector may then move its elements.
class Commands {
 public:
  explicit Commands(std::vector<MilestoneOp>& ops) : ops_(ops) {}
  void line(int x1, int y1, int x2, int y2, const QColor& pen, int width) {
    MilestoneOp& op = add(MilestoneOp::Kind::Line);
    op.a = {x1, y1};
    op.b = {x2, y2};
    op.pen = pen;
    op.width = width;
  }
  void rect(MilestoneOp::Kind kind, int x1, int y1, int x2, int y2, const QColor& brush) {
    MilestoneOp& op = add(kind);
    op.a = {x1, y1};
    op.b = {x2, y2};
    op.brush = brush;
  }
  MilestoneOp& text(int x, int y, const QString& text, int pointSize, bool bold = false) {
    MilestoneOp& op = add(MilestoneOp::Kind::Text);
    op.a = {x, y};
    op.text = text;
    op.pointSize = pointSize;
    op.bold = bold;
    return op;
  }

 private:
  MilestoneOp& add(MilestoneOp::Kind kind) {
    MilestoneOp& op = ops_.emplace_back();
    op.kind = kind;
    return op;
  }
  std::vector<MilestoneOp>& ops_;
};

}  // namespace

QColor RgbOf(MilestoneColour colour) {
  switch (colour) {
    case MilestoneColour::Grey:
      return {211, 211, 211};
    case MilestoneColour::Blue:
      return {135, 206, 235};
    case MilestoneColour::Red:
      return {255, 20, 147};
    case MilestoneColour::Green:
      return {50, 205, 50};
    case MilestoneColour::Lime:
      return {0, 255, 127};
    case MilestoneColour::Rose:
      return {255, 182, 193};
  }
  return Qt::white;
}

MilestoneChartData SnapshotMilestoneChart(const TextTable& visits, int row, const QDate& birth,
                                          const MilestoneStates& shown) {
  MilestoneChartData data;
  // Without a readable age, -1 day counts as about -0.03 months: below every window end, so the
  // shown boxes cannot give Red or Lime, and the age mark lands near x = -57, outside the picture.
  data.ageDays = VisitAgeDays(visits, row, birth).value_or(-1);
  data.shown = shown;
  for (int k = 1; k <= kMilestoneCount; ++k) {
    data.earlier[k - 1] = EarlierVisits(visits, k, row, birth);
    data.titles[k - 1] = LangOr(kTitles[k - 1]);
  }
  for (int i = 0; i < 6; ++i) data.legend[i] = QString::fromUtf8(kLegend[i]);
  return data;
}

// Divides by the same days per month as EarlierVisits, so both ages compare with one window end.
// At 300 days, or 9.86 months, milestone 1 (end 9.4) is Red when assessed but not observed.
MilestoneColour ChartColourOf(const MilestoneChartData& data, int k) {
  return ColourOf(kMilestones[k - 1].windowEnd, data.ageDays / kDaysPerMonth, data.shown[k - 1],
                  data.earlier[k - 1]);
}

std::vector<MilestoneOp> BuildMilestoneChart(const MilestoneChartData& data) {
  std::vector<MilestoneOp> ops;
  Commands draw(ops);
  draw.line(27, 43, 27, kAxisY, Qt::black, 2);
  draw.line(27, kAxisY, 614, kAxisY, Qt::black, 2);
  draw.text(240, 6, QStringLiteral("Windows of achievement"), 15, true);

  for (int n = 3; n <= 21; ++n) {
    const int x = MonthX(n);
    draw.line(x, kAxisY, x, 332, Qt::black, 1);
    // Labels are placed by their left edge, so two digits must start further left of the tick: 9
    // starts at 224 for a tick at 226, 10 at 252 for a tick at 258.
    const int shift = n <= 9 ? 36 : 32;
    draw.text(Round((n - 3) * kUnitsPerMonth + shift), 336, QString::number(n), 10);
  }
  draw.text(289, 350, QStringLiteral("Age in months"), 10);

  // Not pinned to the axis: a visit before about 2.6 months lies left of it.
  const int ageX = MonthX(data.ageDays / kDaysPerMonth);
  draw.rect(MilestoneOp::Kind::Fill, ageX - 3, 320, ageX + 3, 325, kAgeMarkMaroon);

  for (int k = kMilestoneCount; k >= 1; --k) {
    const MilestoneBar& bar = kMilestoneBars[k - 1];
    const QColor colour = RgbOf(ChartColourOf(data, k));
    draw.rect(MilestoneOp::Kind::Rect, bar.left, bar.top, bar.right, bar.top + kBarHeight, colour);
    MilestoneOp& title = draw.text(bar.left, bar.top + 5, data.titles[k - 1], 10);
    title.kind = MilestoneOp::Kind::BarTitle;
    title.b = {bar.right, bar.top + 5};
    title.brush = colour;
  }

  const QColor maroon = kAgeMarkMaroon;
  auto errorBar = [&](int y, int centre, int half) {
    draw.line(centre - half, y, centre + half, y, maroon, 2);
    draw.line(centre - half, y - 4, centre - half, y + 4, maroon, 2);
    draw.line(centre + half, y - 4, centre + half, y + 4, maroon, 2);
  };
  // Drawn after the bars, because the inner half of each whisker lies on a bar whose fill would
  // cover it. Bar 1 gets whiskers from 60 to 66 and from 222 to 238.
  for (int k = kMilestoneCount; k >= 1; --k) {
    const MilestoneBar& bar = kMilestoneBars[k - 1];
    const int y = bar.top + 14;
    errorBar(y, bar.left, bar.startHalf);
    errorBar(y, bar.endCentre, bar.endHalf);
  }

  // Paired with the legend texts by index alone, so this order and that of kLegend must change
  // together.
  const MilestoneColour order[] = {MilestoneColour::Grey, MilestoneColour::Blue,
                                   MilestoneColour::Red,  MilestoneColour::Green,
                                   MilestoneColour::Lime, MilestoneColour::Rose};
  for (int i = 0; i < 6; ++i) {
    const int y = 370 + 14 * i;
    draw.rect(MilestoneOp::Kind::Fill, 10, y, 20, y + 6, RgbOf(order[i]));
    draw.text(25, 366 + 14 * i, data.legend[i], 8);
  }
  return ops;
}

QImage NewMilestoneImage(int scaleFactor) {
  QImage image(kMilestoneImageWidth * scaleFactor, kMilestoneImageHeight * scaleFactor,
               QImage::Format_RGB32);
  // The resolution grows with the pixel count, so a font set in points keeps its share of the
  // picture: 10 points are about 13 pixels at scale 1 and 93 at scale 7.
  image.setDotsPerMeterX(kScreenDotsPerMeter * scaleFactor);
  image.setDotsPerMeterY(kScreenDotsPerMeter * scaleFactor);
  image.fill(Qt::white);
  return image;
}

void PaintMilestoneChart(const std::vector<MilestoneOp>& ops, QPainter& painter, int scaleFactor) {
  const int sf = scaleFactor;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const MilestoneOp& op : ops) {
    const QPoint a = op.a * sf;
    const QPoint b = op.b * sf;
    switch (op.kind) {
      case MilestoneOp::Kind::Line:
        painter.setPen(QPen(op.pen, op.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawLine(a, b);
        break;
      case MilestoneOp::Kind::Fill:
        // A QRect made from two corners includes the second one, so one device pixel comes off
        // after scaling: 10 to 20 at scale 7 fills 70 to 139.
        painter.fillRect(QRect(a, b - QPoint(1, 1)), op.brush);
        break;
      case MilestoneOp::Kind::Rect: {
        const QRect area(a, b - QPoint(1, 1));
        painter.fillRect(area, op.brush);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height; the
        // shrinking keeps it on the filled area.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        break;
      }
      case MilestoneOp::Kind::Text:
      case MilestoneOp::Kind::BarTitle: {
        QFont font(QString::fromLatin1(kMilestoneChartFont));
        font.setStyleHint(QFont::Serif);
        font.setPointSize(op.pointSize);
        font.setBold(op.bold);
        painter.setFont(font);
        const QFontMetrics metrics = painter.fontMetrics();
        const int width = metrics.horizontalAdvance(op.text);
        QPoint at = a;
        if (op.kind == MilestoneOp::Kind::BarTitle) {
          const double left = op.a.x();
          const double right = op.b.x();
          // The text width is in device pixels, left and right are in screen units. For bar 1 (63
          // to 230) and a text 707 pixels wide at scale 7: 101 units, (167 - 101) / 2 + 63 = 96,
          // drawn at 672.
          at.setX(Round((right - left - static_cast<double>(width) / sf) / 2 + left) * sf);
        }
        if (op.brush.isValid())
          painter.fillRect(QRect(at, QSize(width, metrics.height())), op.brush);
        painter.setPen(Qt::black);
        // drawText takes the baseline, so the ascent is added to make the given point the top
        // edge.
        painter.drawText(at + QPoint(0, metrics.ascent()), op.text);
        break;
      }
    }
  }
  painter.restore();
}
