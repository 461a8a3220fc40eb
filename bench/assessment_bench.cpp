// The assessment window's two costs a clinic feels: recomputing the
// indicator columns of a full visit table, and loading a child from a large
// child database (the list click, the table filled, the indicators computed).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <memory>

#include "common/clock.h"
#include "common/files.h"
#include "common/regional.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "individual/ui/assessment_window.h"
#include "individual/visit_table.h"

namespace {

// A fixed day keeps the children's ages, and so the work measured, the same on every run.
const QDate kToday(2006, 2, 17);

// The static initialiser runs once per process, however often the library calls the benchmark
// functions, and each of them calls this before its timed loop.
void Prepare() {
  static const bool ready = [] {
    SetTodayForTesting(kToday);
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    LoadReferenceTableFrom(MENSOR_BIN_DIR "/mensor_qor2005.dat", ReferenceTable);
    return true;
  }();
  (void)ready;
}

// Visit k of a child born on `birth`: one a month, growing.
QString VisitLine(const QDate& birth, int k) {
  // Visit 0 falls on day 3 after birth, visit 1 on day 33 and visit 5 on day 153.
  const QDate date = birth.addDays(30 * k + 3);
  QStringList fields(VisitRecord::kFieldCount);
  fields[0] = date.toString("dd.MM.yyyy");
  fields[1] = "obs";
  fields[2] = QString::number(3.4 + 0.45 * k, 'f', 2);
  fields[3] = "n";
  fields[4] = "l";
  fields[5] = QString::number(50.5 + 1.5 * k, 'f', 1);
  fields[19] = k % 2 == 0 ? "y" : "n";
  // join() puts tabs only between fields; the extra one ends the last field as well.
  return fields.join('\t') + '\t';
}

void BM_IndicatorColumnsOf99Visits(benchmark::State& state) {
  Prepare();
  TextTable visits;
  SetUpVisitTable(visits);
  const QDate birth = kToday.addDays(-1800);
  // Table rows and columns are filled from 1, while visits and split fields count from 0, hence r
  // - 1 and c - 1.
  for (int r = 1; r < visits.rowCount(); ++r) {
    const QStringList fields = VisitLine(birth, r - 1).split('\t');
    for (int c = 1; c <= VisitColumn::kLastMilestone; ++c) visits.setText(c, r, fields[c - 1]);
  }
  VisitContext context;
  context.birth = birth;
  // Only this loop is timed; the table is filled once, and each pass computes over the results of
  // the one before.
  for (auto _ : state) {
    ComputeIndicatorColumns(visits, context);
    benchmark::DoNotOptimize(visits.text(VisitColumn::kWaz, 99));
  }
}
BENCHMARK(BM_IndicatorColumnsOf99Visits)->Unit(benchmark::kMillisecond);

// A child database of `children` records with six visits each, written
// straight in the file's format.
void WriteDatabase(const QString& path, int children) {
  QByteArray bytes = "dmy\r\n";
  // Room for the whole file at once, 28,000,000 bytes for 20000 children, so that appending need
  // not keep moving the buffer.
  bytes.reserve(children * 1400);
  for (int i = 0; i < children; ++i) {
    // Births lie 200 to 1699 days before the fixed day and then repeat, so even the sixth visit,
    // on day 153, is not in the future.
    const QDate birth = kToday.addDays(-200 - i % 1500);
    bytes += "\xA5\r\n";
    bytes += QStringLiteral("Family%1\tChild%2\t%3\r\n").arg(i % 977).arg(i).arg(i + 1).toLatin1();
    bytes += i % 2 == 0 ? "f\r\n" : "m\r\n";
    bytes += birth.toString("dd.MM.yyyy").toLatin1() + "\tn\tn\r\n";
    bytes += "AI: \r\nPB:  0.0\t  0.0\t  0.0\t  0.0\r\n";
    bytes += "PA: \t\t 0.00000000000000E+0000\t\t\t 0.00000000000000E+0000\r\n";
    bytes += "AD: \t\t\t\t\t\t\t\t\r\n";
    for (int k = 0; k < 6; ++k) bytes += VisitLine(birth, k).toLatin1() + "\r\n";
  }
  bytes += "\r\n";
  QFile file(path);
  // A failed or short write stops the run, as a partial database would give meaningless timings.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
}

void BM_LoadChildOf20000(benchmark::State& state) {
  Prepare();
  QTemporaryDir folder;
  // The slash is needed because file names are appended directly to this string.
  ProgramDirectory = folder.path() + '/';
  WriteDatabase(ProgramDirectory + "mensor_data_qor.dat", 20000);
  auto* window = new AssessmentWindow();
  window->show();
  QApplication::processEvents();
  QListWidget* list = window->childList();
  if (list->count() != 20000) {
    state.SkipWithError("the list does not hold 20000 children");
    delete window;
    return;
  }
  int line = list->count() - 1;
  // The row jumps between 19999 and 0, so each pass really changes the selection; setting the
  // current row again would leave the list as it is.
  for (auto _ : state) {
    list->setCurrentRow(line);
    window->loadSelectedChild();
    line = line == list->count() - 1 ? 0 : list->count() - 1;  // the first and the last record
  }
  benchmark::DoNotOptimize(window->visitTable().text(VisitColumn::kWaz, 6));
  // The temporary folder is a local and is removed only on return, so it outlives the window.
  delete window;
}
BENCHMARK(BM_LoadChildOf20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform when the application object is built, so this has to come first. A
  // platform the user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
