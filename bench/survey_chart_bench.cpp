// The results page's charts of a 100,000-row survey: the figures, the
// drawing commands and the painted 449 x 345 picture, for each grouping.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <random>

#include "survey/survey_columns.h"
#include "survey_charts/survey_chart_view.h"

namespace {

constexpr int kRows = 100000;

// Children of 0 to 59 months in 30 clusters, half of them girls, z-scores
// around typical survey values, a few without a plausible WHZ, some with a
// sampling weight.
const Survey& LargeSurvey() {
  static const Survey survey = [] {
    using namespace SurveyColumn;
    Survey s;
    s.table.resize(kNewSurveyColumns, kRows + 1);
    ApplyColumnDefinition(s);
    std::mt19937 random(20050315);
    std::normal_distribution<double> spread(0, 1);
    for (int r = 1; r <= kRows; ++r) {
      s.table.setText(Sex, r, r % 2 ? QStringLiteral("m") : QStringLiteral("f"));
      s.table.setText(Cluster, r, QString::number(1 + r % 30));
      s.table.setText(Months, r, QString::number(r % 60));
      const double whz = r % 97 == 0 ? 7.5 : -0.6 + 1.1 * spread(random);
      s.table.setText(Whz, r, QString::number(whz, 'f', 2));
      s.table.setText(Haz, r, QString::number(-1.4 + 1.2 * spread(random), 'f', 2));
      if (r % 10 == 0) s.table.setText(WeightFactor, r, QStringLiteral("1.5"));
    }
    return s;
  }();
  return survey;
}

void BM_SurveyChart(benchmark::State& state) {
  const Survey& survey = LargeSurvey();
  SurveyChartRequest request;
  request.grouping = static_cast<SurveyChartGrouping>(state.range(0));
  for (auto _ : state) {
    const QImage image = DrawSurveyChart(survey, request);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_SurveyChart)
    ->ArgName("grouping")  // 0 all, 1 sex, 2 cluster, 3 age
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
