// What a typed weight or length/height becomes on its way to the engine.
#pragma once

#include <QDate>
#include <QStringView>
#include <cstdint>
#include <optional>

#include "common/text.h"
#include "common/text_table.h"
#include "engine/indicators.h"

// Kilograms or centimetres to the engine's thousandths (grams, thousandths
// of a centimetre), rounded halves to even. Anything the engine must not
// see as a measurement gives 0, which it reads as missing: a value that is
// not a number, zero or negative, or too large for its integer ("1e10").
int32_t EngineThousandths(double value);
// The same for a typed text, read with ParseReal; an empty text gives 0.
int32_t EngineThousandths(QStringView text);

// The columns of a child's visit table the engine reads, numbered as on
// screen; row 0 holds the headers.
namespace VisitInputColumn {
inline constexpr int kDate = 1;     // regional date text
inline constexpr int kWeight = 3;   // kg
inline constexpr int kOedema = 4;   // "y" / "n"
inline constexpr int kMeasure = 5;  // "l" lying, "h" standing
inline constexpr int kLength = 6;   // length/height, cm
// The further indicators' measurements, where the catalog puts them.
inline constexpr int kMuac = Info(BodyMeasurement::Muac).visit_column;  // cm
inline constexpr int kHc = Info(BodyMeasurement::Hc).visit_column;      // cm
inline constexpr int kTsf = Info(BodyMeasurement::Tsf).visit_column;    // mm
inline constexpr int kSsf = Info(BodyMeasurement::Ssf).visit_column;    // mm
}  // namespace VisitInputColumn

// One visit row as the engine needs it; `measured` holds EngineThousandths
// of the further indicators' measurements.
struct VisitRowInputs {
  MeasurementArray<int32_t> measured{};
  std::optional<QDate> visit;  // the visit date, when it reads
  double age_days = -1;        // visit minus birth; -1 when either is unknown
  double kg = MISSING_VALUE;   // as typed, read with ParseReal
  double cm = MISSING_VALUE;
  int32_t weight_g = 0;  // EngineThousandths of kg and cm
  int32_t height_x1000 = 0;
  char oedema = 'n';  // the cell's first letter; 'n' when empty
  char measure = 0;   // the cell's first letter; 0 when empty
};

// Reads row `row` of a visit table; `birth` is invalid when the date of
// birth is unknown.
VisitRowInputs EngineInputsFromVisitRow(const TextTable& visits, int row, const QDate& birth);
