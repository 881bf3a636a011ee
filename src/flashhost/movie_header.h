#pragma once
// The first bytes of a SWF movie, read before the player exists: version,
// frame rectangle, frame rate and the background colour.
#include <cstdint>
#include <span>

namespace ax {

struct MovieHeader {
    int32_t Version = 0;
    uint32_t FileLength = 0;
    int32_t FrameXMin = 0;
    int32_t FrameXMax = 0;
    int32_t FrameYMin = 0;
    int32_t FrameYMax = 0;
    uint16_t FrameRateFixed = 0;
    uint16_t FrameCount = 0;
    uint32_t BackgroundColor = 0; // 0x00RRGGBB, 0 when the movie does not start with one

    int MovieWidth() const { return (FrameXMax - FrameXMin) / 20; }
    int MovieHeight() const { return (FrameYMax - FrameYMin) / 20; }
};

inline constexpr float kDefaultFrameRate = 12.0f;

// Reads as much of the header as the bytes hold; a wrong signature leaves it
// zero, a short or damaged movie leaves what was read before the damage.
MovieHeader ReadMovieHeader(std::span<const uint8_t> movie);

// The header's rate for movies of version 3 and later, 12 otherwise.
float MovieFrameRate(const MovieHeader& header);

} // namespace ax
