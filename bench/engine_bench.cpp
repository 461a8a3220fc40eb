// Cost of one CalculateIndicators call on a record of its own, as the batch
// tool and the survey table make it, and of one CalculateScores call (the
// same scores without the reference curve values).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/indicators.h"
#include "engine/reference_table.h"

namespace {

// Times the indicator engine with Google Benchmark in two forms: scores together with reference
// curve values, and scores alone. The reference tables are loaded on first use and then shared by
// the benchmarks that need them, so file reading stays out of the timed loops. Fixed-child runs
// make one untimed call first and stop with an error if an expected score is not computed; then
// they time repeated calls on a fresh copy of the record. Mixed runs step through 1024 generated
// children instead.
const ReferenceTableData& Table() {
  static const std::unique_ptr<ReferenceTableData> table = [] {
    auto t = std::make_unique<ReferenceTableData>();
    LoadReferenceTableFrom(MENSOR_BIN_DIR "/mensor_qor2005.dat", *t);
    return t;
  }();
  return *table;
}

// Loaded once, on the first call, and kept until the program ends. Only the eight-indicator
// benchmarks pass this table to the engine.
const AdditionalReferenceTableData& More() {
  static const std::unique_ptr<AdditionalReferenceTableData> table = [] {
    auto t = std::make_unique<AdditionalReferenceTableData>();
    LoadAdditionalTableFrom(MENSOR_BIN_DIR "/mensor_qor2005_more.dat", *t);
    return t;
  }();
  return *table;
}

// Weight is in grams and height in thousandths of a centimetre, so 9500 and 75000 mean 9.5 kg and
// 75 cm. Oedema is fixed to 'n' for each child built here.
CalcRecordData Child(char sex, double age_days, int32_t weight_g, int32_t height_x1000,
                     char position) {
  CalcRecordData rec;
  rec.sex = sex;
  rec.age_days = age_days;
  rec.weight_g = weight_g;
  rec.height_x1000 = height_x1000;
  rec.position = position;
  rec.oedema = 'n';
  return rec;
}

// A score of magnitude 98 or more counts as not computed. NaN is rejected too, because its
// comparison is false.
bool Computed(double z) { return std::fabs(z) < 98; }

// A figure for a child whose indicators are not all computed would measure
// the early exits instead.
bool AllComputed(const CalcRecordData& rec, char selector) {
  const bool three = Computed(rec.z[Indicator::Waz]) && Computed(rec.z[Indicator::Haz]) &&
                     Computed(rec.z[Indicator::Whz]);
  // The conditional binds last: NCHS needs just the three scores, any other selector needs those
  // and Baz.
  return selector == kReferenceNchs ? three : three && Computed(rec.z[Indicator::Baz]);
}

void RunOne(benchmark::State& state, const CalcRecordData& child, char selector) {
  const ReferenceTableData& table = Table();
  CalcRecordData rec = child;
  ReferenceCurvesData curves;
  // This untimed call gives the check below its scores and has the table loaded before timing
  // starts.
  CalculateIndicators(rec, curves, selector, table);
  if (!AllComputed(rec, selector)) {
    state.SkipWithError("not every indicator computed: is mensor_qor2005.dat built?");
    return;
  }
  for (auto _ : state) {
    rec = child;  // callers set the inputs before every call
    CalculateIndicators(rec, curves, selector, table);
    // Keeps the compiler from discarding the call because its results are not read.
    benchmark::DoNotOptimize(rec);
    benchmark::DoNotOptimize(curves);
  }
}

void RunOneScores(benchmark::State& state, const CalcRecordData& child, char selector) {
  const ReferenceTableData& table = Table();
  CalcRecordData rec = child;
  CalculateScores(rec, selector, table);
  if (!AllComputed(rec, selector)) {
    state.SkipWithError("not every indicator computed: is mensor_qor2005.dat built?");
    return;
  }
  for (auto _ : state) {
    // The copy also wipes the scores of the previous pass. Its small cost is part of the measured
    // time.
    rec = child;
    CalculateScores(rec, selector, table);
    benchmark::DoNotOptimize(rec);
  }
}

// Girl, 400 days, 9.5 kg, 75 cm lying: all four indicators.
void BM_GrowthStandard(benchmark::State& state) {
  RunOne(state, Child('w', 400, 9500, 75000, 'l'), kReferenceGrowthStandard);
}
BENCHMARK(BM_GrowthStandard);

// The same child on the NCHS reference (no BMI-for-age there).
void BM_Nchs(benchmark::State& state) {
  RunOne(state, Child('w', 400, 9500, 75000, 'l'), kReferenceNchs);
}
BENCHMARK(BM_Nchs);

// The same child, scores only.
void BM_ScoresGrowthStandard(benchmark::State& state) {
  RunOneScores(state, Child('w', 400, 9500, 75000, 'l'), kReferenceGrowthStandard);
}
BENCHMARK(BM_ScoresGrowthStandard);

void BM_ScoresNchs(benchmark::State& state) {
  RunOneScores(state, Child('w', 400, 9500, 75000, 'l'), kReferenceNchs);
}
BENCHMARK(BM_ScoresNchs);

// A spread of children (both sexes, lying and standing, ages over the whole
// range), so the figure does not rest on one well-predicted path.
std::array<CalcRecordData, 1024> MixedChildren() {
  std::array<CalcRecordData, 1024> children{};
  for (std::size_t i = 0; i < children.size(); ++i) {
    // 761 and 1850 share no factor, so the 1024 ages are all different and jump about between 0
    // and 1849 days: 0, 761, 1522, 433 and so on.
    const double age = static_cast<double>((i * 761) % 1850);
    // The sum is already a double when i % 7 is added, so subtracting 3 cannot wrap around; the
    // scatter is -3 to +3 cm. Child 0 gets 50 + 0 - 3 = 47 cm.
    const double cm = 50 + 27 * (1 - std::exp(-age / 300)) + 0.0095 * age + (i % 7) - 3;
    // The literal 2.0 matters: i % 5 is unsigned, and subtracting an integer 2 would wrap for
    // remainders 0 and 1. The scatter is -0.6 to +0.6 kg.
    const double kg = 3.3 + 9 * (1 - std::exp(-age / 350)) + 0.0028 * age + 0.3 * ((i % 5) - 2.0);
    // Sex alternates with the index and position changes at 731 days: child 1, aged 761, is 'm'
    // and 'h', child 3, aged 433, is 'm' and 'l'.
    children[i] = Child(i % 2 ? 'm' : 'w', age, static_cast<int32_t>(kg * 1000),
                        static_cast<int32_t>(cm * 1000), age < 731 ? 'l' : 'h');
  }
  return children;
}

void RunMixed(benchmark::State& state, char selector) {
  const ReferenceTableData& table = Table();
  const auto children = MixedChildren();
  ReferenceCurvesData curves;
  std::size_t i = 0;
  for (auto _ : state) {
    // Working on a copy leaves the array as generated, so later rounds see the same inputs.
    CalcRecordData rec = children[i];
    i = (i + 1) % children.size();
    CalculateIndicators(rec, curves, selector, table);
    benchmark::DoNotOptimize(rec);
    benchmark::DoNotOptimize(curves);
  }
}

void RunMixedScores(benchmark::State& state, char selector) {
  const ReferenceTableData& table = Table();
  const auto children = MixedChildren();
  std::size_t i = 0;
  for (auto _ : state) {
    CalcRecordData rec = children[i];
    // Wraps from 1023 to 0, so any number of iterations can be served.
    i = (i + 1) % children.size();
    CalculateScores(rec, selector, table);
    benchmark::DoNotOptimize(rec);
  }
}

void BM_GrowthStandardMixed(benchmark::State& state) { RunMixed(state, kReferenceGrowthStandard); }
BENCHMARK(BM_GrowthStandardMixed);

void BM_NchsMixed(benchmark::State& state) { RunMixed(state, kReferenceNchs); }
BENCHMARK(BM_NchsMixed);

void BM_ScoresGrowthStandardMixed(benchmark::State& state) {
  RunMixedScores(state, kReferenceGrowthStandard);
}
BENCHMARK(BM_ScoresGrowthStandardMixed);

void BM_ScoresNchsMixed(benchmark::State& state) { RunMixedScores(state, kReferenceNchs); }
BENCHMARK(BM_ScoresNchsMixed);

// All eight indicators: the girl above with head circumference 45.5 cm, arm
// circumference 14.8 cm, triceps 9.5 mm and subscapular skinfold 7 mm.
CalcRecordData EightMeasured() {
  CalcRecordData rec = Child('w', 400, 9500, 75000, 'l');
  // Circumferences are in thousandths of a centimetre, skinfolds in thousandths of a millimetre:
  // 45.5 cm becomes 45500 and 9.5 mm becomes 9500.
  rec.measured[BodyMeasurement::Hc] = 45500;
  rec.measured[BodyMeasurement::Muac] = 14800;
  rec.measured[BodyMeasurement::Tsf] = 9500;
  rec.measured[BodyMeasurement::Ssf] = 7000;
  return rec;
}

bool AllEightComputed(const CalcRecordData& rec) {
  // Passing the growth standard selector makes Baz one of the first four scores required.
  return AllComputed(rec, kReferenceGrowthStandard) && Computed(rec.z[Indicator::Hcz]) &&
         Computed(rec.z[Indicator::Muacz]) && Computed(rec.z[Indicator::Tsfz]) &&
         Computed(rec.z[Indicator::Ssfz]);
}

void BM_GrowthStandardEight(benchmark::State& state) {
  const CalcRecordData child = EightMeasured();
  CalcRecordData rec = child;
  ReferenceCurvesData curves;
  // The first use of both tables happens here, so the calls to Table() and More() inside the loop
  // merely return the loaded data.
  CalculateIndicators(rec, curves, kReferenceGrowthStandard, Table(), More());
  if (!AllEightComputed(rec)) {
    state.SkipWithError("not every indicator computed: are both reference files built?");
    return;
  }
  for (auto _ : state) {
    rec = child;
    CalculateIndicators(rec, curves, kReferenceGrowthStandard, Table(), More());
    benchmark::DoNotOptimize(rec);
    benchmark::DoNotOptimize(curves);
  }
}
BENCHMARK(BM_GrowthStandardEight);

void BM_ScoresGrowthStandardEight(benchmark::State& state) {
  const CalcRecordData child = EightMeasured();
  CalcRecordData rec = child;
  // Without the curves argument the scores still land in rec, so the same check of eight applies.
  CalculateScores(rec, kReferenceGrowthStandard, Table(), More());
  if (!AllEightComputed(rec)) {
    state.SkipWithError("not every indicator computed: are both reference files built?");
    return;
  }
  for (auto _ : state) {
    rec = child;
    CalculateScores(rec, kReferenceGrowthStandard, Table(), More());
    benchmark::DoNotOptimize(rec);
  }
}
BENCHMARK(BM_ScoresGrowthStandardEight);

}  // namespace
