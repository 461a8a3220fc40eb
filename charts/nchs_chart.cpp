// The NCHS 1977 reference charts: weight-for-age, length/height-for-age and
// weight-for-length/height, every curve from the median and the two half
// deviations; every visit on axes fitted to the visits.
#include <algorithm>
#include <cmath>

#include "charts/chart_builder.h"
#include "charts/chart_source.h"
#include "common/language_entries.h"

namespace {

constexpr int kLastMonth = 216;  // 18 years
constexpr int kYears = 18;
// "months" is wider than "cm".
constexpr QPoint kMonthsCaptionAt{kXCaptionAt.x() - 6, kXCaptionAt.y()};
constexpr int kTickHalf = 3;
// Weight-for-length/height: 5.3 units a centimetre from 50 cm.
constexpr int kFirstCm = 50;
constexpr double kUnitsPerCm = 5.3;
// Below and above 24 months the length and the height reference.
constexpr int kLastLengthCm = 85;
constexpr int kLengthAgeDays = 296;
constexpr int kHeightAgeDays = 1000;
// Visits whose z-score lies further out are not plotted.
constexpr double kUsableZ = 6;
// The fitted y axis gets about sixteen labels, the fitted x axis 25.
constexpr int kYLabels = 16;
constexpr double kXLabels = 25.0;

class NchsChart : public ChartBuilder {
 public:
  using ChartBuilder::ChartBuilder;

  void Draw() {
    // The reference has no weight-for-length, BMI or the four further
    // indicators: the frame only.
    if (!Info(code_.indicator).nchs || code_.weightForLength()) return;
    if (code_.multiple)
      Visits();
    else
      Single();
  }

 private:
  // The y scale of a single-visit chart over 0..range, `top` at the top.
  void YScale(int range, int top, int labelStep, int labelX) {
    for (int i = 0; i <= range; ++i) {
      const int yi = ChartRound(i * static_cast<double>(kPlotHeight) / range + kPlotTop);
      if (i % 5 == 0) draw_.Line(kPlotLeft - kTickHalf, yi, kPlotLeft + kTickHalf, yi);
      if (i % labelStep == 0)
        draw_.Text(
            labelX,
            ChartRound(i * static_cast<double>(kPlotHeight) / range + (kPlotTop - kYLabelRaise)),
            QString::number(top - i));
    }
  }

  // Ticks crossing the axis.
  void XTick(int x) { draw_.Line(x, PlotBaseline + kTickHalf, x, PlotBaseline - kTickHalf); }

  void AgeXScale() {
    for (int k = 0; k <= kYears; ++k) {
      XTick(ChartRound(k * static_cast<double>(kPlotWidth) / kYears + kPlotLeft));
      draw_.Text(
          ChartRound(k * static_cast<double>(kPlotWidth) / kYears + (kPlotLeft - kXLabelShift)),
          PlotBaseline + kXLabelDrop, QString::number(k));
    }
  }

