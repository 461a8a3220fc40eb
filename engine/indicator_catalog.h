// The indicators the program computes and what every part of it needs to
// know about each: the names it writes, where the reference rows are, the
// plausible z-score range, the table columns and the chart. Everything else
// indexes this table (scores, curves, columns, charts) instead of listing
// the indicators again.
#pragma once

#include <array>
#include <cstddef>

// In survey table order: the four of columns 13..16, then arm circumference
// (column 22) and the other three further indicators.
enum class Indicator : unsigned char { Whz, Haz, Waz, Baz, Muacz, Hcz, Tsfz, Ssfz };

inline constexpr std::array<Indicator, 8> kIndicators = {
    Indicator::Whz,   Indicator::Haz, Indicator::Waz,  Indicator::Baz,
    Indicator::Muacz, Indicator::Hcz, Indicator::Tsfz, Indicator::Ssfz};

constexpr std::size_t IndicatorIndex(Indicator indicator) {
  return static_cast<std::size_t>(indicator);
}

// The measurements the by-age indicators of the second reference file are
// computed from, one each, in visit table order. Weight and length/height
// are not among them: several indicators read those, each in its own way.
enum class BodyMeasurement : unsigned char { Muac, Hc, Tsf, Ssf };

inline constexpr std::array<BodyMeasurement, 4> kMeasurements = {
    BodyMeasurement::Muac, BodyMeasurement::Hc, BodyMeasurement::Tsf, BodyMeasurement::Ssf};

// One value per enumerator of a catalog enum (indicator or measurement),
// indexed by it.
template <typename E, std::size_t N, typename T>
struct CatalogArray {
  std::array<T, N> values{};

  static constexpr CatalogArray Filled(const T& value) {
    CatalogArray a;
    a.values.fill(value);
    return a;
  }
  constexpr T& operator[](E i) { return values[static_cast<std::size_t>(i)]; }
  constexpr const T& operator[](E i) const { return values[static_cast<std::size_t>(i)]; }
  constexpr auto begin() { return values.begin(); }
  constexpr auto end() { return values.end(); }
  constexpr auto begin() const { return values.begin(); }
  constexpr auto end() const { return values.end(); }
  bool operator==(const CatalogArray&) const = default;
};

template <typename T>
using IndicatorArray = CatalogArray<Indicator, kIndicators.size(), T>;
template <typename T>
using MeasurementArray = CatalogArray<BodyMeasurement, kMeasurements.size(), T>;

// The range of z-scores taken as plausible when the reference is chosen.
struct FlagLimits {
  int min = 0;
  int max = 0;
  bool operator==(const FlagLimits&) const = default;
};

// Which of the two reference files holds an indicator's LMS rows.
enum class ReferenceFile : unsigned char { Standard, Additional };

// One section pair of a reference file (boys, girls): record numbers of the
// first row, and the first age (days) or length/height (0.1 cm steps from
// the first value, in thousandths of a cm) of the rows.
struct ReferenceSection {
  int boys = 0;
  int girls = 0;
  int first = 0;  // day, or length/height in thousandths of a cm
  int rows = 0;
};

// A chart axis: its range, the steps of its labels and ticks, and its first
// value, in the indicator's unit.
struct ChartScale {
  int range = 1;
  int label_step = 1;
  int tick_step = 1;
  int offset = 0;
};

