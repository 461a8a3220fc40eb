// What a typed weight or length/height becomes on its way to the engine.
#pragma once

#include <QStringView>
#include <cstdint>

// Kilograms or centimetres to the engine's thousandths (grams, thousandths
// of a centimetre), rounded halves to even. Anything the engine must not
// see as a measurement gives 0, which it reads as missing: a value that is
// not a number, zero or negative, or too large for its integer ("1e10").
int32_t EngineThousandths(double value);
// The same for a typed text, read with ParseReal; an empty text gives 0.
int32_t EngineThousandths(QStringView text);
