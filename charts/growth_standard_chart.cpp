// The growth-standard charts, told apart by a table of
// their axis ranges and the engine inputs their curves step with.
#include <algorithm>
#include <array>

#include "charts/chart_builder.h"
#include "charts/chart_source.h"
#include "common/language_entries.h"

namespace {

constexpr double kLengthHeightShift = 0.7;  // lying minus standing, cm
constexpr int kAgeLimit = 1857;             // days; the growth standard ends before
constexpr int kLastCurveDay = 1827;         // the age curves step by day up to five years
constexpr int kAgeChartYears = 5;
constexpr int kMonthsPerYear = 12;
// Length is measured lying up to two years, height standing afterwards.
constexpr int kLastLyingDay = 730;
constexpr int kTwoYearsX = kPlotLeft + kPlotWidth * 24 / (kAgeChartYears * kMonthsPerYear);
constexpr int kTwoYearsLineTop = 34;
constexpr int kTwoYearsLineBottom = 360;
constexpr QPoint kLengthLabelAt{120, 300};
constexpr QPoint kHeightLabelAt{385, 300};

struct GrowthStandardLayout {
  Indicator indicator;
  bool standing;
  ChartAxes axes;
  int yUnitY;
  // The 1 SD curves one deviation from the median, from the 3rd and 97th
  // percentiles, instead of the 15th and 85th.
  bool derivedOneSd;
  // The reference curves stepped without oedema (the engine gives no weight
  // curves for a child with oedema).
  bool curvesWithoutOedema;
  // A child with oedema gets no point.
  bool oedemaHidesPoint;
  // Where length turns into height: the dashed line and its two labels.
  bool marksTwoYears;
  // Length/height charts: the position and age their curves step with.
  char stepPosition;
  int stepAgeDays;
};

// Axes: y {range, label step, tick step, offset}, x {the same}, x divisor.
// Flags: derivedOneSd, curvesWithoutOedema, oedemaHidesPoint, marksTwoYears.
// clang-format off
const GrowthStandardLayout kLayouts[] = {
    {Indicator::Waz, false, {{30, 5, 5, 0},  {60, 12, 1, 0},  12}, 18,
     true,  true,  true,  false, 0,   0},
    {Indicator::Haz, false, {{85, 10, 5, 40}, {60, 12, 1, 0}, 12}, 15,
     false, false, false, true,  0,   0},
    {Indicator::Whz, false, {{25, 5, 5, 0},  {65, 10, 1, 45}, 1}, 18,
     false, true,  true,  false, 'l', 500},
    {Indicator::Whz, true,  {{25, 5, 5, 5},  {55, 10, 1, 65}, 1}, 18,
     false, true,  true,  false, 'h', 1000},
    {Indicator::Baz, false, {{15, 2, 1, 9},  {60, 12, 1, 0},  12}, 15,
     false, true,  true,  true,  0,   0},
};
// clang-format on

// The engine gives a further indicator's curves only with a measurement;
// any positive one will do, as for the substitute weight and height.
constexpr int32_t kSubstituteFurtherX1000 = 10000;

// The further indicators: by age like weight-for-age, oedema plays no part;
// their y axes are in the catalog.
constexpr GrowthStandardLayout FurtherLayout(Indicator indicator) {
  const ChartScale& y = Info(indicator).chart_y;
  GrowthStandardLayout layout{};
  layout.indicator = indicator;
  layout.axes = {{y.range, y.label_step, y.tick_step, y.offset}, {60, 12, 1, 0}, 12};
  layout.yUnitY = 18;
  return layout;
}
const auto kFurtherLayouts = [] {
  std::array<GrowthStandardLayout, kMeasurements.size()> layouts{};
  for (const MeasurementInfo& m : kMeasurementCatalog)
    layouts[static_cast<std::size_t>(m.measurement)] = FurtherLayout(m.indicator);
  return layouts;
}();

const GrowthStandardLayout& LayoutOf(const ParsedChartCode& code) {
  if (const MeasurementInfo* m = MeasurementOf(code.indicator))
    return kFurtherLayouts[static_cast<std::size_t>(m->measurement)];
  for (const GrowthStandardLayout& layout : kLayouts)
    if (layout.indicator == code.indicator && layout.standing == code.weightForHeight())
      return layout;
  return kLayouts[0];
}

int AgeX(double age) {
  return ChartRound(age / kDaysPerMonth * (kPlotWidth / kAgeChartYears) / kMonthsPerYear) +
         kPlotLeft;
}
bool InPlot(int y) { return kPlotTop < y && y < PlotBaseline; }

class GrowthStandardChart : public ChartBuilder {
 public:
  explicit GrowthStandardChart(const ChartJob& job)
      : ChartBuilder(job),
        layout_(LayoutOf(job.code)),
        further_(MeasurementOf(job.code.indicator)),
        byAge_(job.code.byAge()) {}

