/*
 * Turns glyph outlines into one ShapeDef: GlyphShapeBuilder places each glyph's filled edges with
 * a matrix, rounds them to integers and shares one solid fill per colour; Take hands over the
 * shape and resets the builder.
 */
#include "render/glyph_shapes.h"

#include <cmath>

namespace axplayer {

namespace {

// Clamped to ±1e9 before rounding so the int32 conversion cannot overflow.
int32_t ToTwips(double v) { return int32_t(std::lround(std::clamp(v, -1e9, 1e9))); }

} // namespace

uint32_t GlyphShapeBuilder::FillOf(Rgba color) {
    for (size_t i = 0; i < shape_.fills.size(); ++i)
        if (shape_.fills[i].color == color) return uint32_t(i + 1);
    FillStyle f;
    f.color = color;
    shape_.fills.push_back(f);
    return uint32_t(shape_.fills.size());
}

void GlyphShapeBuilder::Add(const FontDef& font, int glyph, double x, double y, double height, const Matrix& m,
                            Rgba color) {
    if (glyph < 0 || size_t(glyph) >= font.glyphs.size()) return;
    const ShapeDef& g = font.glyphs[size_t(glyph)];
    if (g.edges.empty()) return;
    // Font units to the run's height: em 1024 and height 240 give s 0.234375.
    double s = height / font.emUnits;
    Matrix place = m * Matrix{s, 0, 0, s, x, y};
    uint32_t fill = FillOf(color);
    for (const Edge& e : g.edges) {
        if (!e.fill0 && !e.fill1) continue; // a glyph's strokes are not drawn
        Point p0 = place.Apply(e.x0, e.y0), pc = place.Apply(e.cx, e.cy), p1 = place.Apply(e.x1, e.y1);
        shape_.edges.push_back({ToTwips(p0.x), ToTwips(p0.y), ToTwips(pc.x), ToTwips(pc.y), ToTwips(p1.x),
                                ToTwips(p1.y), e.curve, e.fill0 ? fill : 0, e.fill1 ? fill : 0, 0});
    }
}

ShapeDef GlyphShapeBuilder::Take(const Rect& bounds) {
    ShapeDef s = std::move(shape_);
    shape_ = {};
    s.bounds = bounds;
    s.groups = {{0, 0, uint32_t(s.fills.size()), 0, 0}};
    return s;
}

ShapeDef StaticTextShape(const StaticTextDef& text, const std::function<const FontDef*(uint16_t)>& fontOf,
                         std::string& problem) {
    GlyphShapeBuilder b;
    for (const TextRun& run : text.runs) {
        const FontDef* font = fontOf(run.fontId);
        if (!font) {
            // A missing font skips its run; only the last missing font is reported.
            problem = "font " + std::to_string(run.fontId) + " is not defined";
            continue;
        }
        double x = run.x;
        for (const GlyphEntry& g : run.glyphs) {
            b.Add(*font, int(g.index), x, run.y, run.height, text.matrix, run.color);
            // Glyphs are placed left to right by each entry's advance.
            x += g.advance;
        }
    }
    return b.Take(text.bounds);
}

} // namespace axplayer
