/*
 * Implements rounding and scaled integer arithmetic with fixed tie-breaking rules, using 64-bit or
 * double intermediates.
 */
#include "base/delphi_math.h"

#include <cmath>

namespace ax {

int64_t RoundHalfEven(double value) {
    double floor = std::floor(value);
    double diff = value - floor;
    int64_t result = static_cast<int64_t>(floor);
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, which is odd)
    // gives -2.
    if (diff > 0.5 || (diff == 0.5 && (result & 1) != 0)) ++result;
    return result;
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t product = int64_t(a) * b;
    int64_t divisor = c;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    int64_t half = divisor / 2;
    // Halves round away from zero: 3 * 1 / 2 gives (3 + 1) / 2 = 2, and -3 * 1 / 2 gives (-3 - 1)
    // / 2 = -2.
    int64_t result = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    if (result > INT32_MAX || result < -INT32_MAX) return -1;
    return static_cast<int32_t>(result);
}

int32_t Percentage(int64_t done, int64_t total) {
    if (total == 0) return -1;
    const double exact = 100.0 * double(done) / double(total);
    const double rounded = exact < 0 ? std::ceil(exact - 0.5) : std::floor(exact + 0.5);
    if (rounded > double(INT32_MAX) || rounded < double(INT32_MIN)) return -1;
    return int32_t(rounded);
}

} // namespace ax
