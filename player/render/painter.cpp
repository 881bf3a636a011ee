/*
 * Turns a fill style into a Paint and blends the paint's colours onto a surface, all in
 * premultiplied 0xAARRGGBB. MakePaint does the per-fill work once: it builds a 256-entry colour
 * table for gradients, applies the colour transform, and inverts the fill matrix so that device
 * pixels map back to gradient or bitmap space. ShadeSpan then walks that inverse matrix along a
 * row and asks the gradient lookup or the bitmap sampler for each pixel. FillCells drives
 * Rasterizer::Sweep. It gives the sweep a sink that blends either a single colour or the shaded
 * span under each coverage run.
 */
#include "render/painter.h"

#include <cmath>

namespace axplayer {

// Each colour channel is multiplied by alpha/255, rounded to nearest. For example, r = 255 and a =
// 128 gives (32640 + 127) / 255 = 128.
uint32_t Premultiply(Rgba c) {
    uint32_t a = c.a;
    auto m = [a](uint32_t v) { return (v * a + 127) / 255; };
    return a << 24 | m(c.r) << 16 | m(c.g) << 8 | m(c.b);
}

Paint MakeSolidPaint(Rgba color, const ColorTransform& cx) {
    Paint p;
    p.kind = Paint::Kind::Solid;
    p.color = Premultiply(cx.Apply(color));
    return p;
}

namespace {

// The standard sRGB decoding curve, mapping an 8-bit channel to linear light in 0..1.
double ToLinear(uint8_t v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The inverse sRGB encoding curve, clamped to 0..1 before scaling back to 8 bits.
uint8_t FromLinear(double c) {
    c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

// The gradient's colour at ratio i (0..255) between its stops.
Rgba GradientColor(const FillStyle& fill, int i, size_t& k) {
    // `k` is a cursor kept by the caller across calls with increasing `i`, so one pass over the
    // 256 ratios advances through the stops only once. It requires at least one stop.
    const auto& st = fill.stops;
    while (k + 1 < st.size() && st[k + 1].ratio < i) ++k;
    // Ratios at or before the first stop take its colour; past the last stop, once `k` has reached
    // it, take the last colour. For example, stops at 64 and 192: i = 200 moves k to 1, and the
    // last colour is returned.
    if (i <= st.front().ratio) return st.front().color;
    if (k + 1 >= st.size()) return st.back().color;
    const Rgba& a = st[k].color;
    const Rgba& b = st[k + 1].color;
    int span = st[k + 1].ratio - st[k].ratio;
    // Two stops at the same ratio give a hard step, taking the later colour. Stops at 64 and 192
    // with i = 128 give t = 64 / 128 = 0.5.
    double t = span > 0 ? double(i - st[k].ratio) / span : 1.0;
    auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    auto mixLinear = [t](uint8_t x, uint8_t y) {
        double lx = ToLinear(x);
        return FromLinear(lx + (ToLinear(y) - lx) * t);
    };
    // For linear-RGB interpolation the colour channels are mixed in linear light. Alpha is always
    // mixed directly.
    if (fill.linearRgb) return {mixLinear(a.r, b.r), mixLinear(a.g, b.g), mixLinear(a.b, b.b), mix(a.a, b.a)};
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

} // namespace

Paint MakePaint(const FillStyle& fill, const Matrix& toDevice, const ColorTransform& cx, const BitmapDef* bitmap) {
    using K = FillStyle::Kind;
    if (fill.kind == K::Solid) return MakeSolidPaint(fill.color, cx);
    if (fill.kind == K::Bitmap) {
        Paint p;
        Matrix bitmapToDevice = toDevice * fill.matrix;
        // Invert writes the device-to-bitmap matrix straight into the paint. A singular matrix
        // falls back to grey, the same as a missing bitmap.
        if (!bitmap || bitmap->pixels.empty() || !bitmapToDevice.Invert(p.toGradient)) {
            // A bitmap that is missing or could not be decoded: a neutral
            // grey shows where it would be.
            return MakeSolidPaint(Rgba{192, 192, 192, 255}, cx);
        }
        p.kind = Paint::Kind::Bitmap;
        p.bitmap = bitmap;
        p.repeat = fill.repeat;
        p.smooth = fill.smooth;
        p.colorTransform = cx;
        return p;
    }
    Paint p;
    // A gradient without stops paints nothing visible: it becomes fully transparent.
    if (fill.stops.empty()) return MakeSolidPaint(Rgba{0, 0, 0, 0}, cx);
    p.kind = fill.kind == K::Linear   ? Paint::Kind::Linear
             : fill.kind == K::Radial ? Paint::Kind::Radial
                                      : Paint::Kind::Focal;
    p.spread = fill.spread;
    // A focal point on the circle itself has no defined colours beyond it.
    p.focal = std::clamp(fill.focal, -0.98, 0.98);
    size_t k = 0;
    // The colour transform is applied once per table entry rather than per pixel. `k` starts at 0
    // and is carried through all 256 calls.
    for (int i = 0; i < 256; ++i) p.lut[i] = Premultiply(cx.Apply(GradientColor(fill, i, k)));
    Matrix gradToDevice = toDevice * fill.matrix;
    if (!gradToDevice.Invert(p.toGradient)) {
        // A degenerate gradient square: the end colour everywhere.
        uint32_t last = p.lut[255];
        p.kind = Paint::Kind::Solid;
        p.color = last;
    }
    return p;
}

namespace {

// The position along the gradient (0 at its start, 1 at its end, beyond
// outside) of a point of gradient space.
double GradientPosition(const Paint& p, double gx, double gy) {
    switch (p.kind) {
    case Paint::Kind::Linear:
        // The gradient square spans -16384..16384 in x, so the linear position runs from 0 at its
        // left edge to 1 at its right edge.
        return (gx + 16384.0) / 32768.0;
    case Paint::Kind::Radial:
        return std::sqrt(gx * gx + gy * gy) / 16384.0;
    default: {
        // Along the ray from the focal point through the point, as the
        // fraction of the way to the circle.
        double dx = gx / 16384.0 - p.focal, dy = gy / 16384.0;
        double dd = dx * dx + dy * dy;
        if (dd == 0) return 0;
        double fd = p.focal * dx;
        // This is the inverse of the solution s of |F + s·d| = 1 for the unit circle, with F =
        // (focal, 0). It is the fraction of the way from the focal point to the circle. Because
        // focal is clamped below 1 in magnitude, the square root's argument stays positive.
        return dd / (std::sqrt(fd * fd + dd * (1 - p.focal * p.focal)) - fd);
    }
    }
}

uint32_t GradientAt(const Paint& p, double gx, double gy) {
    double t = GradientPosition(p, gx, gy);
    // A non-finite position, for example from a huge matrix, takes the end colour.
    if (!std::isfinite(t)) return p.lut[255];
    switch (p.spread) {
    case FillStyle::Spread::Pad:
        break;
    case FillStyle::Spread::Repeat:
        t -= std::floor(t);
        break;
    case FillStyle::Spread::Reflect:
        // Reflect folds t into 0..1 with period 2. For example, 1.3 becomes 0.7 and -0.4 becomes
        // 0.4. Pad needs no change here, because the clamp below pins it to the ends.
        t = std::fmod(std::fabs(t), 2.0);
        if (t > 1) t = 2 - t;
        break;
    }
    // Adding 0.5 and truncating rounds to the nearest of the 256 table entries.
    return p.lut[int(std::clamp(t * 255.0 + 0.5, 0.0, 255.0))];
}

// Colours from the bitmap at a point of bitmap space, through the colour
// transform unless it is the identity.
struct BitmapSampler {
    const Paint& p;
    bool identity;

    size_t Wrap(long long v, int size) const {
        if (p.repeat) {
            // Negative coordinates wrap upward. For example, -1 in a width of 10 gives -1 % 10 =
            // -1, which becomes 9. Without repeat, coordinates clamp to the edge texel.
            v %= size;
            if (v < 0) v += size;
            return size_t(v);
        }
        return size_t(std::clamp<long long>(v, 0, size - 1));
    }
    uint32_t Texel(long long x, long long y) const {
        const BitmapDef& b = *p.bitmap;
        return b.pixels[Wrap(y, b.height) * size_t(b.width) + Wrap(x, b.width)];
    }
    uint32_t Raw(double bx, double by) const {
        // Far outside the bitmap the position only needs to stay an integer.
        bx = std::clamp(bx, -1e9, 1e9);
        by = std::clamp(by, -1e9, 1e9);
        if (!p.smooth) return Texel((long long)std::floor(bx), (long long)std::floor(by));
        // Texel centres lie at half-integer coordinates. The fractional offset becomes a weight of
        // 0..255 in 1/256 steps for bilinear filtering.
        double fx = bx - 0.5, fy = by - 0.5;
        double x0 = std::floor(fx), y0 = std::floor(fy);
        uint32_t wx = uint32_t((fx - x0) * 256), wy = uint32_t((fy - y0) * 256);
        long long ix = (long long)x0, iy = (long long)y0;
        uint32_t c00 = Texel(ix, iy), c10 = Texel(ix + 1, iy), c01 = Texel(ix, iy + 1), c11 = Texel(ix + 1, iy + 1);
        auto lerp = [](uint32_t a, uint32_t b, uint32_t w) {
            // Red and blue share one word, and alpha and green another. Each channel times at most
            // 256 stays below 65536, so no channel carries into its neighbour.
            uint32_t rb = (a & 0x00ff00ffu) * (256 - w) + (b & 0x00ff00ffu) * w;
            uint32_t ag = ((a >> 8) & 0x00ff00ffu) * (256 - w) + ((b >> 8) & 0x00ff00ffu) * w;
            return ((rb >> 8) & 0x00ff00ffu) | (ag & 0xff00ff00u);
        };
        return lerp(lerp(c00, c10, wx), lerp(c01, c11, wx), wy);
    }
    uint32_t operator()(double bx, double by) const {
        if (!std::isfinite(bx) || !std::isfinite(by)) return 0;
        uint32_t c = Raw(bx, by);
        if (identity) return c;
        uint32_t a = c >> 24;
        if (!a) return 0;
        // Un-premultiplies with rounding, so the transform sees straight colours. For example, v =
        // 64 and a = 128 give (16320 + 64) / 128 = 128. The result is then premultiplied again.
        auto un = [a](uint32_t v) { return uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a)); };
        return Premultiply(
            p.colorTransform.Apply(Rgba{un((c >> 16) & 0xff), un((c >> 8) & 0xff), un(c & 0xff), uint8_t(a)}));
    }
};

template <class Sample> void ShadeThroughMatrix(const Paint& p, int y, int x, int len, uint32_t* out, Sample sample) {
    const Matrix& m = p.toGradient;
    // Samples at the pixel centre, then steps by the matrix's x column for each pixel to the
    // right, avoiding a full multiply per pixel.
    double u = m.a * (x + 0.5) + m.c * (y + 0.5) + m.tx;
    double v = m.b * (x + 0.5) + m.d * (y + 0.5) + m.ty;
    for (int i = 0; i < len; ++i) {
        out[i] = sample(u, v);
        u += m.a;
        v += m.b;
    }
}

struct SolidSink {
    const Surface& s;
    uint32_t color;
    void Solid(int y, int x, int len, uint8_t cover) {
        uint32_t* d = s.Row(y) + x;
        // Fully covered, opaque spans are a plain copy. Anything else is a premultiplied
        // source-over: src + dst · (255 - srcAlpha) / 255.
        if (cover == 255 && (color >> 24) == 255) {
            std::fill(d, d + len, color);
            return;
        }
        uint32_t src = cover == 255 ? color : ScalePixel(color, cover);
        uint32_t inv = 255 - (src >> 24);
        for (int i = 0; i < len; ++i) d[i] = src + ScalePixel(d[i], inv);
    }
    void Cells(int y, int x, int len, const uint8_t* covers) {
        uint32_t* d = s.Row(y) + x;
        for (int i = 0; i < len; ++i) d[i] = BlendOver(ScalePixel(color, covers[i]), d[i]);
    }
};

// Spans whose colours are shaded pixel by pixel.
struct ShadedSink {
    const Surface& s;
    const Paint& p;
    std::vector<uint32_t> shade;
    template <class CoverAt> void Run(int y, int x, int len, CoverAt coverAt) {
        // ShadeSpan writes into `shade`, which FillCells sizes one past the surface width so that
        // any span of the row fits.
        ShadeSpan(p, y, x, len, shade.data());
        uint32_t* d = s.Row(y) + x;
        for (int i = 0; i < len; ++i) {
            uint32_t src = shade[i];
            uint8_t cov = coverAt(i);
            if (cov != 255) src = ScalePixel(src, cov);
            d[i] = BlendOver(src, d[i]);
        }
    }
    void Solid(int y, int x, int len, uint8_t cover) {
        Run(y, x, len, [cover](int) { return cover; });
    }
    void Cells(int y, int x, int len, const uint8_t* covers) {
        Run(y, x, len, [covers](int i) { return covers[i]; });
    }
};

} // namespace

void ShadeSpan(const Paint& p, int y, int x, int len, uint32_t* out) {
    switch (p.kind) {
    case Paint::Kind::Solid:
        std::fill(out, out + len, p.color);
        break;
    case Paint::Kind::Bitmap:
        // Whether the colour transform is the identity is decided once per span, so untransformed
        // bitmaps skip the un-premultiply step.
        ShadeThroughMatrix(p, y, x, len, out, BitmapSampler{p, p.colorTransform.IsIdentity()});
        break;
    default:
        ShadeThroughMatrix(p, y, x, len, out, [&p](double gx, double gy) { return GradientAt(p, gx, gy); });
        break;
    }
}

void FillCells(Rasterizer& raster, const Surface& surface, const Paint& paint, FillRule rule, bool antiAlias) {
    if (paint.kind == Paint::Kind::Solid) {
        SolidSink sink{surface, paint.color};
        raster.Sweep(rule, antiAlias, sink);
    } else {
        // Only non-solid paints need a per-pixel colour buffer. Solid fills blend straight from
        // `paint.color`.
        ShadedSink sink{surface, paint, std::vector<uint32_t>(size_t(std::max(surface.width, 0)) + 1)};
        raster.Sweep(rule, antiAlias, sink);
    }
}

} // namespace axplayer
