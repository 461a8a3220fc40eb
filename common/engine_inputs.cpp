#include "engine_inputs.h"

#include <cmath>
#include <limits>

#include "indicators.h"
#include "text.h"

int32_t EngineThousandths(double value) {
  if (value == MISSING_VALUE || !std::isfinite(value) || value <= 0) return 0;
  const double scaled = RoundHalfEven(value * 1000.0);
  if (!(scaled > 0 && scaled <= std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(scaled);
}

int32_t EngineThousandths(QStringView text) { return EngineThousandths(ParseReal(text)); }
