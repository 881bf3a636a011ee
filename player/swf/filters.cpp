/*
 * Decodes the FILTERLIST record and the blend mode byte. ReadFilterList reads a count byte, then
 * that many filters. ReadFilter switches on each filter's id and uses ReadSpread and ReadFlags for
 * the fields that shadow, glow, bevel and gradient filters share, in this order: blur sizes,
 * optional angle and distance, strength, then the flag byte. Fields a kind does not have keep the
 * Filter defaults.
 */
#include "swf/filters.h"

namespace axplayer {

namespace {

// 16.16 fixed point: 0x00018000 gives 1.5.
double Fixed(ByteReader& r) { return int32_t(r.U32()) / 65536.0; }
// 8.8 fixed point: 0x0180 gives 1.5.
double Fixed8(ByteReader& r) { return r.S16() / 256.0; }

// The flag byte the shadow, glow and bevel filters end with.
void ReadFlags(ByteReader& r, Filter& f, bool withOnTop) {
    f.inner = r.Flag();
    f.knockout = r.Flag();
    f.compositeSource = r.Flag();
    if (withOnTop) {
        f.onTop = r.Flag();
        // With onTop the pass count takes 4 bits, otherwise 5, so both layouts fill one byte
        // (3+1+4 or 3+5).
        f.passes = int(r.UB(4));
    } else {
        f.passes = int(r.UB(5));
    }
}

// Blur sizes, then the angle and distance of filters that have an offset,
// then strength and flags.
void ReadSpread(ByteReader& r, Filter& f, bool withOffset, bool withOnTop) {
    f.blurX = Fixed(r);
    f.blurY = Fixed(r);
    if (withOffset) {
        f.angle = Fixed(r);
        f.distance = Fixed(r);
    }
    f.strength = Fixed8(r);
    ReadFlags(r, f, withOnTop);
}

Filter ReadFilter(ByteReader& r) {
    Filter f;
    uint8_t id = r.U8();
    // Ids 0 to 7 map onto Kind in declaration order.
    if (id > 7) r.Fail("unknown filter " + std::to_string(id));
    f.kind = Filter::Kind(id);
    switch (f.kind) {
    case Filter::Kind::DropShadow:
        f.color = ReadRgba(r);
        ReadSpread(r, f, true, false);
        break;
    case Filter::Kind::Blur:
        f.blurX = Fixed(r);
        f.blurY = Fixed(r);
        f.passes = int(r.UB(5));
        // Three reserved bits complete the byte after the 5-bit pass count.
        r.UB(3);
        break;
    case Filter::Kind::Glow:
        f.color = ReadRgba(r);
        ReadSpread(r, f, false, false);
        break;
    case Filter::Kind::Bevel:
        f.color = ReadRgba(r);
        f.highlight = ReadRgba(r);
        ReadSpread(r, f, true, true);
        break;
    case Filter::Kind::GradientGlow:
    case Filter::Kind::GradientBevel: {
        int n = r.U8();
        f.gradient.resize(size_t(n));
        // All the stop colours come first, then all the ratios.
        for (auto& s : f.gradient) s.color = ReadRgba(r);
        for (auto& s : f.gradient) s.ratio = r.U8();
        ReadSpread(r, f, true, true);
        break;
    }
    case Filter::Kind::Convolution: {
        f.matrixX = r.U8();
        f.matrixY = r.U8();
        f.divisor = r.F32();
        f.bias = r.F32();
        // One float per cell: a 3x3 kernel reads 9 values.
        f.convolution.resize(size_t(f.matrixX) * f.matrixY);
        for (float& v : f.convolution) v = r.F32();
        f.color = ReadRgba(r);
        // Six reserved bits come before the clamp and preserveAlpha flags.
        r.UB(6);
        f.clamp = r.Flag();
        f.preserveAlpha = r.Flag();
        break;
    }
    case Filter::Kind::ColorMatrix:
        for (float& v : f.matrix) v = r.F32();
        break;
    }
    return f;
}

} // namespace

std::vector<Filter> ReadFilterList(ByteReader& r) {
    int n = r.U8();
    std::vector<Filter> filters;
    for (int i = 0; i < n; ++i) filters.push_back(ReadFilter(r));
    return filters;
}

BlendMode ToBlendMode(uint8_t value) {
    // HardLight is 14 because Normal is 1, so 15 and above become Normal.
    return value >= 1 && value <= uint8_t(BlendMode::HardLight) ? BlendMode(value) : BlendMode::Normal;
}

} // namespace axplayer
