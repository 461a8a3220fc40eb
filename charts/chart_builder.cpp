/*
 * Turns reference curves and a child's measurements into drawing commands, which are appended to
 * the chart's list and not painted here. The builder keeps references to the job's request, engine
 * data, curves and output, so these must outlive it. Line_Fill reads the output's curve table,
 * which has to be filled beforehand, while Place adds the markers and remembers the last one for
 * the track. The row readers take their values from the opener's visit table.
 */
#include "charts/chart_builder.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "charts/chart_source.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/text.h"

namespace {

// Curves are not drawn towards points below the plot.
constexpr int kBelowPlot = PlotBaseline + 1;
// Curve labels sit right of and above the curve's last point.
constexpr QPoint kCurveLabelOffset{10, -10};

}  // namespace

ChartBuilder::ChartBuilder(const ChartJob& job)
    : req_(job.request),
      code_(job.code),
      engine_(job.engine),
      curves_(job.curves),
      table_(job.table),
      more_(job.more),
      out_(job.out),
      draw_(job.out.ops, job.request.scaleFactor) {
  if (req_.visits) {
    visits_ = &req_.visits->visitTable();
    birth_ = req_.visits->birthDate();
  } else {
    // Without an opener the readers get the builder's own default table, so visits_ is never null;
    // birth_ stays an invalid date.
    visits_ = &noVisits_;
  }
}

void ChartBuilder::OutOfRange() {
  draw_.Text(0, 0, LangOr(LangText::ChartOutOfRange), Qt::black, false);
  ++out_.outOfRangeMessages;
}

void ChartBuilder::Place(int x, int y, bool shows, bool track) {
  ChartMark mark;
  mark.at = {x, y};
  mark.shown = shows;
  if (track && shows && previousShown_) {
    draw_.Line(previous_.x(), previous_.y(), x, y, Qt::black, 2);
    mark.joined = true;
  }
  if (shows)
    draw_.ZeichneRechteck(x, y);
  else
    OutOfRange();
  out_.marks.push_back(mark);
  // Stored for hidden points too: after shown, hidden, shown the third point gets no line, so the
  // track breaks instead of bridging the gap.
  previousShown_ = shows;
  previous_ = mark.at;
}

void ChartBuilder::Line_Fill(int first, int last) {
  const bool percent = code_.percent;
  const bool oneSd =
      percent || code_.indicator == Indicator::Whz || code_.indicator == Indicator::Baz;
  const bool threeSd = !percent;
  out_.firstRow = first;
  out_.lastRow = last;
  const CurveTable& t = out_.table;
  // Each pass joins row p to p + 1, so row last must exist; when first equals last nothing is
  // drawn, not even labels.
  for (int p = first; p < last; ++p) {
    const CurvePoint& a = t[p];
    const CurvePoint& b = t[p + 1];
    const bool atEnd = p + 1 == last;
    auto curve = [&](int32_t CurvePoint::*y, const QColor& color, int width, const char* zLabel,
                     const char* pLabel) {
      // Only the segment's end is tested: an end at y 345, on the baseline, is drawn, one at 346
      // is not. The label is placed either way.
      if (b.*y < kBelowPlot) draw_.Line(a.x, a.*y, b.x, b.*y, color, width);
      if (atEnd)
        draw_.Text(b.x + kCurveLabelOffset.x(), b.*y + kCurveLabelOffset.y(),
                   QString::fromLatin1(percent ? pLabel : zLabel), color);
    };
    curve(&CurvePoint::y_med, kMedianGreen, 3, "Median", "50th");
    if (oneSd) {
      curve(&CurvePoint::y_lo1, kOneSdOrange, 2, "- 1 SD", "15th");
      curve(&CurvePoint::y_hi1, kOneSdOrange, 2, "+ 1 SD", "85th");
    }
    curve(&CurvePoint::y_lo2, kTwoSdRed, 2, "- 2 SD", " 3rd");
    curve(&CurvePoint::y_hi2, kTwoSdRed, 2, "+ 2 SD", "97th");
    if (threeSd) {
      curve(&CurvePoint::y_m3, Qt::black, 2, "- 3 SD", "");
      curve(&CurvePoint::y_p3, Qt::black, 2, "+ 3 SD", "");
    }
  }
}

double ChartBuilder::Cell(int column, int row) const {
  return ParseReal(visits_->text(column, row));
}

QChar ChartBuilder::FirstChar(int column, int row) const {
  const QString s = visits_->text(column, row);
  return s.isEmpty() ? QChar() : s.at(0);
}

int ChartBuilder::VisitAge(int row) const { return static_cast<int>(Visit(row).age_days); }

VisitRowInputs ChartBuilder::Visit(int row) const {
  return EngineInputsFromVisitRow(*visits_, row, birth_);
}

// An empty measure cell falls through to the saved position, as does any module other than "ia".
char ChartBuilder::ReplacedPosition() const {
  if (req_.activeModule == QLatin1String("ia") && req_.visits) {
    const QChar c = FirstChar(ChartVisitColumn::kMeasure, req_.visits->currentRow());
    if (!c.isNull()) return c.toLatin1();
  }
  return req_.saved.position;
}
