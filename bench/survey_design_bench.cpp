// The tidy figures of `mensor-survey stats` with and without the estimates
// under the survey's design, on a generated table of 100,000 children in
// 30 clusters with a sampling weight per cluster: one run shows both.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/fixed_random.h"
#include "common/text.h"
#include "common/text_table.h"
#include "survey/design_estimates.h"
#include "survey/survey_columns.h"
#include "survey/survey_report.h"
#include "survey/survey_statistics.h"

namespace {

constexpr int kChildren = 100000;
constexpr int kClusters = 30;

// Cells as the row computation writes them; 1 % oedema, 3 % without an
// age, 0.5 % without a cluster, the cluster's weight in "Wt factor".
const TextTable& Survey() {
  static const TextTable table = [] {
    using namespace SurveyColumn;
    TextTable t(kFirstUserColumn, kChildren + 21);
    for (int c = 1; c <= kStandardCount; ++c) t.setText(c, 0, QString::fromLatin1(Header(c)));
    FixedRandom random(20052);
    for (int r = 1; r <= kChildren; ++r) {
      t.setText(0, r, QString::number(r));
      const int cluster = 1 + static_cast<int>(random.Next() % kClusters);
      if (random.Next() % 200 != 0) t.setText(Cluster, r, QString::number(cluster));
      t.setText(WeightFactor, r, FormatPadded(3, 1, 50.0 + 10 * cluster));
      t.setText(Id, r, QString::number(r));
      t.setText(Sex, r, random.Next() % 2 ? QStringLiteral("m") : QStringLiteral("f"));
      const double months = random.Uniform() * 60;
      if (random.Next() % 100 >= 3) t.setText(Months, r, FormatPadded(5, 2, months));
      const bool oedema = random.Next() % 100 == 0;
      t.setText(Oedema, r, oedema ? QStringLiteral("y") : QStringLiteral("n"));
      for (int k = 0; k < 4; ++k) {
        const double z = random.Normal() * 1.2 - 0.8 + 0.02 * (cluster - 15);
        if (oedema && k != 1) continue;
        t.setText(Whz + k, r, FormatPadded(4, 2, z));
      }
      t.setText(Flag, r, oedema ? QStringLiteral("5") : QStringLiteral("0"));
    }
    return t;
  }();
  return table;
}

// What `stats` does after reading the file, without the design columns.
void BM_StatsWithoutDesign(benchmark::State& state) {
  const TextTable& table = Survey();
  for (auto _ : state) {
    const SurveySample sample(table, {});
    const std::vector<StatisticsRecord> records =
        StandardReportStatistics(sample, DefaultAgeGroups());
    const QString tsv = FormatStatisticsTsv(records);
    benchmark::DoNotOptimize(tsv.data());
  }
}
BENCHMARK(BM_StatsWithoutDesign)->Unit(benchmark::kMillisecond);

// The same with the estimates under the cluster design (or every row its
// own cluster) and their columns.
void BM_StatsWithDesign(benchmark::State& state) {
  const TextTable& table = Survey();
  const auto design = static_cast<SurveyDesign>(state.range(0));
  for (auto _ : state) {
    const SurveySample sample(table, {});
    const std::vector<StatisticsRecord> records =
        StandardReportStatistics(sample, DefaultAgeGroups());
    const std::vector<DesignEstimates> designs =
        StandardReportDesignEstimates(sample, DefaultAgeGroups(), records, design);
    const QString tsv = FormatStatisticsTsv(records, &designs);
    benchmark::DoNotOptimize(tsv.data());
  }
}
BENCHMARK(BM_StatsWithDesign)
    ->Arg(static_cast<int>(SurveyDesign::Cluster))
    ->Arg(static_cast<int>(SurveyDesign::SimpleRandom))
    ->ArgName("srs")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