  // The opener's measurement.
  void Single() {
    const SavedInputs& s = req_.saved;
    CurveTable& t = out_.table;
    if (code_.byAge()) {
      const bool wa = code_.indicator == Indicator::Waz;
      draw_.Text(kXCaptionAt.x(), kXCaptionAt.y(), LangOr(LangText::ChartYears));
      // Weight 0..90 kg, length/height 50..190 cm.
      const AxisScale scale = wa ? AxisScale{90, 10, 5, 0} : AxisScale{140, 10, 5, 50};
      draw_.Text(kYUnitX, wa ? 18 : 15, wa ? QStringLiteral("kg") : QStringLiteral("cm"));
      // Three-digit labels start further left.
      YScale(scale.range, scale.offset + scale.range, scale.labelStep,
             wa ? kYLabelX : kYLabelX - 3);
      AgeXScale();
      const ChartAxes axes{scale, {}, 1};
      auto y = [&axes](double v) { return axes.Y(v); };
      // The reference curves do not depend on the child's oedema, but the
      // engine gives no weight curves for a child with oedema: step without.
      engine_.oedema = 'n';
      for (int m = 1; m <= kLastMonth; ++m) {
        engine_.age_days = m * kDaysPerMonth;
        Run();
        t[m - 1].x = ChartRound(static_cast<double>(kPlotWidth) / kYears * m / 12) + kPlotLeft;
        FillRow(t[m - 1], wa ? curves_[Indicator::Waz] : curves_[Indicator::Haz], y, true, true);
      }
      Line_Fill(0, kLastMonth - 2);

      engine_.oedema = s.oedema;
      engine_.age_days = s.age_days;
      engine_.weight_g = s.weight_g;
      engine_.height_x1000 = s.height_x1000;
      Run();
      const int x =
          ChartRound(static_cast<double>(kPlotWidth) / kYears * (s.age_days / kDaysPerMonth) / 12) +
          kPlotLeft;
      const int py = wa ? axes.Y(s.weight_g / 1000.0) : axes.Y(s.height_x1000 / 1000.0);
      Place(x, py, Computed(wa ? engine_.z[Indicator::Waz] : engine_.z[Indicator::Haz]), false);
      return;
    }

    // Weight-for-length/height over 50..145 cm (boys) or 50..137 cm (girls).
    draw_.Text(kXCaptionAt.x(), kXCaptionAt.y(), QStringLiteral("cm"));
    draw_.Text(kYUnitX, 15, QStringLiteral("kg"));
    // Weight 0..45 kg.
    const AxisScale scale{45, 5, 5, 0};
    YScale(scale.range, scale.offset + scale.range, scale.labelStep, kYLabelX);
    for (int l = kFirstCm; l <= 150; ++l) {
      if (l % 5 == 0) XTick(ChartRound(kUnitsPerCm * (l - 49) + 25));
      if (l % 10 == 0)
        draw_.Text(ChartRound(kUnitsPerCm * (l - 49) + 20), PlotBaseline + kXLabelDrop,
                   QString::number(l));
    }
    const int lmax = engine_.sex == 'm' ? 145 : 137;
    const ChartAxes axes{scale, {}, 1};
    auto y = [&axes](double v) { return axes.Y(v); };
    engine_.oedema = 'n';  // as above: curves whatever the child's oedema
    for (int l = kFirstCm; l <= lmax; ++l) {
      engine_.height_x1000 = l * 1000;
      engine_.age_days = l <= kLastLengthCm ? kLengthAgeDays : kHeightAgeDays;
      Run();
      t[l - kFirstCm].x = ChartRound((l - kFirstCm) * kUnitsPerCm) + kPlotLeft;
      FillRow(t[l - kFirstCm], curves_[Indicator::Whz], y, true, true);
    }
    Line_Fill(0, lmax - kFirstCm);

    engine_.oedema = s.oedema;
    engine_.age_days = s.age_days;
    engine_.weight_g = s.weight_g;
    engine_.height_x1000 = s.height_x1000;
    Run();
    const int x = ChartRound((s.height_x1000 / 1000.0 - kFirstCm) * kUnitsPerCm) + kPlotLeft;
    Place(x, axes.Y(s.weight_g / 1000.0), Computed(engine_.z[Indicator::Whz]), false);
  }

