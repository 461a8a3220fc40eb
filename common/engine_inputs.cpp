/*
 * Turns the typed cells of a visit row into the values the engine takes. Numbers pass through
 * ParseReal and then EngineThousandths, and an empty letter cell gets its stated default.
 */
#include "common/engine_inputs.h"

#include <cmath>
#include <limits>

#include "common/regional.h"
#include "engine/indicators.h"

int32_t EngineThousandths(double value) {
  if (value == MISSING_VALUE || !std::isfinite(value) || value <= 0) return 0;
  const double scaled = RoundHalfEven(value * 1000.0);
  // Tested while still a double, since casting one beyond the int32_t range is undefined. The
  // lower test catches values that round away: 0.0004 becomes 0.4 and then 0.
  if (!(scaled > 0 && scaled <= std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(scaled);
}

int32_t EngineThousandths(QStringView text) { return EngineThousandths(ParseReal(text)); }

namespace {

char FirstLetter(const QString& cell, char empty) {
  return cell.isEmpty() ? empty : cell.front().toLatin1();
}

}  // namespace

VisitRowInputs EngineInputsFromVisitRow(const TextTable& visits, int row, const QDate& birth) {
  VisitRowInputs in;
  in.visit = ReadVisitDate(visits.text(VisitInputColumn::kDate, row));
  // Both dates must be valid: daysTo gives 0 for an invalid one, which would pass for a newborn's
  // age.
  if (in.visit && in.visit->isValid() && birth.isValid())
    in.age_days = static_cast<double>(birth.daysTo(*in.visit));
  in.kg = ParseReal(QStringView(visits.text(VisitInputColumn::kWeight, row)));
  in.cm = ParseReal(QStringView(visits.text(VisitInputColumn::kLength, row)));
  in.weight_g = EngineThousandths(in.kg);
  in.height_x1000 = EngineThousandths(in.cm);
  in.oedema = FirstLetter(visits.text(VisitInputColumn::kOedema, row), 'n');
  in.measure = FirstLetter(visits.text(VisitInputColumn::kMeasure, row), 0);
  for (const MeasurementInfo& m : kMeasurementCatalog)
    in.measured[m.measurement] = EngineThousandths(QStringView(visits.text(m.visit_column, row)));
  return in;
}
