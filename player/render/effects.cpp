/*
 * Runs Flash filters and blend modes on premultiplied layer pixels. ApplyFilters walks the filter
 * list in order, and each filter rewrites the layer in place, so a later filter sees the earlier
 * ones' output. Shadows, glows and bevels share one path: BlurredAlpha blurs the layer's alpha,
 * which is then offset, strengthened, turned into a colour through a 256- or 511-entry palette and
 * merged with the object by CompositeEffect. CompositeLayer then merges the finished layer into
 * the destination, using Blend and BlendChannel for every mode but normal.
 */
#include "render/effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "render/painter.h"

namespace axplayer {

namespace {

// One channel plane of the layer, for blurs and masks.
using Plane = std::vector<uint8_t>;

// A box blur of `width` pixels along rows (dx 1) or columns, `passes` times.
void BoxBlur(uint8_t* data, int w, int h, int stride, int width, bool alongRows) {
    // A width of 0 or 1 leaves the data unchanged; otherwise the window is 2*(width/2)+1 pixels,
    // so a width of 4 averages 5.
    if (width <= 1) return;
    int r = width / 2;
    // Along rows a line is one row of w pixels and there are h lines; along columns the roles
    // swap.
    int len = alongRows ? w : h, lines = alongRows ? h : w;
    std::vector<uint8_t> line(static_cast<size_t>(len));
    for (int l = 0; l < lines; ++l) {
        // One channel byte of pixel i on line l: pixels are 4 bytes apart and rows `stride` bytes
        // apart.
        auto at = [&](int i) -> uint8_t& {
            return alongRows ? data[size_t(l) * stride + size_t(i) * 4] : data[size_t(i) * stride + size_t(l) * 4];
        };
        // The line is copied first because results are written back in place and must not feed
        // later sums.
        for (int i = 0; i < len; ++i) line[size_t(i)] = at(i);
        int sum = 0;
        int span = 2 * r + 1;
        // The window starts centred on pixel 0; pixels beyond either end count as 0, so edges fade
        // toward 0 rather than repeating.
        for (int i = -r; i <= r; ++i) sum += i >= 0 && i < len ? line[size_t(i)] : 0;
        // Sliding sum: after pixel i is written, pixel i-r leaves the window and pixel i+r+1
        // enters. With width 3 and a line of 30, 60, 90 the output is 30, 60, 50.
        for (int i = 0; i < len; ++i) {
            at(i) = uint8_t(sum / span);
            int out = i - r, in = i + r + 1;
            sum -= out >= 0 ? line[size_t(out)] : 0;
            sum += in < len ? line[size_t(in)] : 0;
        }
    }
}

// Blurs every channel of premultiplied pixels.
void BlurPixels(uint32_t* px, int w, int h, int stride, double blurX, double blurY, int passes) {
    // Radii are rounded to whole pixels before they become box widths.
    int bx = int(std::lround(blurX)), by = int(std::lround(blurY));
    // Each pass blurs every byte of each pixel across rows, then down columns.
    passes = std::clamp(passes, 1, 3);
    auto* bytes = reinterpret_cast<uint8_t*>(px);
    for (int p = 0; p < passes; ++p)
        for (int c = 0; c < 4; ++c) {
            // The stride is in 32-bit words and BoxBlur steps in bytes, hence the factor 4.
            BoxBlur(bytes + c, w, h, stride * 4, bx, true);
            BoxBlur(bytes + c, w, h, stride * 4, by, false);
        }
}

// The layer's alpha (or, inside, its complement), blurred.
std::vector<uint32_t> BlurredAlpha(const Surface& layer, const Filter& f, double scale, bool complement) {
    int w = layer.width, h = layer.height;
    std::vector<uint32_t> mask(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = layer.Row(y)[x] >> 24;
            // Each word holds a single value 0..255; inner effects take the complement so the
            // transparent surroundings become the mask.
            mask[size_t(y) * w + x] = complement ? 255 - a : a;
        }
    BlurPixels(mask.data(), w, h, w, f.blurX * scale, f.blurY * scale, f.passes);
    return mask;
}

// Reads beyond the layer return `outside`: callers pass 255 for inner effects, where the
// complement of the transparent surroundings is full, and 0 otherwise.
uint32_t MaskAt(const std::vector<uint32_t>& mask, int w, int h, int x, int y, uint32_t outside) {
    return x >= 0 && y >= 0 && x < w && y < h ? mask[size_t(y) * w + x] & 0xff : outside;
}

// Colours by mask strength 0..255: a tint for shadows and glows, the
// filter's gradient for gradient glows.
using MaskPalette = std::array<uint32_t, 256>;

MaskPalette TintPalette(Rgba color) {
    // Entry m is the premultiplied colour passed through ScalePixel with m, so mask strength sets
    // how much of the tint shows.
    MaskPalette p;
    uint32_t c = Premultiply(color);
    for (uint32_t m = 0; m < 256; ++m) p[m] = ScalePixel(c, m);
    return p;
}

MaskPalette GradientPalette(const std::vector<GradientStop>& stops) {
    // The stops become a linear fill so MakePaint builds its colour lookup table, which is copied
    // as the palette indexed by mask strength.
    FillStyle ramp;
    ramp.kind = FillStyle::Kind::Linear;
    ramp.stops = stops;
    Paint paint = MakePaint(ramp, Matrix{}, ColorTransform{}, nullptr);
    MaskPalette p;
    std::copy(std::begin(paint.lut), std::end(paint.lut), p.begin());
    return p;
}

// Where an effect goes: inside the object, outside it, or both (a full
// bevel or gradient glow); and how it meets the object.
void CompositeEffect(uint32_t& pixel, uint32_t shade, const Filter& f, bool full) {
    uint32_t object = pixel, a = object >> 24;
    // Inner effect: the shade is kept within the object by the object's alpha, then shown alone
    // (knockout, or no source) or over the object.
    if (f.inner && !full) {
        shade = ScalePixel(shade, a);
        pixel = f.knockout || !f.compositeSource ? shade : BlendOver(shade, object);
    } else if (full) {
        pixel = f.knockout ? ScalePixel(shade, a) : BlendOver(shade, object);
    } else if (f.knockout) {
        pixel = ScalePixel(shade, 255 - a);
    } else {
        pixel = f.compositeSource ? BlendOver(object, shade) : shade;
    }
}

// Shadows and glows, plain or gradient: the blurred alpha, moved,
// strengthened and coloured, under or over the object.
void ShadowOrGlow(const Surface& layer, const Filter& f, const MaskPalette& palette, double scale, double dx, double dy,
                  bool full) {
    int w = layer.width, h = layer.height;
    bool inside = f.inner && !full;
    std::vector<uint32_t> mask = BlurredAlpha(layer, f, scale, inside);
    // The offset is rounded to whole pixels; reading the mask at (x-ox, y-oy) moves the effect by
    // (+ox, +oy).
    int ox = int(std::lround(dx)), oy = int(std::lround(dy));
    for (int y = 0; y < h; ++y) {
        uint32_t* row = layer.Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t m = MaskAt(mask, w, h, x - ox, y - oy, inside ? 255 : 0);
            // Strength scales the mask, then it is clamped: strength 2 turns 100 into 200 and 200
            // into 255.
            m = uint32_t(std::clamp(m * f.strength, 0.0, 255.0));
            CompositeEffect(row[x], palette[m], f, full);
        }
    }
}

// Bevels: the blurred alpha seen from the light (highlight) and from the
// shadow's side; their difference, -255..255, picks the colour.
void Bevel(const Surface& layer, const Filter& f, const std::array<uint32_t, 511>& palette, double scale, double dx,
           double dy) {
    int w = layer.width, h = layer.height;
    std::vector<uint32_t> mask = BlurredAlpha(layer, f, scale, false);
    int ox = int(std::lround(dx)), oy = int(std::lround(dy));
    for (int y = 0; y < h; ++y) {
        uint32_t* row = layer.Row(y);
        for (int x = 0; x < w; ++x) {
            // Mask toward the light minus mask away from it: positive on edges facing the light,
            // negative on the far side, 0 on flat areas and far outside.
            int lit = int(MaskAt(mask, w, h, x + ox, y + oy, 0)) - int(MaskAt(mask, w, h, x - ox, y - oy, 0));
            // Scaled by strength and clamped to -255..255, then shifted by 255 to index the
            // 511-entry palette.
            int d = int(std::clamp(lit * f.strength, -255.0, 255.0));
            // onTop makes the bevel a full effect, on both sides of the object's edge.
            CompositeEffect(row[x], palette[size_t(d + 255)], f, f.onTop);
        }
    }
}

std::array<uint32_t, 511> BevelPalette(const Filter& f) {
    std::array<uint32_t, 511> p;
    if (f.kind == Filter::Kind::GradientBevel) {
        MaskPalette g = GradientPalette(f.gradient);
        // Gradient bevels fold -255..255 onto the 256 gradient entries: d -255 reads entry 0, d 0
        // entry 127, d 255 entry 255.
        for (int d = -255; d <= 255; ++d) p[size_t(d + 255)] = g[size_t((d + 255) / 2)];
    } else {
        uint32_t light = Premultiply(f.highlight), shade = Premultiply(f.color);
        // d of 0 or more gives the highlight at strength d, negatives the shadow colour at
        // strength -d.
        for (int d = -255; d <= 255; ++d)
            p[size_t(d + 255)] = d >= 0 ? ScalePixel(light, uint32_t(d)) : ScalePixel(shade, uint32_t(-d));
    }
    return p;
}

// Kernels larger than this are reported, not run: the cost grows with
// the kernel's area for every pixel.
constexpr int kMaxConvolutionArea = 15 * 15;

// A convolution over straight colour; pixels beyond the edge repeat the
// edge (clamp) or are the filter's colour.
void Convolve(const Surface& layer, const Filter& f) {
    int w = layer.width, h = layer.height;
    // Un-premultiplies a pixel into four doubles 0..255, colour from bits 16, 8 and 0, then alpha;
    // a transparent pixel gives all zeros.
    auto straight = [](uint32_t p, double out[4]) {
        double a = p >> 24;
        for (int c = 0; c < 3; ++c) out[c] = a ? ((p >> (16 - 8 * c)) & 0xff) * 255.0 / a : 0;
        out[3] = a;
    };
    // Sources are copied first because the layer is overwritten pixel by pixel while neighbours
    // are still read.
    std::vector<uint32_t> src(size_t(w) * h);
    for (int y = 0; y < h; ++y) std::copy(layer.Row(y), layer.Row(y) + w, src.begin() + ptrdiff_t(y) * w);
    double edge[4];
    // The filter's colour goes through the same premultiplied-to-straight path as layer pixels,
    // for cells beyond the edge.
    straight(Premultiply(f.color), edge);
    double divisor = f.divisor != 0 ? f.divisor : 1;
    // The kernel centres on (x, y): a 3x3 kernel has cx 1 and reads x-1..x+1.
    int cx = f.matrixX / 2, cy = f.matrixY / 2;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = layer.Row(y);
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0}, px[4];
            for (int ky = 0; ky < f.matrixY; ++ky)
                for (int kx = 0; kx < f.matrixX; ++kx) {
                    int sx = x + kx - cx, sy = y + ky - cy;
                    bool in = sx >= 0 && sy >= 0 && sx < w && sy < h;
                    // With clamp, an off-edge cell reads the nearest edge pixel; without it, the
                    // filter's colour.
                    if (in || f.clamp)
                        straight(src[size_t(std::clamp(sy, 0, h - 1)) * w + size_t(std::clamp(sx, 0, w - 1))], px);
                    const double* p = in || f.clamp ? px : edge;
                    double k = f.convolution[size_t(ky) * f.matrixX + kx];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c] * k;
                }
            double self[4];
            straight(src[size_t(y) * w + x], self);
            // Each channel is divided, biased, rounded and clamped to 0..255; a divisor of 0
            // counts as 1.
            auto channel = [&](int c) { return uint8_t(std::clamp(std::lround(sum[c] / divisor + f.bias), 0L, 255L)); };
            // preserveAlpha keeps the source pixel's alpha instead of the convolved one.
            row[x] = Premultiply({channel(0), channel(1), channel(2), f.preserveAlpha ? uint8_t(self[3]) : channel(3)});
        }
    }
}