  // All usable visits on axes fitted to them.
  void Visits() {
    using namespace ChartVisitColumn;
    const Indicator ind = code_.indicator;
    const int zColumn = Info(ind).visit_column;
    const int valueColumn = ind == Indicator::Haz ? kLength : kWeight;
    const bool byAge = code_.byAge();
    const CurveBlock& block = curves_[ind];
    auto usable = [&](int r) {
      return !visits_->text(kDate, r).isEmpty() && std::fabs(Cell(zColumn, r)) <= kUsableZ;
    };
    int n = 0;
    while (usable(n + 1)) ++n;
    n = std::max(n, 1);

    // y bounds: the first and last visit, widened to 3 deviations of the
    // upper half around the median at their ages (or heights).
    double lo = Cell(valueColumn, 1);
    double hi = Cell(valueColumn, n);
    const int age1 = VisitAge(1);
    const int ageN = VisitAge(n);
    const double height1 = Cell(kLength, 1);
    const double heightN = Cell(kLength, n);
    engine_.age_days = age1;
    if (!byAge) engine_.height_x1000 = EngineThousandths(height1);
    Run();
    lo = std::min(lo, block.p50 - 3 * (block.p97 - block.p50) / kSdDivisor - 1);
    engine_.age_days = ageN;
    if (!byAge) engine_.height_x1000 = EngineThousandths(heightN);
    Run();
    hi = std::max(hi, block.p50 + 3 * (block.p97 - block.p50) / kSdDivisor + 1);

    int xlo, xhi;
    if (byAge) {
      xlo = ChartTrunc(age1 / kDaysPerMonth) - 1;
      xhi = ChartTrunc(ageN / kDaysPerMonth) + 1;
    } else {
      xlo = ChartTrunc(height1) - 1;
      xhi = ChartTrunc(heightN) + 1;
    }
    const int span = xhi - xlo;

    // Both captions where "months" fits.
    draw_.Text(kMonthsCaptionAt.x(), kMonthsCaptionAt.y(),
               byAge ? QStringLiteral("months") : QStringLiteral("cm"));
    draw_.Text(kYUnitX, 15, ind == Indicator::Haz ? QStringLiteral("cm") : QStringLiteral("kg"));

    const int l0 = ChartTrunc(lo);
    const int l1 = ChartTrunc(hi);
    const double ys = static_cast<double>(kPlotHeight) / (l1 - l0 + 1);
    const int step = std::max(1, ChartTrunc((hi - lo) / kYLabels) + 1);
    // The multiples of step in l0 + 1 .. l1.
    const long long firstMultiple =
        static_cast<long long>(std::ceil(static_cast<double>(l0 + 1) / step)) * step;
    for (long long v = firstMultiple; v <= l1; v += step) {
      const int yv = ChartRound(PlotBaseline - (v - l0) * ys);
      draw_.Line(kPlotLeft - kTickHalf, yv, kPlotLeft + kTickHalf, yv);
      draw_.Text(kYLabelX, yv - kYLabelRaise, QString::number(v));
    }

    const double xs = static_cast<double>(kPlotWidth) / span;
    const int kstep = ChartTrunc(span / kXLabels) + 1;
    for (int k = 1; k <= span; ++k) {
      if (k % kstep != 0) continue;
      XTick(ChartRound(k * xs + kPlotLeft));
      draw_.Text(ChartRound(k * xs + (kPlotLeft - kXLabelShift)), PlotBaseline + kXLabelDrop,
                 QString::number(xlo + k));
    }

    // The table holds the curve steps of at most kCurveTableRows values.
    const int steps = std::min(span, kCurveTableRows);
    auto y = [&](double v) { return ChartRound(PlotBaseline - ys * (v - l0)); };
    CurveTable& table = out_.table;
    const char childOedema = engine_.oedema;
    engine_.oedema = 'n';  // curves whatever the child's oedema
    // Steps where the reference has no value (a length below the table) are
    // left out of the curves rather than drawn from zero.
    int firstWithValues = -1;
    for (int k = 1; k <= steps; ++k) {
      if (byAge)
        engine_.age_days = (k + xlo) * kDaysPerMonth;
      else
        engine_.height_x1000 = (k + xlo) * 1000;
      Run();
      table[k - 1].x = ChartRound(xs * k) + kPlotLeft;
      FillRow(table[k - 1], block, y, true, true);
      if (firstWithValues < 0 && block.p50 != 0) firstWithValues = k - 1;
    }
    Line_Fill(std::max(firstWithValues, 0), steps - 1);
    engine_.oedema = childOedema;

    // Every counted visit is plotted.
    QPoint previous;
    for (int r = 1; r <= n; ++r) {
      const double value = Cell(valueColumn, r);
      const int x =
          byAge ? ChartRound(xs * (VisitAge(r) - xlo * kDaysPerMonth) / kDaysPerMonth) + kPlotLeft
                : ChartRound((Cell(kLength, r) - xlo) * xs) + kPlotLeft;
      const int py = y(value);
      draw_.ZeichneRechteck(x, py);
      ChartMark mark;
      mark.at = {x, py};
      mark.shown = true;
      if (r > 1) {
        draw_.Line(previous.x(), previous.y(), x, py);
        mark.joined = true;
      }
      out_.marks.push_back(mark);
      previous = mark.at;
    }
  }
};

}  // namespace

void DrawNchsChart(const ChartJob& job) { NchsChart(job).Draw(); }
