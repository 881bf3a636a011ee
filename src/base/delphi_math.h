#pragma once
#include <cstdint>

namespace ax {

// The arithmetic the runtime's decisions are written in. Integer division
// already truncates toward zero in C++, as Delphi's div does.

// Rounds halves to the even neighbour (Delphi's Round).
int64_t RoundHalfEven(double value);

// a * b / c with a 64-bit product, rounded to nearest with halves away from
// zero; -1 when c is 0 or the result does not fit in 32 bits (Windows MulDiv).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

} // namespace ax