void ColorMatrix(const Surface& layer, const std::array<float, 20>& m) {
    for (int y = 0; y < layer.height; ++y) {
        uint32_t* row = layer.Row(y);
        for (int x = 0; x < layer.width; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            // Colour is un-premultiplied to 0..255 before the matrix; transparent pixels enter as
            // all zeros.
            double in[4] = {0, 0, 0, double(a)};
            if (a)
                for (int c = 0; c < 3; ++c) in[c] = ((p >> (16 - 8 * c)) & 0xff) * 255.0 / a;
            double out[4];
            for (int c = 0; c < 4; ++c) {
                // Row c of the 4x5 matrix gives output channel c; its fifth entry is an offset in
                // 0..255 units, so a row 0,0,0,1,0 copies alpha.
                const float* k = m.data() + c * 5;
                out[c] = std::clamp(k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4], 0.0, 255.0);
            }
            row[x] = Premultiply({uint8_t(std::lround(out[0])), uint8_t(std::lround(out[1])),
                                  uint8_t(std::lround(out[2])), uint8_t(std::lround(out[3]))});
        }
    }
}

// One channel of a blend: s and d premultiplied, sa and da the alphas,
// all 0..255.
int BlendChannel(BlendMode mode, int s, int d, int sa, int da) {
    // The parts where only one side is present: source over a transparent destination plus
    // destination under a transparent source.
    auto rest = [&] { return (s * (255 - da) + d * (255 - sa)) / 255; };
    switch (mode) {
    case BlendMode::Multiply:
        return s * d / 255 + rest();
    case BlendMode::Screen:
        return s + d - s * d / 255;
    case BlendMode::Lighten:
        return std::max(s * da, d * sa) / 255 + rest();
    case BlendMode::Darken:
        return std::min(s * da, d * sa) / 255 + rest();
    case BlendMode::Difference:
        return s + d - 2 * std::min(s * da, d * sa) / 255;
    case BlendMode::Add:
        // Add and Subtract can leave 0..255; Blend clamps the channel to the output alpha, so
        // Subtract of 100 from 60 gives 0.
        return s + d;
    case BlendMode::Subtract:
        return d - s;
    case BlendMode::Invert:
        return (sa * (da - d) + d * (255 - sa)) / 255;
    case BlendMode::Overlay:
        return (2 * d < da ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s)) / 255 + rest();
    case BlendMode::HardLight:
        return (2 * s < sa ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s)) / 255 + rest();
    default:
        // Other modes fall back to plain source-over.
        return s + d * (255 - sa) / 255;
    }
}