struct IndicatorInfo {
  Indicator indicator;
  // The column header of the survey and visit tables and the statistics'
  // name: "WHZ", "HAZ", ..., "SSFZ".
  const char* code;
  // The chart code; weight-for-length/height has one for a lying child
  // ("WL") and one for a standing child ("WH").
  const char* chart_code;
  const char* chart_code_standing;
  // The language entry of the indicator's name and its built-in text.
  int name_entry;  // 0: none, the built-in name is shown
  const char* name;
  // The unit the growth chart writes by its y axis ("BMI" for the index).
  const char* unit;
  // The batch table's result columns: "z_" and "pct_" and this ("wa", ...).
  const char* batch_name;
  ReferenceFile file;
  ReferenceSection section;
  ReferenceSection section_standing = {};  // weight-for-height's rows; else unused
  // The published table the build writes the section from (data/reference/).
  const char* reference_data;
  const char* reference_data_standing = nullptr;  // weight-for-height's
  bool by_age;        // the rows are per day of age, not per length/height
  bool nchs;          // also computed against the NCHS reference
  bool weight_based;  // not computed with oedema
  FlagLimits growth_standard_limits;
  FlagLimits nchs_limits;
  // Whether choosing a reference writes its limits into a survey's
  // variable list (the others keep what the list holds).
  bool limits_follow_reference;
  int survey_column;
  int visit_column;
  // The y axis of a further indicator's growth chart (the first four have
  // layouts of their own in the chart code).
  ChartScale chart_y = {};
  // The language entries of the survey charts' titles (distribution, and
  // mean and SD by cluster); 0: no survey chart.
  int survey_chart_entry = 0;
  int survey_bars_entry = 0;
};

inline constexpr std::array<IndicatorInfo, kIndicators.size()> kIndicatorCatalog = {{
    {.indicator = Indicator::Whz,
     .code = "WHZ",
     .chart_code = "WL",
     .chart_code_standing = "WH",
     .name_entry = 886,
     .name = "Weight-for-length/height",
     .unit = "kg",
     .batch_name = "wh",
     .file = ReferenceFile::Standard,
     .section = {7429, 8080, 45000, 651},
     .section_standing = {8731, 9282, 65000, 551},
     .reference_data = "weight_for_length.tsv",
     .reference_data_standing = "weight_for_height.tsv",
     .by_age = false,
     .nchs = true,
     .weight_based = true,
     .growth_standard_limits = {-5, 5},
     .nchs_limits = {-4, 6},
     .limits_follow_reference = true,
     .survey_column = 13,
     .visit_column = 14,
     .survey_chart_entry = 861,
     .survey_bars_entry = 865},
    {.indicator = Indicator::Haz,
     .code = "HAZ",
     .chart_code = "HA",
     .chart_code_standing = "HA",
     .name_entry = 885,
     .name = "Length/height-for-age",
     .unit = "cm",
     .batch_name = "ha",
     .file = ReferenceFile::Standard,
     .section = {3715, 5572, 0, 1857},
     .reference_data = "length_height_for_age.tsv",
     .by_age = true,
     .nchs = true,
     .weight_based = false,
     .growth_standard_limits = {-6, 6},
     .nchs_limits = {-6, 6},
     .limits_follow_reference = true,
     .survey_column = 14,
     .visit_column = 13,
     .survey_chart_entry = 862,
     .survey_bars_entry = 866},
    {.indicator = Indicator::Waz,
     .code = "WAZ",
     .chart_code = "WA",
     .chart_code_standing = "WA",
     .name_entry = 839,
     .name = "Weight-for-age",
     .unit = "kg",
     .batch_name = "wa",
     .file = ReferenceFile::Standard,
     .section = {1, 1858, 0, 1857},
     .reference_data = "weight_for_age.tsv",
     .by_age = true,
     .nchs = true,
     .weight_based = true,
     .growth_standard_limits = {-6, 5},
     .nchs_limits = {-6, 6},
     .limits_follow_reference = true,
     .survey_column = 15,
     .visit_column = 12,
     .survey_chart_entry = 863,
     .survey_bars_entry = 867},
    {.indicator = Indicator::Baz,
     .code = "BAZ",
     .chart_code = "BMI",
     .chart_code_standing = "BMI",
     .name_entry = 1044,
     .name = "BMI-for-age",
     .unit = "BMI",
     .batch_name = "bmi",
     .file = ReferenceFile::Standard,
     .section = {9833, 11690, 0, 1857},
     .reference_data = "bmi_for_age.tsv",
     .by_age = true,
     .nchs = false,
     .weight_based = true,
     .growth_standard_limits = {-5, 5},
     .nchs_limits = {-5, 5},
     .limits_follow_reference = false,
     .survey_column = 16,
     .visit_column = 15,
     .survey_chart_entry = 864,
     .survey_bars_entry = 868},
    {.indicator = Indicator::Muacz,
     .code = "MUACZ",
     .chart_code = "MUAC",
     .chart_code_standing = "MUAC",
     .name_entry = 0,
     .name = "Arm circumference-for-age",
     .unit = "cm",
     .batch_name = "muac",
     .file = ReferenceFile::Additional,
     .section = {3715, 5481, 91, 1766},
     .reference_data = "arm_circumference_for_age.tsv",
     .by_age = true,
     .nchs = false,
     .weight_based = false,
     .growth_standard_limits = {-5, 5},
     .nchs_limits = {-5, 5},
     .limits_follow_reference = false,
     .survey_column = 22,
     .visit_column = 17,
     .chart_y = {16, 2, 1, 8}},
    {.indicator = Indicator::Hcz,
     .code = "HCZ",
     .chart_code = "HC",
     .chart_code_standing = "HC",
     .name_entry = 0,
     .name = "Head circumference-for-age",
     .unit = "cm",
     .batch_name = "hc",
     .file = ReferenceFile::Additional,
     .section = {1, 1858, 0, 1857},
     .reference_data = "head_circumference_for_age.tsv",
     .by_age = true,
     .nchs = false,
     .weight_based = false,
     .growth_standard_limits = {-5, 5},
     .nchs_limits = {-5, 5},
     .limits_follow_reference = false,
     .survey_column = 23,
     .visit_column = 16,
     .chart_y = {30, 5, 1, 30}},
    {.indicator = Indicator::Tsfz,
     .code = "TSFZ",
     .chart_code = "TSF",
     .chart_code_standing = "TSF",
     .name_entry = 0,
     .name = "Triceps skinfold-for-age",
     .unit = "mm",
     .batch_name = "tsf",
     .file = ReferenceFile::Additional,
     .section = {7247, 9013, 91, 1766},
     .reference_data = "triceps_skinfold_for_age.tsv",
     .by_age = true,
     .nchs = false,
     .weight_based = false,
     .growth_standard_limits = {-5, 5},
     .nchs_limits = {-5, 5},
     .limits_follow_reference = false,
     .survey_column = 24,
     .visit_column = 18,
     .chart_y = {20, 2, 1, 2}},
    {.indicator = Indicator::Ssfz,
     .code = "SSFZ",
     .chart_code = "SSF",
     .chart_code_standing = "SSF",
     .name_entry = 0,
     .name = "Subscapular skinfold-for-age",
     .unit = "mm",
     .batch_name = "ssf",
     .file = ReferenceFile::Additional,
     .section = {10779, 12545, 91, 1766},
     .reference_data = "subscapular_skinfold_for_age.tsv",
     .by_age = true,
     .nchs = false,
     .weight_based = false,
     .growth_standard_limits = {-5, 5},
     .nchs_limits = {-5, 5},
     .limits_follow_reference = false,
     .survey_column = 25,
     .visit_column = 19,
     .chart_y = {18, 2, 1, 2}},
}};

