// The indicator catalog against the parts of the program that name, store,
// chart and compute the indicators: the table's facts must be what the
// survey table, the visit table, the reference files, the chart codes, the
// language entries and the engine itself say.

#include "engine/indicator_catalog.h"

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "charts/chart_code.h"
#include "common/language_entries.h"
#include "common/qstring_print.h"
#include "common/text_table.h"
#include "engine/engine_test_support.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "individual/visit_table.h"
#include "reference_fixture.h"
#include "survey/survey_columns.h"
#include "survey/survey_data.h"
#include "survey/survey_rows.h"
#include "survey/survey_statistics.h"

namespace {

std::vector<std::string> ChartCodes() {
  std::vector<std::string> codes;
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    codes.emplace_back(info.chart_code);
    if (std::string(info.chart_code_standing) != info.chart_code)
      codes.emplace_back(info.chart_code_standing);
  }
  return codes;
}

TEST(IndicatorCatalogTest, CodesAndColumnsAreUnique) {
  std::set<std::string> codes;
  std::set<int> surveyColumns;
  std::set<int> visitColumns;
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    EXPECT_TRUE(codes.insert(info.code).second) << info.code;
    EXPECT_TRUE(surveyColumns.insert(info.survey_column).second) << info.code;
    EXPECT_TRUE(visitColumns.insert(info.visit_column).second) << info.code;
  }
  // The chart code is read by its prefix: none may begin another.
  const std::vector<std::string> charts = ChartCodes();
  for (const std::string& a : charts)
    for (const std::string& b : charts)
      if (&a != &b) {
        EXPECT_NE(b.rfind(a, 0), 0u) << a << " begins " << b;
      }
}

TEST(IndicatorCatalogTest, ChartCodesReadBackAsTheirIndicator) {
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    for (const bool standing : {false, true}) {
      const QString code = IndicatorCode(info.indicator, standing);
      const std::string shown = code.toStdString();
      for (const char* suffix : {"", "_is", "_percent", "_is_percent"}) {
        const std::optional<ParsedChartCode> parsed =
            ParsedChartCode::Parse(code + QLatin1String(suffix));
        ASSERT_TRUE(parsed) << shown << suffix;
        EXPECT_EQ(parsed->indicator, info.indicator) << shown << suffix;
        EXPECT_EQ(parsed->standing, parsed->weightForHeight()) << shown << suffix;
        EXPECT_EQ(parsed->text(), code + QLatin1String(suffix));
      }
    }
  }
}

TEST(IndicatorCatalogTest, SurveyColumnsCarryTheCode) {
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    EXPECT_STREQ(SurveyColumn::Header(info.survey_column), info.code);
  }
  // The z-score columns are exactly those whose header ends in "Z".
  for (int c = 1; c <= SurveyColumn::kStandardCount; ++c) {
    const std::string header = SurveyColumn::Header(c);
    EXPECT_EQ(IsIndicatorSurveyColumn(c), header.back() == 'Z') << header;
  }
  for (const Indicator indicator : kSurveyIndicators)
    EXPECT_STREQ(IndicatorName(indicator), SurveyColumn::Header(IndicatorColumn(indicator)));
}

TEST(IndicatorCatalogTest, VisitTableColumnsCarryTheCode) {
  TextTable visits;
  SetUpVisitTable(visits);
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    EXPECT_EQ(visits.text(info.visit_column, 0), QString::fromLatin1(info.code));
  }
}

// A new survey's variable list and a change of reference write the limits
// the statistics and the charts start from.
TEST(IndicatorCatalogTest, FlagLimitsAreTheOnesASurveyIsWrittenWith) {
  Survey survey;
  ApplyColumnDefinition(survey);
  for (const char reference : {kReferenceGrowthStandard, kReferenceNchs}) {
    const bool nchs = reference == kReferenceNchs;
    SetFlagLimits(survey.variables, reference);
    const ZScoreLimitSet statistics = DefaultZScoreLimits(reference);
    for (const IndicatorInfo& info : kIndicatorCatalog) {
      const VariableEntry& entry = survey.variables[static_cast<size_t>(info.survey_column)];
      // Under NCHS the limits that do not follow the reference keep the
      // growth standard's, which a new survey was given.
      const FlagLimits written = nchs && !info.limits_follow_reference
                                     ? info.growth_standard_limits
                                     : DefaultFlagLimits(info.indicator, nchs);
      EXPECT_EQ(entry.min, QString::number(written.min)) << info.code << ' ' << reference;
      EXPECT_EQ(entry.max, QString::number(written.max)) << info.code << ' ' << reference;
      EXPECT_EQ(statistics[info.indicator].min, DefaultFlagLimits(info.indicator, nchs).min)
          << info.code;
      EXPECT_EQ(statistics[info.indicator].max, DefaultFlagLimits(info.indicator, nchs).max)
          << info.code;
    }
  }
}

