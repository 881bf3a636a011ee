/*
 * Paints the spans a rasterizer reports for one style group onto a surface. Fill stores the
 * surface, paints and first style number, readies a row of zeroed sums and starts the sweep, which
 * calls BeginRow, Run and EndRow for each row. Run either adds weighted colour into the sums or
 * writes opaque pixels straight to the row. EndRow rounds, clamps and composites the touched
 * range, then zeroes it, so the sums are all zero again before the next row.
 */
#include "render/style_mixer.h"

#include <climits>

namespace axplayer {

namespace {

// The weight of a fully covered pixel is 1 << kWeightBits; the assert keeps that in step with the
// rasterizer.
constexpr int kWeightBits = Rasterizer::kShift * 2 + 1;
static_assert(Rasterizer::kFullWeight == 1 << kWeightBits);

// Splits an 0xAARRGGBB word and adds each channel times the weight.
inline void AddWeighted(uint32_t* sum, uint32_t c, uint32_t w) {
    sum[0] += (c >> 24) * w;
    sum[1] += ((c >> 16) & 0xff) * w;
    sum[2] += ((c >> 8) & 0xff) * w;
    sum[3] += (c & 0xff) * w;
}

} // namespace

void StyleMixer::Fill(Rasterizer& raster, const Surface& surface, std::span<const Paint> paints, uint32_t firstStyle,
                      FillRule rule, bool antiAlias) {
    surface_ = surface;
    paints_ = paints;
    firstStyle_ = firstStyle;
    // Four sums per pixel column.
    sums_.assign(size_t(std::max(surface.width, 0)) * 4, 0);
    shade_.resize(size_t(std::max(surface.width, 0)));
    raster.SweepStyles(rule, antiAlias, *this);
}

void StyleMixer::BeginRow(int y) {
    y_ = y;
    minX_ = INT_MAX;
    maxX_ = -1;
}

void StyleMixer::Run(uint32_t style, int x, int len, int weight) {
    // Styles outside this group's paints are skipped.
    if (style < firstStyle_ || style - firstStyle_ >= paints_.size()) return;
    const Paint& p = paints_[style - firstStyle_];
    uint32_t* sum = sums_.data() + size_t(x) * 4;
    uint32_t w = uint32_t(weight);
    if (p.kind == Paint::Kind::Solid) {
        // Inside an opaque fill no other style of the group has weight:
        // write the colour, unless an earlier style did leave some there.
        if (w == Rasterizer::kFullWeight && (p.color >> 24) == 255) {
            uint32_t* row = surface_.Row(y_) + x;
            for (int i = 0; i < len; ++i) {
                // A nonzero alpha sum means an earlier partly covering style left weight there, so
                // this colour joins the sum and EndRow composites it; elsewhere the pixel is
                // written directly and EndRow never visits it.
                if (sum[i * 4]) {
                    AddWeighted(sum + i * 4, p.color, w);
                    minX_ = std::min(minX_, x + i);
                    maxX_ = std::max(maxX_, x + i);
                } else {
                    row[i] = p.color;
                }
            }
            return;
        }
        minX_ = std::min(minX_, x);
        maxX_ = std::max(maxX_, x + len - 1);
        for (int i = 0; i < len; ++i) AddWeighted(sum + i * 4, p.color, w);
        return;
    }
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x + len - 1);
    ShadeSpan(p, y_, x, len, shade_.data());
    for (int i = 0; i < len; ++i) AddWeighted(sum + i * 4, shade_[i], w);
}

void StyleMixer::EndRow(int y) {
    if (maxX_ < minX_) return;
    uint32_t* row = surface_.Row(y);
    // Half a unit rounds to nearest: a full weight of alpha 255 gives exactly 255.
    constexpr uint32_t half = 1u << (kWeightBits - 1);
    for (int x = minX_; x <= maxX_; ++x) {
        uint32_t* sum = sums_.data() + size_t(x) * 4;
        // Overlapping styles (damaged shapes) may sum past one: clamp, and
        // keep colour within alpha as premultiplied pixels must be.
        uint32_t a = std::min<uint32_t>(255, (sum[0] + half) >> kWeightBits);
        if (a) {
            uint32_t r = std::min(a, (sum[1] + half) >> kWeightBits);
            uint32_t g = std::min(a, (sum[2] + half) >> kWeightBits);
            uint32_t b = std::min(a, (sum[3] + half) >> kWeightBits);
            uint32_t src = a << 24 | r << 16 | g << 8 | b;
            // An opaque result replaces the pixel; otherwise it is blended over what is there.
            row[x] = a == 255 ? src : BlendOver(src, row[x]);
        }
        // Zeroed for the next row.
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
}

} // namespace axplayer