constexpr const IndicatorInfo& Info(Indicator indicator) {
  return kIndicatorCatalog[IndicatorIndex(indicator)];
}

// The table is in enumerator order, so Info() needs no search.
static_assert([] {
  for (std::size_t k = 0; k < kIndicators.size(); ++k)
    if (kIndicatorCatalog[k].indicator != kIndicators[k] || IndicatorIndex(kIndicators[k]) != k)
      return false;
  return true;
}());

// The four of the growth standard's first file and of the NCHS charts, and
// the four further ones of the second file.
constexpr bool IsFurther(Indicator indicator) {
  return Info(indicator).file == ReferenceFile::Additional;
}

// What describes a measurement: the indicator computed from it (by age,
// from the second file) and its names in the visit table, the batch table
// and the hand-held files.
struct MeasurementInfo {
  BodyMeasurement measurement;
  Indicator indicator;
  // The batch table's input column: "muac_cm", ...; also the child file's
  // field name.
  const char* column;
  int visit_column;            // input column of the visit table
  const char* visit_header;    // its header
  const char* handheld_tag;    // the element of a hand-held child file
  int survey_column;           // input column of the survey table
  const char* survey_element;  // the element of a survey export
};

inline constexpr std::array<MeasurementInfo, kMeasurements.size()> kMeasurementCatalog = {{
    {BodyMeasurement::Muac, Indicator::Muacz, "muac_cm", 7, "MUAC (cm)", "<MUAC>", 18, "MUAC"},
    {BodyMeasurement::Hc, Indicator::Hcz, "hc_cm", 8, "HC (cm)", "<HC>", 19, "HC"},
    {BodyMeasurement::Tsf, Indicator::Tsfz, "tsf_mm", 9, "TSF (mm)", "<TSF>", 20, "TSF"},
    {BodyMeasurement::Ssf, Indicator::Ssfz, "ssf_mm", 10, "SSF (mm)", "<SSF>", 21, "SSF"},
}};

