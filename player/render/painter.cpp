#include "render/painter.h"

#include <cmath>

namespace axplayer {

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

Paint MakePaint(const FillStyle& fill, const Matrix& toDevice, const ColorTransform& cx, const BitmapDef* bitmap) {
    using K = FillStyle::Kind;
    if (fill.kind == K::Solid) return MakeSolidPaint(fill.color, cx);
    if (fill.kind == K::Bitmap) {
        Paint p;
        Matrix bitmapToDevice = toDevice * fill.matrix;
        if (!bitmap || bitmap->pixels.empty() || !bitmapToDevice.Invert(p.toGradient)) {
            // A bitmap we did not decode (JPEG): a neutral grey shows where it would be.
            return MakeSolidPaint(Rgba{192, 192, 192, 255}, cx);
        }
        p.kind = Paint::Kind::Bitmap;
        p.bitmap = bitmap;
        p.repeat = fill.repeat;
        p.colorTransform = cx;
        return p;
    }
    Paint p;
    if (fill.stops.empty()) return MakeSolidPaint(Rgba{0, 0, 0, 0}, cx);
    p.kind = fill.kind == K::Linear ? Paint::Kind::Linear : Paint::Kind::Radial;
    const auto& st = fill.stops;
    size_t k = 0;
    for (int i = 0; i < 256; ++i) {
        while (k + 1 < st.size() && st[k + 1].ratio < i) ++k;
        Rgba c;
        if (i <= st.front().ratio) {
            c = st.front().color;
        } else if (k + 1 >= st.size()) {
            c = st.back().color;
        } else {
            const Rgba& a = st[k].color;
            const Rgba& b = st[k + 1].color;
            int span = st[k + 1].ratio - st[k].ratio;
            double t = span > 0 ? double(i - st[k].ratio) / span : 1.0;
            auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
            c = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
        }
        p.lut[i] = Premultiply(cx.Apply(c));
    }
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

struct SolidSink {
    const Surface& s;
    uint32_t color;
    uint32_t* Row(int y) const { return s.pixels + ptrdiff_t(y) * s.strideWords; }
    void Solid(int y, int x, int len, uint8_t cover) {
        uint32_t* d = Row(y) + x;
        if (cover == 255 && (color >> 24) == 255) {
            std::fill(d, d + len, color);
            return;
        }
        uint32_t src = cover == 255 ? color : ScalePixel(color, cover);
        uint32_t inv = 255 - (src >> 24);
        for (int i = 0; i < len; ++i) d[i] = src + ScalePixel(d[i], inv);
    }
    void Cells(int y, int x, int len, const uint8_t* covers) {
        uint32_t* d = Row(y) + x;
        for (int i = 0; i < len; ++i) d[i] = BlendOver(ScalePixel(color, covers[i]), d[i]);
    }
};

// Colours from the gradient's look-up table at a point of gradient space.
struct GradientSampler {
    const Paint& p;
    bool radial;
    uint32_t operator()(double gx, double gy) const {
        double t = radial ? std::sqrt(gx * gx + gy * gy) / 16384.0 : (gx + 16384.0) / 32768.0;
        int i = std::isfinite(t) ? int(std::clamp(t * 255.0 + 0.5, 0.0, 255.0)) : 255;
        return p.lut[i];
    }
};

// Colours from the bitmap at a point of bitmap space, through the colour
// transform unless it is the identity.
struct BitmapSampler {
    const Paint& p;
    bool identity;
    uint32_t operator()(double bx, double by) const {
        const BitmapDef& b = *p.bitmap;
        if (!std::isfinite(bx) || !std::isfinite(by)) return 0;
        double fx = std::floor(bx), fy = std::floor(by);
        long long x, y;
        if (p.repeat) {
            x = (long long)std::fmod(fx, double(b.width));
            y = (long long)std::fmod(fy, double(b.height));
            if (x < 0) x += b.width;
            if (y < 0) y += b.height;
        } else {
            x = (long long)std::clamp(fx, 0.0, double(b.width - 1));
            y = (long long)std::clamp(fy, 0.0, double(b.height - 1));
        }
        uint32_t c = b.pixels[size_t(y) * b.width + size_t(x)];
        if (identity) return c;
        uint32_t a = c >> 24;
        if (!a) return 0;
        auto un = [a](uint32_t v) { return uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a)); };
        return Premultiply(
            p.colorTransform.Apply(Rgba{un((c >> 16) & 0xff), un((c >> 8) & 0xff), un(c & 0xff), uint8_t(a)}));
    }
};

// Spans whose colours are sampled pixel by pixel through the paint's matrix.
template <class Sampler> struct SampledSink {
    const Surface& s;
    const Paint& p;
    Sampler sample;
    uint32_t* Row(int y) const { return s.pixels + ptrdiff_t(y) * s.strideWords; }
    template <class CoverAt> void Run(int y, int x, int len, CoverAt coverAt) {
        uint32_t* d = Row(y) + x;
        const Matrix& m = p.toGradient;
        double u = m.a * (x + 0.5) + m.c * (y + 0.5) + m.tx;
        double v = m.b * (x + 0.5) + m.d * (y + 0.5) + m.ty;
        for (int i = 0; i < len; ++i) {
            uint32_t src = sample(u, v);
            uint8_t cov = coverAt(i);
            if (cov != 255) src = ScalePixel(src, cov);
            d[i] = BlendOver(src, d[i]);
            u += m.a;
            v += m.b;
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

void FillCells(Rasterizer& raster, const Surface& surface, const Paint& paint, FillRule rule, bool antiAlias) {
    if (paint.kind == Paint::Kind::Bitmap) {
        SampledSink<BitmapSampler> sink{surface, paint, {paint, paint.colorTransform.IsIdentity()}};
        raster.Sweep(rule, antiAlias, sink);
    } else if (paint.kind == Paint::Kind::Solid) {
        SolidSink sink{surface, paint.color};
        raster.Sweep(rule, antiAlias, sink);
    } else {
        SampledSink<GradientSampler> sink{surface, paint, {paint, paint.kind == Paint::Kind::Radial}};
        raster.Sweep(rule, antiAlias, sink);
    }
}

} // namespace axplayer