uint32_t Blend(BlendMode mode, uint32_t src, uint32_t dst) {
    int sa = int(src >> 24), da = int(dst >> 24);
    switch (mode) {
    // Alpha and Erase keep only the destination, scaled by the source alpha or by its complement.
    case BlendMode::Alpha:
        return ScalePixel(dst, uint32_t(sa));
    case BlendMode::Erase:
        return ScalePixel(dst, uint32_t(255 - sa));
    default:
        break;
    }
    // Output alpha: Add sums the alphas capped at 255, Invert keeps the destination's, the rest
    // take sa+da-sa*da/255, so 128 and 128 give 192.
    int a = mode == BlendMode::Add ? std::min(255, sa + da) : mode == BlendMode::Invert ? da : sa + da - sa * da / 255;
    a = std::clamp(a, 0, 255);
    uint32_t out = uint32_t(a) << 24;
    for (int shift = 16; shift >= 0; shift -= 8) {
        int c = BlendChannel(mode, int((src >> shift) & 0xff), int((dst >> shift) & 0xff), sa, da);
        // Channels are clamped to the output alpha so the result stays valid premultiplied colour.
        out |= uint32_t(std::clamp(c, 0, a)) << shift;
    }
    return out;
}

} // namespace

const char* FilterName(Filter::Kind kind) {
    static const char* names[] = {"drop shadow",   "blur",        "glow",          "bevel",
                                  "gradient glow", "convolution", "colour matrix", "gradient bevel"};
    // Indexed by the kind's integer value, so the names follow the order of Filter::Kind.
    return names[int(kind)];
}