  void Draw() {
    const GrowthStandardLayout& l = layout_;
    if (l.marksTwoYears)
      draw_.Line(kTwoYearsX, kTwoYearsLineTop, kTwoYearsX, kTwoYearsLineBottom, Qt::black, 1,
                 Qt::DashDotLine);
    draw_.Text(kXCaptionAt.x(), kXCaptionAt.y(),
               byAge_ ? LangOr(LangText::ChartYears) : QStringLiteral("cm"));
    draw_.Text(kYUnitX, l.yUnitY, QString::fromLatin1(Info(l.indicator).unit));
    draw_.Achsenskalierung(l.axes);
    Curves();
    if (l.marksTwoYears) {
      draw_.Text(kLengthLabelAt.x(), kLengthLabelAt.y(), QStringLiteral("Length"));
      draw_.Text(kHeightLabelAt.x(), kHeightLabelAt.y(), QStringLiteral("Height"));
    }

    // An unknown date of birth leaves the age charts without any point.
    if (byAge_ && req_.saved.age_days < 0) return;
    if (code_.multiple)
      Visits();
    else
      One();
  }

 private:
  // The engine's z-score or percentile curves, one step a day or a
  // centimetre.
  void Curves() {
    const GrowthStandardLayout& l = layout_;
    const ChartAxes& axes = l.axes;
    const CurveBlock& block = curves_[l.indicator];
    auto y = [&axes](double v) { return axes.Y(v); };
    CurveTable& t = out_.table;
    int first = 0;
    int last = 0;
    if (byAge_) {
      // The further tables begin later; their curves begin with them.
      const int firstDay = further_ ? std::max(Info(l.indicator).section.first, 1) : 1;
      if (further_ && engine_.measured[further_->measurement] <= 0)
        engine_.measured[further_->measurement] = kSubstituteFurtherX1000;
      for (int i = firstDay; i <= kLastCurveDay; ++i) {
        engine_.age_days = i;
        if (l.curvesWithoutOedema) engine_.oedema = 'n';
        Run();
        t[i - 1].x = ChartRound(i * static_cast<double>(kPlotWidth) / kLastCurveDay) + kPlotLeft;
        FillRow(t[i - 1], block, y, false, l.derivedOneSd);
      }
      if (further_)
        engine_.measured[further_->measurement] = req_.saved.measured[further_->measurement];
      first = firstDay - 1;
      last = kLastCurveDay - 1;
    } else {
      const int firstCm = axes.x.offset;
      for (int cm = firstCm; cm <= firstCm + axes.x.range; ++cm) {
        engine_.height_x1000 = cm * 1000;
        engine_.position = l.stepPosition;
        engine_.age_days = l.stepAgeDays;
        engine_.oedema = 'n';
        Run();
        t[cm - firstCm].x = axes.X(cm);
        FillRow(t[cm - firstCm], block, y, false, l.derivedOneSd);
      }
      engine_.position = req_.saved.position;
      last = axes.x.range;
    }
    if (l.curvesWithoutOedema) engine_.oedema = req_.saved.oedema;
    // Without the second table (or with its file missing) the engine gave
    // no curves: nothing to join.
    if (further_ && block.p50 <= 0) return;
    Line_Fill(first, last);
  }

  bool Shows(int x, int y, int age, char oedema) const {
    const GrowthStandardLayout& l = layout_;
    bool shows = Computed(engine_.z[l.indicator]) && InPlot(y) && age < kAgeLimit;
    if (!byAge_) shows = shows && kPlotLeft - 1 < x && x < kPlotLeft + kPlotWidth + 1;
    if (l.oedemaHidesPoint) shows = shows && oedema != 'y';
    return shows;
  }

  // Length/height as it is plotted against age.
  static double AgeAdjusted(double h, char measure, int age) {
    if (measure == 'l' && age > kLastLyingDay) return h - kLengthHeightShift;
    if (measure == 'h' && age <= kLastLyingDay) return h + kLengthHeightShift;
    return h;
  }

