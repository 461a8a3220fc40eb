// Survey reports over a large survey: the standard report (about 250
// statistics passes), the database report, the tidy figures and the
// motor-milestone report, on a generated table of 100,000 children with 30
// clusters.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/fixed_random.h"
#include "common/language.h"
#include "common/text.h"
#include "common/text_table.h"
#include "survey/milestone_report.h"
#include "survey/survey_columns.h"
#include "survey/survey_report.h"
#include "survey/survey_statistics.h"

namespace {

constexpr int kChildren = 100000;
constexpr int kClusters = 30;

// Cells as the row computation writes them: padded z-scores, FLAG codes,
// months with two decimals; 1 % oedema (no weight-based z-scores), 3 %
// without an age, a few implausible z-scores, milestones for the young.
const TextTable& Survey() {
  static const TextTable table = [] {
    using namespace SurveyColumn;
    // Row 0 holds the headers and rows 1 to 100,000 the children; the remaining 20 rows stay empty
    // at the end.
    TextTable t(kFirstUserColumn, kChildren + 21);
    for (int c = 1; c <= kStandardCount; ++c) t.setText(c, 0, QString::fromLatin1(Header(c)));
    // The seed is fixed and each draw moves the sequence on, so an extra or reordered draw changes
    // all the cells after it and makes timings harder to compare with earlier ones.
    FixedRandom random(20051);
    for (int r = 1; r <= kChildren; ++r) {
      t.setText(0, r, QString::number(r));
      t.setText(Cluster, r, QString::number(1 + static_cast<int>(random.Next() % kClusters)));
      t.setText(Id, r, QString::number(r));
      t.setText(Sex, r, random.Next() % 2 ? QStringLiteral("m") : QStringLiteral("f"));
      const double months = random.Uniform() * 60;
      // Only the cell is left out. The drawn age still decides below whether the child gets
      // milestones, so some rows have milestones but no age.
      if (random.Next() % 100 >= 3) t.setText(Months, r, FormatPadded(5, 2, months));
      const bool oedema = random.Next() % 100 == 0;
      t.setText(Oedema, r, oedema ? QStringLiteral("y") : QStringLiteral("n"));
      bool plausible = true;
      for (int k = 0; k < 4; ++k) {
        // A normal draw of -3.5 gives -4.2 - 0.8 = -5.0, the lower limit, while the upper one
        // needs more than 4.8. Implausible scores therefore come mostly from the low side.
        const double z = random.Normal() * 1.2 - 0.8;
        plausible = plausible && z > -5 && z < 5;
        // The draw comes before this test, so a child with oedema uses up as many random numbers
        // as any other. Only the second of the four columns is then filled.
        if (oedema && k != 1) continue;
        t.setText(Whz + k, r, FormatPadded(4, 2, z));
      }
      // Oedema is tested first: such a row gets code 5 even when one of its scores was
      // implausible.
      t.setText(Flag, r,
                oedema      ? QStringLiteral("5")
                : plausible ? QStringLiteral("0")
                            : QStringLiteral("1"));
      if (months <= 24) {
        for (int c = WalkAlone; c <= StandAlone; ++c) {
          t.setText(c, r, QString::number(random.Next() % 4));
        }
      }
    }
    return t;
  }();
  return table;
}

// Fills only the empty entries and leaves loaded texts alone. LanguageTable is shared, so the
// labels stay for the benchmarks that run later.
void SetLabels() {
  for (int entry : {839, 885, 886, 1044, 1076, 1077}) {
    if (LanguageTable[entry].isEmpty()) LanguageTable[entry] = QStringLiteral("Label");
  }
}

// The time covers building the sample and freeing it at the end of each pass, with no report made.
void BM_ReadSample(benchmark::State& state) {
  const TextTable& table = Survey();
  for (auto _ : state) {
    const SurveySample sample(table, {});
    benchmark::DoNotOptimize(sample.rows().data());
  }
}
BENCHMARK(BM_ReadSample)->Unit(benchmark::kMillisecond);

void BM_StandardReport(benchmark::State& state) {
  const TextTable& table = Survey();
  SetLabels();
  for (auto _ : state) {
    const QString report = BuildStandardReport(table, {});
    benchmark::DoNotOptimize(report.data());
  }
}
BENCHMARK(BM_StandardReport)->Unit(benchmark::kMillisecond);

// Differs from BM_StandardReport only in flagZeroOnly, so the gap between the two times is the
// effect of that option.
void BM_StandardReportFlagMode(benchmark::State& state) {
  const TextTable& table = Survey();
  SetLabels();
  SurveyReportInput input;
  input.statistics.flagZeroOnly = true;
  for (auto _ : state) {
    const QString report = BuildStandardReport(table, input);
    benchmark::DoNotOptimize(report.data());
  }
}
BENCHMARK(BM_StandardReportFlagMode)->Unit(benchmark::kMillisecond);

void BM_DatabaseReport(benchmark::State& state) {
  const TextTable& table = Survey();
  SetLabels();
  for (auto _ : state) {
    const QString report = BuildDatabaseReport(table, {});
    benchmark::DoNotOptimize(report.data());
  }
}
BENCHMARK(BM_DatabaseReport)->Unit(benchmark::kMillisecond);

// Covers both computing the statistics and formatting them as text.
void BM_StatisticsTsv(benchmark::State& state) {
  const TextTable& table = Survey();
  for (auto _ : state) {
    const QString tsv = FormatStatisticsTsv(StandardReportStatistics(table, {}));
    benchmark::DoNotOptimize(tsv.data());
  }
}
BENCHMARK(BM_StatisticsTsv)->Unit(benchmark::kMillisecond);

void BM_MilestoneReport(benchmark::State& state) {
  const TextTable& table = Survey();
  for (auto _ : state) {
    const QString report = BuildMilestoneReport(table);
    benchmark::DoNotOptimize(report.data());
  }
}
BENCHMARK(BM_MilestoneReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
