#include "ui/password_digest.h"

#include <cmath>

namespace ax {
namespace {

// Fixed for good: changing any of these makes every stored digest invalid.
constexpr uint32_t kSeed = 0x41584531;    // "AXE1"
constexpr uint32_t kMultiplier = 1664525; // full period with increment 1 (multiplier - 1 divisible by 4)
constexpr uint32_t kStartBound = 1000003;
constexpr uint32_t kFinalBound = 0x7FFFFFFF; // keeps the digest a non-negative int32
constexpr double kAddend = 2.0;
constexpr double kFactor = 65521.0;

class Generator {
public:
    explicit Generator(uint32_t state) : state_(state) {}
    // Advances the state and scales it into [0, bound).
    uint32_t Draw(uint32_t bound) {
        state_ = state_ * kMultiplier + 1;
        return uint32_t((uint64_t(bound) * state_) >> 32);
    }

private:
    uint32_t state_;
};

// For every byte but 0 (exactly 2 * kFactor) the product lies at least 0.002
// away from an integer, so the truncation is the same with x87 and SSE
// arithmetic and with any accurate sine.
uint32_t CharacterBound(uint8_t code) { return uint32_t((std::sin(double(code)) + kAddend) * kFactor); }

} // namespace

int32_t Digest(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && uint8_t(text[first]) <= 0x20) ++first;
    while (last > first && uint8_t(text[last - 1]) <= 0x20) --last;

    Generator generator(kSeed);
    uint32_t accumulator = generator.Draw(kStartBound);
    for (size_t i = first; i < last; ++i) accumulator += generator.Draw(CharacterBound(uint8_t(text[i])));
    return int32_t(Generator(accumulator).Draw(kFinalBound));
}

} // namespace ax