// Each section holds its indicator's published rows, for boys and girls,
// from its first to its last row.
TEST(IndicatorCatalogTest, ReferenceSectionsHoldTheirIndicatorsRows) {
  const struct {
    Indicator indicator;
    bool standing;
    const char* tsv;
  } cases[] = {
      {Indicator::Waz, false, "weight_for_age.tsv"},
      {Indicator::Haz, false, "length_height_for_age.tsv"},
      {Indicator::Whz, false, "weight_for_length.tsv"},
      {Indicator::Whz, true, "weight_for_height.tsv"},
      {Indicator::Baz, false, "bmi_for_age.tsv"},
      {Indicator::Hcz, false, "head_circumference_for_age.tsv"},
      {Indicator::Muacz, false, "arm_circumference_for_age.tsv"},
      {Indicator::Tsfz, false, "triceps_skinfold_for_age.tsv"},
      {Indicator::Ssfz, false, "subscapular_skinfold_for_age.tsv"},
  };
  for (const auto& c : cases) {
    const IndicatorInfo& info = Info(c.indicator);
    const ReferenceSection& s = c.standing ? info.section_standing : info.section;
    // By age the key is the day; by length/height 0.1 cm steps.
    auto key = [&](int row) { return info.by_age ? s.first + row : s.first / 1000.0 + row / 10.0; };
    for (const int sex : {1, 2}) {
      for (const int row : {0, s.rows / 2, s.rows - 1}) {
        const int record = (sex == 1 ? s.boys : s.girls) + row;
        const ReferenceRecord& got = info.file == ReferenceFile::Standard
                                         ? RealTable()[record]
                                         : RealAdditionalTable()[record];
        const Lms3 want = TsvRow(c.tsv, sex, key(row));
        EXPECT_EQ(got.L, want.L) << c.tsv << ' ' << sex << ' ' << row;
        EXPECT_EQ(got.M, want.M) << c.tsv << ' ' << sex << ' ' << row;
        EXPECT_EQ(got.S, want.S) << c.tsv << ' ' << sex << ' ' << row;
      }
    }
    if (info.by_age) {
      EXPECT_EQ(s.first + s.rows - 1, 1856) << info.code;  // to the last day of the standard
    }
  }
}

TEST(IndicatorCatalogTest, ReferenceSectionsShareOutTheFiles) {
  // Every record of each file belongs to exactly one section.
  for (const ReferenceFile file : {ReferenceFile::Standard, ReferenceFile::Additional}) {
    const int records =
        file == ReferenceFile::Standard ? kReferenceRecordCount : kAdditionalRecordCount;
    std::vector<int> owners(static_cast<size_t>(records) + 1, 0);
    for (const IndicatorInfo& info : kIndicatorCatalog) {
      if (info.file != file) continue;
      std::vector<ReferenceSection> sections = {info.section};
      if (info.section_standing.rows > 0) sections.push_back(info.section_standing);
      for (const ReferenceSection& s : sections)
        for (const int start : {s.boys, s.girls})
          for (int r = start; r < start + s.rows; ++r) {
            ASSERT_GE(r, 1) << info.code;
            ASSERT_LE(r, records) << info.code;
            ++owners[static_cast<size_t>(r)];
          }
    }
    for (int r = 1; r <= records; ++r) EXPECT_EQ(owners[static_cast<size_t>(r)], 1) << r;
  }
}

// The language entries the windows name the first four by: the chart
// titles and the report headings.
TEST(IndicatorCatalogTest, NameEntriesAreTheWindowsEntries) {
  const struct {
    Indicator indicator;
    LangText chart;
    LangText report;
  } cases[] = {
      {Indicator::Waz, LangText::ChartWeightForAge, LangText::ReportWeightForAge},
      {Indicator::Haz, LangText::ChartLengthHeightForAge, LangText::ReportLengthForAge},
      {Indicator::Whz, LangText::ChartWeightForLengthHeight, LangText::ReportWeightForLength},
      {Indicator::Baz, LangText::ChartBmiForAge, LangText::ReportBmiForAge},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryRow(c.chart).entry, Info(c.indicator).name_entry) << Info(c.indicator).code;
    EXPECT_EQ(EntryRow(c.report).entry, Info(c.indicator).name_entry) << Info(c.indicator).code;
  }
}

// What the engine computes for one child with every measurement: the
// flags of the table say which indicators need a known age, which oedema
// stops, and which the NCHS reference has.
TEST(IndicatorCatalogTest, FlagsAreWhatTheEngineDoes) {
  auto computed = [](char selector, double age, char oedema) {
    CalcRecordData rec;
    rec.sex = 'm';
    rec.age_days = age;
    rec.weight_g = 10000;
    rec.height_x1000 = 80000;
    rec.position = 'l';
    rec.oedema = oedema;
    rec.measured[BodyMeasurement::Hc] = 47000;
    rec.measured[BodyMeasurement::Muac] = 15000;
    rec.measured[BodyMeasurement::Tsf] = 8000;
    rec.measured[BodyMeasurement::Ssf] = 7000;
    ReferenceCurvesData curves;
    CalculateIndicators(rec, curves, selector, RealTable(), RealAdditionalTable());
    IndicatorArray<bool> done;
    for (const Indicator i : kIndicators) done[i] = std::fabs(rec.z[i]) < 98;
    return done;
  };
  const IndicatorArray<bool> plain = computed(kReferenceGrowthStandard, 500, 'n');
  const IndicatorArray<bool> oedema = computed(kReferenceGrowthStandard, 500, 'y');
  const IndicatorArray<bool> ageUnknown = computed(kReferenceGrowthStandard, -1, 'n');
  const IndicatorArray<bool> nchs = computed(kReferenceNchs, 500, 'n');
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    const Indicator i = info.indicator;
    EXPECT_TRUE(plain[i]) << info.code;
    EXPECT_EQ(oedema[i], !info.weight_based) << info.code;
    EXPECT_EQ(ageUnknown[i], !info.by_age) << info.code;
    EXPECT_EQ(nchs[i], info.nchs) << info.code;
  }
}

}  // namespace
