// A dBase survey of 50,000 children imported as the survey window does it:
// the file read through shapelib, the automatic mapping, the codes and
// dates converted and every row recomputed.
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <random>

#include "common/regional.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "survey/survey_columns.h"
#include "survey/survey_import.h"

namespace {

// The import benchmark compares the number of imported records with this, so a row dropped by the
// importer ends the run with an error instead of a flattering time.
constexpr int kRecords = 50000;

// Loaded on the first call and kept until the program ends, so the pointer that SurveyReference
// takes stays valid throughout a benchmark.
const ReferenceTableData& Table() {
  static const std::unique_ptr<ReferenceTableData> table = [] {
    auto t = std::make_unique<ReferenceTableData>();
    LoadReferenceTableFrom(MENSOR_BIN_DIR "/mensor_qor2005.dat", *t);
    return t;
  }();
  return *table;
}

// Children of 0 to 59 months measured over two weeks, as an Epi Info
// survey exported to dBase names its fields: dates as eight digits, sex
// and cluster numeric with a decimal, a region and a z-score of the file.
struct DbfOnDisk {
  QTemporaryDir dir;
  QString path;
};

// The file is written once, on the first call, and both benchmarks read the same one. They call
// this before their timing loops, so writing is not measured. The static object also holds the
// QTemporaryDir, which would otherwise delete the folder before anything was read.
const DbfOnDisk& File() {
  static const std::unique_ptr<DbfOnDisk> file = [] {
    auto f = std::make_unique<DbfOnDisk>();
    f->path = f->dir.filePath("survey.dbf");
    DBFHandle dbf = DBFCreate(QFile::encodeName(f->path).constData());
    // The order of these calls gives the fields their numbers, 0 for SURVDATE to 13 for WAZ. The
    // writes below use those bare numbers, so a field put in between shifts all that follow.
    DBFAddField(dbf, "SURVDATE", FTString, 8, 0);
    DBFAddField(dbf, "CLUSTER", FTDouble, 4, 1);
    DBFAddField(dbf, "TEAM", FTInteger, 2, 0);
    DBFAddField(dbf, "ID", FTInteger, 6, 0);
    DBFAddField(dbf, "HH", FTInteger, 6, 0);
    DBFAddField(dbf, "SEX", FTDouble, 3, 1);
    DBFAddField(dbf, "BIRTHDAT", FTString, 8, 0);
    DBFAddField(dbf, "WEIGHT", FTDouble, 5, 1);
    DBFAddField(dbf, "HEIGHT", FTDouble, 5, 1);
    DBFAddField(dbf, "MEASURE", FTString, 1, 0);
    DBFAddField(dbf, "OEDEMA", FTString, 1, 0);
    DBFAddField(dbf, "MUAC", FTDouble, 5, 1);
    DBFAddField(dbf, "REGION", FTString, 12, 0);
    DBFAddField(dbf, "WAZ", FTDouble, 5, 2);
    std::mt19937 random(20050315);
    // The largest age, 1795 days, is 1795 / 30.4375 = 58.97 months and so stays below 60.
    std::uniform_int_distribution<int> days(0, 1795), cluster(1, 30), fortnight(0, 13);
    std::normal_distribution<double> spread(0, 1);
    const QDate first(2005, 3, 1);
    for (int r = 0; r < kRecords; ++r) {
      const QDate measured = first.addDays(fortnight(random));
      const int age = days(random);
      const double months = age / 30.4375;
      // A rough growth curve with scatter: at 24 months the middle is 50 + 34.8 - 5.5 = 79.3 cm,
      // and the weight below 3.3 + 7.2 - 0.9 = 9.6 kg.
      const double height = 50 + 1.45 * months - 0.0095 * months * months + 3 * spread(random);
      const double weight = 3.3 + 0.3 * months - 0.0016 * months * months + 1.2 * spread(random);
      DBFWriteStringAttribute(dbf, r, 0, measured.toString("yyyyMMdd").toLatin1().constData());
      DBFWriteDoubleAttribute(dbf, r, 1, cluster(random));
      DBFWriteIntegerAttribute(dbf, r, 2, r % 7 + 1);
      DBFWriteIntegerAttribute(dbf, r, 3, r + 1);
      DBFWriteIntegerAttribute(dbf, r, 4, r / 3 + 1);
      DBFWriteDoubleAttribute(dbf, r, 5, r % 2 ? 1 : 2);
      // Counted back from the day of measurement, so the two dates in the file give exactly the
      // age behind the height and weight.
      DBFWriteStringAttribute(dbf, r, 6,
                              measured.addDays(-age).toString("yyyyMMdd").toLatin1().constData());
      DBFWriteDoubleAttribute(dbf, r, 7, weight);
      DBFWriteDoubleAttribute(dbf, r, 8, height);
      DBFWriteStringAttribute(dbf, r, 9, months < 24 ? "L" : "H");
      DBFWriteStringAttribute(dbf, r, 10, r % 50 == 0 ? "Y" : "N");
      DBFWriteDoubleAttribute(dbf, r, 11, 12 + spread(random));
      DBFWriteStringAttribute(dbf, r, 12, "Kibera");
      DBFWriteDoubleAttribute(dbf, r, 13, spread(random));
    }
    // Closing writes out the last record and the final header; the file is complete only after
    // this.
    DBFClose(dbf);
    return f;
  }();
  return *file;
}

void BM_Import50000DBaseRecords(benchmark::State& state) {
  // A decimal comma and dates with points differ from the file's own notation, so the import has
  // to convert the values.
  DetectRegionalFormatsFrom(QLatin1Char(','), QStringLiteral("%d.%m.%Y"));
  const DbfOnDisk& file = File();
  const SurveyReference reference{kReferenceGrowthStandard, &Table()};
  for (auto _ : state) {
    const ImportReadResult read = ReadImportSource(file.path);
    if (!read.ok) {
      state.SkipWithError("the file was not read");
      break;
    }
    ImportOutcome outcome =
        ImportEpiInfoFile(read.source, ProposeImportMapping(read.source.fields), reference);
    // Row 2 is looked at because the first record is written with oedema, for which the row
    // computation gives no weight-based z-score.
    if (!outcome.ok || outcome.records != kRecords ||
        outcome.survey.table.text(SurveyColumn::Waz, 2).isEmpty()) {
      state.SkipWithError("the survey was not imported or not computed");
      break;
    }
    benchmark::DoNotOptimize(outcome);
    state.PauseTiming();
    outcome = ImportOutcome{};  // freeing is not part of importing
    state.ResumeTiming();
  }
  state.counters["records"] = kRecords;
}
BENCHMARK(BM_Import50000DBaseRecords)->Unit(benchmark::kMillisecond);

// The reading alone, for where the time goes.
void BM_Read50000DBaseRecords(benchmark::State& state) {
  const DbfOnDisk& file = File();
  for (auto _ : state) {
    ImportReadResult read = ReadImportSource(file.path);
    if (!read.ok) {
      state.SkipWithError("the file was not read");
      break;
    }
    benchmark::DoNotOptimize(read);
    state.PauseTiming();
    read = ImportReadResult{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Read50000DBaseRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
