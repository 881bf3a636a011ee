/*
 * Holds the SWF value types that the tag parsers share and decodes them from a ByteReader. The
 * bit-packed readers end with Align, so the next read starts on a byte boundary. Matrix and
 * ColorTransform compose with operator*, so nested transforms fold into one.
 */
#pragma once
// The SWF file's small value types: twips rectangles, affine matrices, colours
// and colour transforms, with their readers.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "swf/swf_reader.h"

namespace axplayer {

// File coordinates are in twips, so 400 twips is 20 pixels.
constexpr double kTwipsPerPixel = 20.0;

struct Rect {
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int32_t Width() const { return xMax - xMin; }
    int32_t Height() const { return yMax - yMin; }
};

struct Point {
    double x = 0, y = 0;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty (the file's ScaleX, RotateSkew0,
// RotateSkew1, ScaleY, TranslateX, TranslateY).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point Apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    // (*this) applied after `inner`.
    Matrix operator*(const Matrix& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
    }
    double Determinant() const { return a * d - b * c; }
    // False when the matrix cannot be inverted (a zero scale).
    bool Invert(Matrix& out) const {
        // This is the closed-form 2x2 inverse, with the translation mapped back through it. For
        // example, a=d=2 and tx=10 give a=d=0.5 and tx=-5, which takes 70 back to 30. When it
        // returns false, out is left untouched.
        double det = Determinant();
        if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
        double inv = 1.0 / det;
        out.a = d * inv;
        out.b = -b * inv;
        out.c = -c * inv;
        out.d = a * inv;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
    static Matrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    bool operator==(const Matrix&) const = default;
};

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// Multiply terms as factors (1.0 = unchanged), add terms in colour units.
struct ColorTransform {
    double rm = 1, gm = 1, bm = 1, am = 1;
    double ra = 0, ga = 0, ba = 0, aa = 0;

    Rgba Apply(Rgba c) const {
        auto ch = [](uint8_t v, double m, double add) {
            // Each channel is scaled, offset, clamped and then truncated by the cast. For example,
            // 200 with m=0.5 and add=100 gives 200, and with m=2 it clamps to 255.
            double r = v * m + add;
            return uint8_t(std::clamp(r, 0.0, 255.0));
        };
        return {ch(c.r, rm, ra), ch(c.g, gm, ga), ch(c.b, bm, ba), ch(c.a, am, aa)};
    }
    // (*this) applied after `inner`.
    ColorTransform operator*(const ColorTransform& in) const {
        ColorTransform r;
        r.rm = rm * in.rm;
        r.gm = gm * in.gm;
        r.bm = bm * in.bm;
        r.am = am * in.am;
        // The inner transform's offset passes through the outer multiplier, so inner adding 10
        // followed by outer doubling gives an add of 20.
        r.ra = ra + rm * in.ra;
        r.ga = ga + gm * in.ga;
        r.ba = ba + bm * in.ba;
        r.aa = aa + am * in.aa;
        return r;
    }
    bool IsIdentity() const {
        return rm == 1 && gm == 1 && bm == 1 && am == 1 && ra == 0 && ga == 0 && ba == 0 && aa == 0;
    }
    bool operator==(const ColorTransform&) const = default;
};

inline Rect ReadRect(ByteReader& r) {
    // One 5-bit width serves all four signed fields, so width 15 takes 65 bits, which is nine
    // bytes after Align.
    int n = int(r.UB(5));
    Rect rc;
    rc.xMin = r.SB(n);
    rc.xMax = r.SB(n);
    rc.yMin = r.SB(n);
    rc.yMax = r.SB(n);
    r.Align();
    return rc;
}

inline Matrix ReadMatrix(ByteReader& r) {
    Matrix m;
    // An absent scale or rotate pair keeps the identity's values. FB is 16.16 fixed point, so
    // 0x10000 reads as 1.0. The translation pair is always read, in whole twips.
    if (r.Flag()) {
        int n = int(r.UB(5));
        m.a = r.FB(n);
        m.d = r.FB(n);
    }
    if (r.Flag()) {
        int n = int(r.UB(5));
        m.b = r.FB(n);
        m.c = r.FB(n);
    }
    int n = int(r.UB(5));
    m.tx = r.SB(n);
    m.ty = r.SB(n);
    r.Align();
    return m;
}

inline ColorTransform ReadColorTransform(ByteReader& r, bool withAlpha) {
    ColorTransform cx;
    bool hasAdd = r.Flag();
    bool hasMult = r.Flag();
    // The add flag comes before the multiply flag, and one 4-bit width serves every term.
    // Multipliers are 8.8 fixed point, so 256 is 1.0 and 128 halves a channel.
    int n = int(r.UB(4));
    if (hasMult) {
        cx.rm = r.SB(n) / 256.0;
        cx.gm = r.SB(n) / 256.0;
        cx.bm = r.SB(n) / 256.0;
        if (withAlpha) cx.am = r.SB(n) / 256.0;
    }
    if (hasAdd) {
        cx.ra = r.SB(n);
        cx.ga = r.SB(n);
        cx.ba = r.SB(n);
        if (withAlpha) cx.aa = r.SB(n);
    }
    r.Align();
    return cx;
}

inline Rgba ReadRgb(ByteReader& r) {
    Rgba c;
    c.r = r.U8();
    c.g = r.U8();
    c.b = r.U8();
    return c;
}

inline Rgba ReadRgba(ByteReader& r) {
    Rgba c = ReadRgb(r);
    c.a = r.U8();
    return c;
}

} // namespace axplayer
