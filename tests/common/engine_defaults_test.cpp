#include "common/engine_defaults.h"

#include <gtest/gtest.h>

#include <QDate>

#include "common/clock.h"
#include "engine/indicators.h"

namespace {

TEST(EngineDefaults, GirlOfOneYearWithTheStartingMeasures) {
  SetTodayForTesting(QDate(2024, 2, 29));
  CalcRecord = CalcRecordData{};
  CalcRecord.sex = 'm';
  CalcRecord.oedema = 'y';
  ReferenceSelector = kReferenceNchs;
  SurveyFileName = "old.qns";

  SetDefaultEngineInputs();
  SetTodayForTesting(std::nullopt);

  EXPECT_EQ(CalcRecord.visit_day, 29);
  EXPECT_EQ(CalcRecord.visit_month, 2);
  EXPECT_EQ(CalcRecord.visit_year, 2024);
  // Same day and month a year earlier, as numbers (29 Feb 2023 does not
  // exist; the callers turn these into a date themselves).
  EXPECT_EQ(CalcRecord.birth_day, 29);
  EXPECT_EQ(CalcRecord.birth_month, 2);
  EXPECT_EQ(CalcRecord.birth_year, 2023);
  EXPECT_EQ(CalcRecord.weight_g, 9000);
  EXPECT_EQ(CalcRecord.height_x1000, 73000);
  EXPECT_EQ(CalcRecord.sex, 'w');
  EXPECT_EQ(CalcRecord.oedema, 'n');
  EXPECT_EQ(ReferenceSelector, kReferenceGrowthStandard);
  EXPECT_TRUE(SurveyFileName.isEmpty());
}

}  // namespace