  // The opener's measurement.
  void One() {
    if (further_) {
      const int age = req_.saved.age_days;
      const int32_t value = req_.saved.measured[further_->measurement];
      engine_.age_days = age;
      engine_.measured[further_->measurement] = value;
      Run();
      const int x = AgeX(age);
      const int y = layout_.axes.Y(value / 1000.0);
      Place(x, y, Shows(x, y, age, 'n'), false);
      return;
    }
    const ChartAxes& axes = layout_.axes;
    const SavedInputs& s = req_.saved;
    const int age = s.age_days;
    const double kg = s.weight_g / 1000.0;
    const double cm = s.height_x1000 / 1000.0;
    switch (code_.indicator) {
      case Indicator::Waz: {
        engine_.weight_g = s.weight_g;
        engine_.position = s.position;
        engine_.age_days = age;
        engine_.oedema = s.oedema;
        Run();
        const int x = AgeX(age);
        const int y = axes.Y(kg);
        Place(x, y, Shows(x, y, age, s.oedema), false);
        break;
      }
      case Indicator::Haz: {
        const char position = ReplacedPosition();
        engine_.age_days = age;
        engine_.height_x1000 = s.height_x1000;
        engine_.position = position;
        Run();
        const int x = AgeX(age);
        const int y = axes.Y(AgeAdjusted(cm, position, age));
        Place(x, y, Shows(x, y, age, s.oedema), false);
        break;
      }
      case Indicator::Whz: {
        const char position = ReplacedPosition();
        engine_.weight_g = s.weight_g;
        engine_.height_x1000 = s.height_x1000;
        engine_.age_days = age;
        engine_.oedema = s.oedema;
        engine_.position = position;
        Run();
        double plotted = cm;
        if (code_.weightForLength() && position == 'h') plotted = cm + kLengthHeightShift;
        if (code_.weightForHeight() && position == 'l') plotted = cm - kLengthHeightShift;
        const int x = axes.X(plotted);
        const int y = axes.Y(kg);
        Place(x, y, Shows(x, y, age, s.oedema), false);
        break;
      }
      case Indicator::Baz: {
        engine_.weight_g = s.weight_g;
        engine_.height_x1000 = s.height_x1000;
        engine_.age_days = age;
        engine_.position = s.position;
        engine_.oedema = s.oedema;
        Run();
        const int x = AgeX(age);
        const int y = axes.Y(engine_.bmi);
        Place(x, y, Shows(x, y, age, s.oedema), false);
        break;
      }
      default:
        break;  // the further ones: placed above
    }
  }

  // Every visit of the table, joined into a track that breaks wherever a
  // visit cannot be shown.
  void Visits() {
    const ChartAxes& axes = layout_.axes;
    previousShown_ = false;
    for (int r = 1; r == 1 || !visits_->text(ChartVisitColumn::kDate, r).isEmpty(); ++r) {
      const VisitRowInputs visit = Visit(r);
      const int age = static_cast<int>(visit.age_days);
      const double w = visit.kg;
      const double cm = visit.cm;
      const char oedema = visit.oedema;
      const char measure = visit.measure;
      engine_.age_days = age;
      int x = 0;
      int y = 0;
      if (further_) {
        const int32_t value = visit.measured[further_->measurement];
        engine_.measured[further_->measurement] = value;
        Run();
        x = AgeX(age);
        y = axes.Y(value / 1000.0);
        Place(x, y, Shows(x, y, age, 'n'), true);
        continue;
      }
      switch (code_.indicator) {
        case Indicator::Waz:
          engine_.weight_g = visit.weight_g;
          engine_.oedema = oedema;
          Run();
          x = AgeX(age);
          y = axes.Y(w);
          break;
        case Indicator::Haz: {
          const double h = AgeAdjusted(cm, measure, age);
          engine_.height_x1000 = EngineThousandths(h);
          Run();
          x = AgeX(age);
          y = axes.Y(h);
          break;
        }
        case Indicator::Whz: {
          if (code_.weightForLength()) {
            const double length = measure == 'h' ? cm + kLengthHeightShift : cm;
            engine_.weight_g = visit.weight_g;
            engine_.height_x1000 = EngineThousandths(length);
            Run();
            x = axes.X(length);
            y = axes.Y(w);
            break;
          }
          engine_.weight_g = visit.weight_g;
          engine_.height_x1000 = visit.height_x1000;
          engine_.position = 'h';
          Run();
          x = axes.X(measure == 'l' ? cm - kLengthHeightShift : cm);
          y = axes.Y(w);
          break;
        }
        case Indicator::Baz: {
          const double h = AgeAdjusted(cm, measure, age);
          const double bmi = w / ((h / 100) * (h / 100));
          engine_.weight_g = visit.weight_g;
          engine_.height_x1000 = EngineThousandths(h);
          Run();
          x = AgeX(age);
          y = axes.Y(bmi);
          break;
        }
        default:
          break;  // the further ones: placed above
      }
      Place(x, y, Shows(x, y, age, oedema), true);
    }
  }

  const GrowthStandardLayout& layout_;
  const MeasurementInfo* further_;  // nullptr for the first five
  const bool byAge_;
};

}  // namespace

void DrawGrowthStandardChart(const ChartJob& job) { GrowthStandardChart(job).Draw(); }