constexpr const MeasurementInfo& Info(BodyMeasurement measurement) {
  return kMeasurementCatalog[static_cast<std::size_t>(measurement)];
}

// The measurement a further indicator is computed from; nullptr for the
// first four.
constexpr const MeasurementInfo* MeasurementOf(Indicator indicator) {
  for (const MeasurementInfo& m : kMeasurementCatalog)
    if (m.indicator == indicator) return &m;
  return nullptr;
}

// Every further indicator has its measurement, and only they have one; the
// table is in enumerator order.
static_assert([] {
  for (std::size_t k = 0; k < kMeasurements.size(); ++k)
    if (kMeasurementCatalog[k].measurement != kMeasurements[k] ||
        static_cast<std::size_t>(kMeasurements[k]) != k)
      return false;
  for (const IndicatorInfo& info : kIndicatorCatalog)
    if (IsFurther(info.indicator) != (MeasurementOf(info.indicator) != nullptr) ||
        (IsFurther(info.indicator) && !info.by_age))
      return false;
  return true;
}());

// The number of records of a reference file: its sections, boys then girls,
// one after the other from record 1.
constexpr int ReferenceRecordCount(ReferenceFile file) {
  int records = 0;
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    if (info.file != file) continue;
    records += 2 * info.section.rows;
    if (info.section_standing.rows > 0) records += 2 * info.section_standing.rows;
  }
  return records;
}

// The sections of a file leave no gap and do not overlap, whatever order the
// catalog lists them in.
constexpr bool SectionsTileFile(ReferenceFile file) {
  const int records = ReferenceRecordCount(file);
  for (int next = 1; next <= records;) {
    bool found = false;
    for (const IndicatorInfo& info : kIndicatorCatalog) {
      if (info.file != file) continue;
      for (const ReferenceSection* s : {&info.section, &info.section_standing}) {
        if (s->rows == 0 || s->boys != next) continue;
        if (s->girls != s->boys + s->rows) return false;
        next += 2 * s->rows;
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}
static_assert(SectionsTileFile(ReferenceFile::Standard));
static_assert(SectionsTileFile(ReferenceFile::Additional));

constexpr FlagLimits DefaultFlagLimits(Indicator indicator, bool nchs) {
  return nchs ? Info(indicator).nchs_limits : Info(indicator).growth_standard_limits;
}

// Whether a survey table column holds a further indicator's measurement.
constexpr bool IsMeasurementSurveyColumn(int column) {
  for (const MeasurementInfo& m : kMeasurementCatalog)
    if (m.survey_column == column) return true;
  return false;
}

// Whether a survey table column holds an indicator's z-score.
constexpr bool IsIndicatorSurveyColumn(int column) {
  for (const IndicatorInfo& info : kIndicatorCatalog)
    if (info.survey_column == column) return true;
  return false;
}

// The indicators the survey statistics evaluate, in the order of their
// tables.
inline constexpr std::array<Indicator, 5> kSurveyIndicators = {
    Indicator::Whz, Indicator::Haz, Indicator::Waz, Indicator::Baz, Indicator::Muacz};
