/*
 * Overwrites the engine's shared input record, the reference choice and the survey file name with
 * starting values.
 */
#include "common/engine_defaults.h"

#include <QDate>

#include "common/clock.h"
#include "engine/indicators.h"

void SetDefaultEngineInputs() {
  // Read once, so that day, month and year belong to the same date even if midnight passes
  // meanwhile.
  const QDate today = Today();
  CalcRecord.visit_day = static_cast<uint16_t>(today.day());
  CalcRecord.visit_month = static_cast<uint16_t>(today.month());
  CalcRecord.visit_year = static_cast<uint16_t>(today.year());
  CalcRecord.birth_day = CalcRecord.visit_day;
  CalcRecord.birth_month = CalcRecord.visit_month;
  CalcRecord.birth_year = static_cast<uint16_t>(today.year() - 1);
  CalcRecord.height_x1000 = 73000;
  CalcRecord.weight_g = 9000;
  CalcRecord.sex = 'w';
  CalcRecord.oedema = 'n';
  ReferenceSelector = kReferenceGrowthStandard;
  SurveyFileName.clear();
}
