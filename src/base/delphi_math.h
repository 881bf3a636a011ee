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

// done * 100 / total rounded as MulDiv rounds, for 64-bit sums; -1 when
// total is 0 or the result does not fit in 32 bits.
int32_t Percentage(int64_t done, int64_t total);

} // namespace ax