std::optional<Filter::Kind> ApplyFilters(const Surface& layer, std::span<const Filter> filters, double scale) {
    std::optional<Filter::Kind> notPlayed;
    for (const Filter& f : filters) {
        // Offsets point the way the light falls: shadows go along it.
        double dx = std::cos(f.angle) * f.distance * scale, dy = std::sin(f.angle) * f.distance * scale;
        switch (f.kind) {
        case Filter::Kind::Blur:
            // Blur amounts are in filter pixels and `scale` turns them into layer pixels.
            BlurPixels(layer.pixels, layer.width, layer.height, layer.strideWords, f.blurX * scale, f.blurY * scale,
                       f.passes);
            break;
        case Filter::Kind::DropShadow:
            ShadowOrGlow(layer, f, TintPalette(f.color), scale, dx, dy, false);
            break;
        case Filter::Kind::Glow:
            // Plain glows ignore angle and distance.
            ShadowOrGlow(layer, f, TintPalette(f.color), scale, 0, 0, false);
            break;
        case Filter::Kind::GradientGlow:
            // Gradient glows use the offset and take onTop as a full effect.
            ShadowOrGlow(layer, f, GradientPalette(f.gradient), scale, dx, dy, f.onTop);
            break;
        case Filter::Kind::Bevel:
        case Filter::Kind::GradientBevel:
            Bevel(layer, f, BevelPalette(f), scale, dx, dy);
            break;
        case Filter::Kind::ColorMatrix:
            ColorMatrix(layer, f.matrix);
            break;
        case Filter::Kind::Convolution:
            // Kernels over 15x15 cells or with none are skipped; only the first skipped kind is
            // reported, and later filters still run.
            if (f.matrixX * f.matrixY > kMaxConvolutionArea || f.matrixX * f.matrixY == 0) {
                if (!notPlayed) notPlayed = f.kind;
            } else {
                Convolve(layer, f);
            }
            break;
        }
    }
    return notPlayed;
}

void CompositeLayer(const Surface& layer, const Surface& dst, BlendMode mode) {
    // Normal and Layer composite by plain source-over.
    bool normal = mode == BlendMode::Normal || mode == BlendMode::Layer;
    for (int y = 0; y < layer.height; ++y) {
        const uint32_t* src = layer.Row(y);
        uint32_t* out = dst.Row(y);
        for (int x = 0; x < layer.width; ++x) {
            uint32_t s = src[x];
            // A pixel of all zeros changes nothing, except under Alpha, where it clears the
            // destination.
            if (!s && mode != BlendMode::Alpha) continue;
            out[x] = normal ? BlendOver(s, out[x]) : Blend(mode, s, out[x]);
        }
    }
}

} // namespace axplayer
