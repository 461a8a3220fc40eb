// Cost of one full redraw of the growth chart: the reference curves from
// 1827 engine runs, the scales, the child's point or track, and painting it
// all on the screen image.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "charts/chart_painting.h"
#include "charts/chart_source.h"
#include "charts/growth_curves.h"
#include "common/regional.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"

namespace {

// Loaded on first use and kept for the whole process. Redraw() builds one chart before its timed
// loop, so reading the file is not part of the measurement.
const ReferenceTableData& Table() {
  static const std::unique_ptr<ReferenceTableData> table = [] {
    auto t = std::make_unique<ReferenceTableData>();
    LoadReferenceTableFrom(MENSOR_BIN_DIR "/mensor_qor2005.dat", *t);
    return t;
  }();
  return *table;
}

// The second table follows the same pattern, but is handed to the chart builder by pointer.
const AdditionalReferenceTableData& MoreTable() {
  static const std::unique_ptr<AdditionalReferenceTableData> table = [] {
    auto t = std::make_unique<AdditionalReferenceTableData>();
    LoadAdditionalTableFrom(MENSOR_BIN_DIR "/mensor_qor2005_more.dat", *t);
    return t;
  }();
  return *table;
}

// Ten visits of a girl from one month to four years.
class Visits : public ChartVisitSource {
 public:
  Visits() : table_(33, 100) {
    struct Row {
      QDate date;
      const char *kg, *measure, *cm;
    };
    const Row rows[] = {
        {{2020, 2, 15}, "4.3", "l", "54.0"},  {{2020, 4, 15}, "5.8", "l", "59.5"},
        {{2020, 7, 15}, "7.1", "l", "65.5"},  {{2020, 10, 15}, "8.0", "l", "70.0"},
        {{2021, 1, 15}, "8.8", "l", "74.5"},  {{2021, 7, 15}, "9.9", "l", "80.5"},
        {{2022, 1, 15}, "11.0", "h", "85.0"}, {{2022, 7, 15}, "12.1", "h", "89.5"},
        {{2023, 1, 15}, "13.2", "h", "94.0"}, {{2024, 1, 15}, "15.3", "h", "101.5"}};
    int r = 1;
    for (const Row& row : rows) {
      using namespace ChartVisitColumn;
      // The text depends on the regional date format, so main() must set that before the first
      // Visits object is made.
      table_.setText(kDate, r,
                     FormatRegionalDate(row.date.year(), row.date.month(), row.date.day()));
      table_.setText(kWeight, r, row.kg);
      table_.setText(kOedema, r, "n");
      table_.setText(kMeasure, r, row.measure);
      table_.setText(kLength, r, row.cm);
      ++r;
    }
  }
  const TextTable& visitTable() const override { return table_; }
  // Row 5 is the visit of 15 January 2021 with 8.8 kg and 74.5 cm, the same measurement that
  // Redraw() puts in its child record. From the birth date that is 366 days, as 2020 was a leap
  // year.
  int currentRow() const override { return 5; }
  QDate birthDate() const override { return {2020, 1, 15}; }

 private:
  TextTable table_;
};

// Sets up one child and one request, checks that the chart can be drawn, then times building and
// painting it. Without visits only the single measurement is passed on; the pointer must stay
// valid for the whole call, as the request keeps it.
void Redraw(benchmark::State& state, const QString& code, const ChartVisitSource* visits) {
  CalcRecordData child;
  child.sex = 'w';
  child.age_days = 366;
  child.weight_g = 8800;
  // Thousandths of a centimetre: 74500 is 74.5 cm.
  child.height_x1000 = 74500;
  child.position = 'l';
  child.oedema = 'n';
  child.measured[BodyMeasurement::Hc] = 45000;
  ChartRequest request;
  request.code = code;
  request.reference = kReferenceGrowthStandard;
  request.activeModule = "ia";
  request.saved = TakeSavedInputs(child);
  request.visits = visits;
  QImage image = NewChartImage(1);
  CalcRecordData engine = child;
  ReferenceCurvesData curves;
  {
    // An untimed trial build. Without a visible first mark the timings would describe an
    // incomplete chart, so the benchmark reports an error instead. The test for an empty list must
    // come before front().
    const GrowthChart chart = BuildGrowthChart(request, engine, curves, Table(), &MoreTable());
    if (chart.marks.empty() || !chart.marks.front().shown) {
      state.SkipWithError("the child is not plotted: are the reference files built?");
      return;
    }
  }
  for (auto _ : state) {
    // The builder gets this working copy; resetting it makes each pass start from the same record,
    // whatever the last build left in it.
    engine = child;
    const auto chart = std::make_unique<GrowthChart>(
        BuildGrowthChart(request, engine, curves, Table(), &MoreTable()));
    QPainter painter(&image);
    PaintGrowthChart(*chart, painter, 1);
    // Ends painting before the image's bits are read, and frees the image for the next pass's
    // painter.
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

// The growth standard's weight-for-age chart, the opener's measurement.
void BM_WeightForAgeOne(benchmark::State& state) { Redraw(state, "WA", nullptr); }
// Registration happens before main() starts, but the function runs only inside
// RunSpecifiedBenchmarks(), when the application object and the date format are ready.
BENCHMARK(BM_WeightForAgeOne)->Unit(benchmark::kMillisecond);

// The same in percentiles with every visit of the child.
void BM_WeightForAgeMultiplePercent(benchmark::State& state) {
  // Static, so the table is filled once, on the first call, even if the library calls this
  // function several times to find its iteration count.
  static const Visits visits;
  Redraw(state, "WA_is_percent", &visits);
}
BENCHMARK(BM_WeightForAgeMultiplePercent)->Unit(benchmark::kMillisecond);

// BMI-for-age draws all seven curves.
void BM_BmiForAgeOne(benchmark::State& state) { Redraw(state, "BMI", nullptr); }
BENCHMARK(BM_BmiForAgeOne)->Unit(benchmark::kMillisecond);

// Head circumference-for-age, from the second table.
void BM_HeadCircumferenceForAgeOne(benchmark::State& state) { Redraw(state, "HC", nullptr); }
BENCHMARK(BM_HeadCircumferenceForAgeOne)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Text needs a GUI application; no window is shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Has to precede the benchmarks, which write their visit dates in this format.
  DetectRegionalFormatsFrom('.', QStringLiteral("%d.%m.%Y"));
  benchmark::Initialize(&argc, argv);
  // Initialize() has removed the options it knows; anything left over ends the run with 1 before a
  // benchmark starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
