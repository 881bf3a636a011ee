#pragma once
// What PlaceObject3 (and button records) add to a display object: its
// filter list, blend mode and bitmap caching.
#include <array>
#include <cstdint>
#include <vector>

#include "swf/shape.h"
#include "swf/swf_reader.h"

namespace axplayer {

struct Filter {
    enum class Kind : uint8_t { DropShadow, Blur, Glow, Bevel, GradientGlow, Convolution, ColorMatrix, GradientBevel };
    Kind kind = Kind::Blur;
    Rgba color;                     // shadow, glow, bevel shadow
    Rgba highlight;                 // bevel
    double blurX = 0, blurY = 0;    // pixels
    double angle = 0, distance = 0; // radians, pixels
    double strength = 1;            // multiplies the effect's alpha
    int passes = 1;                 // of the box blur
    bool inner = false, knockout = false, compositeSource = true, onTop = false;
    std::vector<GradientStop> gradient; // gradient glow and bevel
    std::array<float, 20> matrix{};     // colour matrix: 4 rows of r, g, b, a, offset
    int matrixX = 0, matrixY = 0;       // convolution
    float divisor = 1, bias = 0;
    std::vector<float> convolution;
    bool clamp = true, preserveAlpha = false;
    bool operator==(const Filter&) const = default;
};

enum class BlendMode : uint8_t {
    Normal = 1,
    Layer,
    Multiply,
    Screen,
    Lighten,
    Darken,
    Difference,
    Add,
    Subtract,
    Invert,
    Alpha,
    Erase,
    Overlay,
    HardLight
};

struct DisplayEffects {
    std::vector<Filter> filters;
    BlendMode blendMode = BlendMode::Normal;
    bool cacheAsBitmap = false;
    bool operator==(const DisplayEffects&) const = default;
};

// The FILTERLIST record; errors name the filter.
std::vector<Filter> ReadFilterList(ByteReader& r);
// The blend mode byte; 0 and unknown values are Normal.
BlendMode ToBlendMode(uint8_t value);

} // namespace axplayer
