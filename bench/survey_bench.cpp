// A large survey opened: the file read, every row recomputed (age, engine,
// z-scores, flag, cell check), as the survey window and mensor-survey do;
// the heap the opened survey holds beyond the file's own size; and the CPU
// time of a survey row against a mensor-zscores row of the same children,
// both measured in the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <memory>
#include <random>
#include <string>

#include "common/regional.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "survey/survey_columns.h"
#include "survey/survey_file.h"
#include "tools/zscores/zscores_table.h"

namespace {

constexpr int kRows = 100000;

const ReferenceTableData& Table() {
  static const std::unique_ptr<ReferenceTableData> table = [] {
    auto t = std::make_unique<ReferenceTableData>();
    LoadReferenceTableFrom(MENSOR_BIN_DIR "/mensor_qor2005.dat", *t);
    return t;
  }();
  return *table;
}

// A survey as the program writes it under a German machine: children of 0
// to 59 months measured over two weeks, weights and heights around typical
// growth, 3 % without a birth date (months typed instead), a user variable.
QByteArray MakeSurvey(int rows, std::string* batch = nullptr) {
  std::mt19937 random(20050315);
  std::uniform_int_distribution<int> days(0, 1795), cluster(1, 30), fortnight(0, 13);
  std::normal_distribution<double> spread(0, 1);
  QByteArray out = "dmy\r\n";
  for (int c = 1; c <= SurveyColumn::kStandardCount; ++c)
    out += QByteArray(SurveyColumn::Header(c)) + '\t';
  out += "Village\t\t\r\n";
  const QDate first(2005, 3, 1);
  for (int r = 1; r <= rows; ++r) {
    const QDate measured = first.addDays(fortnight(random));
    const int age = days(random);
    const QDate born = measured.addDays(-age);
    const double months = age / 30.4375;
    const double height = 50 + 1.45 * months - 0.0095 * months * months + 3 * spread(random);
    const double weight = 3.3 + 0.3 * months - 0.0016 * months * months + 1.2 * spread(random);
    const bool noBirthDate = r % 33 == 0;
    QList<QByteArray> f(SurveyColumn::kStandardCount + 2);
    f[0] = measured.toString("dd.MM.yyyy").toLatin1();
    f[1] = QByteArray::number(cluster(random));
    f[2] = QByteArray::number(r % 7 + 1);
    f[3] = QByteArray::number(r);
    f[4] = QByteArray::number(r / 3 + 1);
    f[5] = r % 2 ? "m" : "f";
    f[6] = noBirthDate ? QByteArray() : born.toString("dd.MM.yyyy").toLatin1();
    f[7] = QByteArray::number(months, 'f', 2).replace('.', ',');
    f[8] = QByteArray::number(weight, 'f', 1).replace('.', ',');
    f[9] = r % 50 == 0 ? "y" : "n";
    f[10] = months < 24 ? "l" : "h";
    f[11] = QByteArray::number(height, 'f', 1).replace('.', ',');
    f[25] = "1";
    f[33] = "Kibera";
    for (const QByteArray& field : f) out += field + '\t';
    out += "\r\n";
    // The same child as mensor-zscores reads it: its age in days as the
    // survey computes it (from the dates, else from the months).
    if (batch != nullptr) {
      const QByteArray ageDays = noBirthDate ? QByteArray::number(months * 30.4375000001, 'f', 2)
                                             : QByteArray::number(age);
      *batch += (f[3] + '\t' + f[1] + '\t' + f[5] + '\t' + ageDays + '\t' + f[8] + '\t' + f[11] +
                 '\t' + f[10] + '\t' + f[9] + '\n')
                    .toStdString();
    }
  }
  out +=
      "\xA5Options\r\nyes\r\nyes\r\nyes\r\nyes\r\nyes\r\n0\r\n6\r\n12\r\n24\r\n36\r\n48\r\n60\r\n";
  out += "\xA5Variables\r\n";
  for (int c = 1; c <= SurveyColumn::kStandardCount; ++c)
    out += QByteArray(SurveyColumn::Header(c)) + "\tnumeric\t\t\t\t\t\t\t\t\t\t\r\n";
  out += "Village\tcharacter\t\t\t\t\t\t\t\t\t\t\r\n";
  return out;
}

struct SurveyOnDisk {
  QTemporaryDir dir;
  QString path;
  qint64 size = 0;
  std::string batch;  // the same children as a mensor-zscores table, without its header
};

const SurveyOnDisk& File() {
  static const std::unique_ptr<SurveyOnDisk> file = [] {
    auto f = std::make_unique<SurveyOnDisk>();
    f->path = f->dir.filePath("survey.qns");
    QFile out(f->path);
    if (out.open(QIODevice::WriteOnly)) out.write(MakeSurvey(kRows, &f->batch));
    f->size = out.size();
    return f;
  }();
  return *file;
}

// Bytes malloc has handed out, the large blocks it maps on its own included.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

Survey NewSurveyState() {
  SurveyDocument document;
  NewSurvey(document, QDate(2005, 3, 15));
  return std::move(document.survey);
}

void Prepare() { DetectRegionalFormatsFrom(QLatin1Char(','), QStringLiteral("%d.%m.%Y")); }

void BM_Survey100000RowsReadAndRecomputed(benchmark::State& state) {
  Prepare();
  const SurveyOnDisk& file = File();
  const SurveyReference reference{static_cast<char>(state.range(0)), &Table()};
  for (auto _ : state) {
    Survey survey = NewSurveyState();
    const SurveyReadResult result = ReadSurvey(file.path, survey, reference);
    if (!result.ok || survey.table.text(SurveyColumn::Waz, 2).isEmpty()) {
      state.SkipWithError("the survey was not read or not computed");
      break;
    }
    benchmark::DoNotOptimize(survey);
    state.PauseTiming();
    survey = Survey{};  // freeing is not part of opening
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_Survey100000RowsReadAndRecomputed)
    ->Arg(kReferenceGrowthStandard)
    ->Arg(kReferenceNchs)
    ->Unit(benchmark::kMillisecond);

// Heap held by the opened survey, less the file's size, per row.
void BM_Survey100000RowsMemory(benchmark::State& state) {
  Prepare();
  const SurveyOnDisk& file = File();
  const SurveyReference reference{kReferenceGrowthStandard, &Table()};
  double perRow = 0;
  double total = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const size_t before = HeapInUse();
    {
      Survey survey = NewSurveyState();
      ReadSurvey(file.path, survey, reference);
      const size_t after = HeapInUse();
      total = static_cast<double>(after - before);
      perRow = (total - static_cast<double>(file.size)) / kRows;
      benchmark::DoNotOptimize(survey);
    }
  }
  state.counters["file_bytes_per_row"] = static_cast<double>(file.size) / kRows;
  state.counters["heap_bytes_per_row"] = total / kRows;
  state.counters["beyond_file_per_row"] = perRow;
}
BENCHMARK(BM_Survey100000RowsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU time of the whole process (every thread), in nanoseconds.
double ProcessCpuNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The CPU a survey row costs when the file is opened (read, every row
// recomputed, on all threads) against what mensor-zscores spends on a row of
// the same children (fields read, the engine, the result columns written),
// both taken in this run: "ratio" is the figure to keep at or below 3.
void BM_SurveyRowAgainstBatchRowCpu(benchmark::State& state) {
  Prepare();
  const SurveyOnDisk& file = File();
  const SurveyReference reference{kReferenceGrowthStandard, &Table()};
  const TableLayout layout =
      ReadHeader("id\tcluster\tsex\tage_days\tweight_kg\theight_cm\tposition\toedema");
  const AdditionalReferenceTableData more{};
  double surveyNs = 0, batchNs = 0;
  int runs = 0;
  std::string out;
  for (auto _ : state) {
    Survey survey = NewSurveyState();
    double start = ProcessCpuNanoseconds();
    const SurveyReadResult result = ReadSurvey(file.path, survey, reference);
    surveyNs += ProcessCpuNanoseconds() - start;
    if (!result.ok || survey.table.text(SurveyColumn::Waz, 2).isEmpty()) {
      state.SkipWithError("the survey was not read or not computed");
      break;
    }
    state.PauseTiming();
    survey = Survey{};
    out.clear();
    state.ResumeTiming();
    start = ProcessCpuNanoseconds();
    const LinesOutcome lines =
        ProcessLines(file.batch, layout, kReferenceGrowthStandard, Table(), more, out);
    batchNs += ProcessCpuNanoseconds() - start;
    if (lines.lines != static_cast<size_t>(kRows)) {
      state.SkipWithError("the batch table was not computed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    ++runs;
  }
  if (runs == 0) return;
  const double survey = surveyNs / runs / kRows;
  const double batch = batchNs / runs / kRows;
  state.counters["survey_cpu_ns_per_row"] = survey;
  state.counters["zscores_cpu_ns_per_row"] = batch;
  state.counters["ratio"] = survey / batch;
}
BENCHMARK(BM_SurveyRowAgainstBatchRowCpu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
