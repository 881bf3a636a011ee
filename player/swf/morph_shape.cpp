/*
 * Reads DefineMorphShape and DefineMorphShape2 bodies into paired start and end styles and edges,
 * and builds a plain ShapeDef at any ratio between them. ReadMorphShape splits the body at the
 * end-edges offset: styles and start edges are read from the bytes before it, and end edges from a
 * copy of the reader moved past it. Both edge lists go through ReadShapeRecords in edges-only mode
 * and are cut to the same length. At() clamps the ratio and mixes bounds, styles and edge points
 * with the Mix helpers, putting everything in one style group.
 */
#include "swf/morph_shape.h"

#include <cmath>

namespace axplayer {

namespace {

// A count byte of 0xff means the real count follows as a U16, so 255 itself always needs the
// escape.
size_t ReadCount(ByteReader& r) {
    size_t n = r.U8();
    return n == 0xff ? r.U16() : n;
}

// One fill type byte serves both shapes, so kind, spread and bitmap flags are shared and only
// colours, matrices and stops differ. Type 0x13 is read as Radial here with no focal value, and
// any unknown type goes to r.Fail.
void ReadMorphFill(ByteReader& r, FillStyle& start, FillStyle& end) {
    uint8_t type = r.U8();
    switch (type) {
    case 0x00:
        start.color = ReadRgba(r);
        end.color = ReadRgba(r);
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        start.kind = end.kind = type == 0x10 ? FillStyle::Kind::Linear : FillStyle::Kind::Radial;
        start.matrix = ReadMatrix(r);
        end.matrix = ReadMatrix(r);
        // Gradient header: top two bits are spread (1 reflect, 2 repeat, else pad), the next two
        // are interpolation (1 is linear RGB), and the low four are the stop count. For example,
        // 0x53 gives reflect, linear RGB and 3 stops.
        uint8_t head = r.U8();
        start.spread = end.spread = (head >> 6) == 1   ? FillStyle::Spread::Reflect
                                    : (head >> 6) == 2 ? FillStyle::Spread::Repeat
                                                       : FillStyle::Spread::Pad;
        start.linearRgb = end.linearRgb = ((head >> 4) & 3) == 1;
        int n = head & 0x0f;
        // Each stop record holds the start ratio and colour, then the end ratio and colour.
        for (int i = 0; i < n; ++i) {
            GradientStop a, b;
            a.ratio = r.U8();
            a.color = ReadRgba(r);
            b.ratio = r.U8();
            b.color = ReadRgba(r);
            start.stops.push_back(a);
            end.stops.push_back(b);
        }
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        start.kind = end.kind = FillStyle::Kind::Bitmap;
        start.repeat = end.repeat = type == 0x40 || type == 0x42;
        start.smooth = end.smooth = type == 0x40 || type == 0x41;
        start.bitmapId = end.bitmapId = r.U16();
        start.matrix = ReadMatrix(r);
        end.matrix = ReadMatrix(r);
        break;
    default:
        r.Fail("unknown morph fill style type " + std::to_string(type));
    }
}

// t = 0 gives a and t = 1 gives b. The integer variants round to nearest, so Mix8(0, 255, 0.5) is
// 127.5, which rounds to 128.
double Mix(double a, double b, double t) { return a + (b - a) * t; }
uint8_t Mix8(uint8_t a, uint8_t b, double t) { return uint8_t(std::lround(Mix(a, b, t))); }
int32_t MixTwips(int32_t a, int32_t b, double t) { return int32_t(std::lround(Mix(a, b, t))); }

Rgba MixColor(Rgba a, Rgba b, double t) {
    return {Mix8(a.r, b.r, t), Mix8(a.g, b.g, t), Mix8(a.b, b.b, t), Mix8(a.a, b.a, t)};
}

Matrix MixMatrix(const Matrix& a, const Matrix& b, double t) {
    return {Mix(a.a, b.a, t), Mix(a.b, b.b, t),   Mix(a.c, b.c, t),
            Mix(a.d, b.d, t), Mix(a.tx, b.tx, t), Mix(a.ty, b.ty, t)};
}

// Kind, spread and bitmap settings come from a. Stops are mixed pairwise up to the shorter list,
// and a's extra stops are kept as they are.
FillStyle MixFill(const FillStyle& a, const FillStyle& b, double t) {
    FillStyle f = a;
    f.color = MixColor(a.color, b.color, t);
    f.matrix = MixMatrix(a.matrix, b.matrix, t);
    for (size_t i = 0; i < f.stops.size() && i < b.stops.size(); ++i) {
        f.stops[i].ratio = Mix8(a.stops[i].ratio, b.stops[i].ratio, t);
        f.stops[i].color = MixColor(a.stops[i].color, b.stops[i].color, t);
    }
    return f;
}

} // namespace

MorphShapeDef ReadMorphShape(ByteReader& r, int version, MemoryBudget* budget) {
    MorphShapeDef m;
    m.startBounds = ReadRect(r);
    m.endBounds = ReadRect(r);
    // Version 2 adds two edge bounds and a stroke-hint byte, which are read and dropped.
    if (version >= 2) {
        ReadRect(r); // edge bounds, start and end
        ReadRect(r);
        r.U8(); // stroke scaling hints
    }
    // The offset counts from just after this field. Zero, or a value past the data left, is
    // rejected before either reader is built.
    uint32_t endOffset = r.U32();
    if (endOffset == 0 || endOffset > r.Remaining())
        r.Fail("end edges offset " + std::to_string(endOffset) + " outside the tag");
    // Styles and start edges come before the offset; the end edges after.
    ByteReader endReader = r;
    endReader.Skip(endOffset);
    // From here r covers only the styles and start edges, so the start shape's end record cannot
    // be read from the end edges.
    r = r.Sub(endOffset, r.Where());
    size_t fills = ReadCount(r);
    // A count larger than the data stops at the end instead of reading past it.
    for (size_t i = 0; i < fills && !r.AtEnd(); ++i) {
        FillStyle a, b;
        ReadMorphFill(r, a, b);
        m.startFills.push_back(std::move(a));
        m.endFills.push_back(std::move(b));
    }
    size_t lines = ReadCount(r);
    for (size_t i = 0; i < lines && !r.AtEnd(); ++i) {
        LineStyle a, b;
        a.width = r.U16();
        b.width = r.U16();
        // Version 2 has one flags record for both styles. It is copied into b with b's own width
        // kept, and is followed by either a pair of fills or a pair of colours.
        if (version >= 2) {
            ReadLineStyleFlags(r, a);
            bool hasFill = a.hasFill;
            uint16_t width = b.width;
            b = a;
            b.width = width;
            if (hasFill) {
                ReadMorphFill(r, a.fill, b.fill);
                a.color = a.fill.color;
                b.color = b.fill.color;
            } else {
                a.color = ReadRgba(r);
                b.color = ReadRgba(r);
            }
        } else {
            a.color = ReadRgba(r);
            b.color = ReadRgba(r);
        }
        m.startLines.push_back(std::move(a));
        m.endLines.push_back(std::move(b));
    }
    ShapeDef start, end;
    // Both lists are read as version 3 records without style tables, so their style indices stay
    // raw. Both charge the same budget.
    ReadShapeRecords(r, 3, start, ShapeRecords::EdgesOnly, budget);
    ReadShapeRecords(endReader, 3, end, ShapeRecords::EdgesOnly, budget);
    // Files whose two lists differ in length morph the edges they share.
    size_t n = std::min(start.edges.size(), end.edges.size());
    start.edges.resize(n);
    end.edges.resize(n);
    m.startEdges = std::move(start.edges);
    m.endEdges = std::move(end.edges);
    return m;
}

ShapeDef MorphShapeDef::At(double t) const {
    // A NaN or infinite ratio counts as 0, and the rest is clamped to [0, 1].
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
    ShapeDef s;
    // For example, at t = 0.25 with xMin going from 0 to 400 twips, the mixed xMin is 100.
    s.bounds = {MixTwips(startBounds.xMin, endBounds.xMin, t), MixTwips(startBounds.xMax, endBounds.xMax, t),
                MixTwips(startBounds.yMin, endBounds.yMin, t), MixTwips(startBounds.yMax, endBounds.yMax, t)};
    // endFills[i] and endLines[i] exist for each i because ReadMorphShape always pushes start and
    // end styles in pairs.
    for (size_t i = 0; i < startFills.size(); ++i) s.fills.push_back(MixFill(startFills[i], endFills[i], t));
    for (size_t i = 0; i < startLines.size(); ++i) {
        LineStyle l = startLines[i];
        const LineStyle& e = endLines[i];
        l.width = uint16_t(std::lround(Mix(l.width, e.width, t)));
        l.color = MixColor(l.color, e.color, t);
        l.fill = MixFill(l.fill, e.fill, t);
        s.lines.push_back(l);
    }
    uint32_t fillCount = uint32_t(s.fills.size()), lineCount = uint32_t(s.lines.size());
    for (size_t i = 0; i < startEdges.size(); ++i) {
        Edge e = startEdges[i];
        const Edge& b = endEdges[i];
        // Style indices are 1-based, with 0 meaning none. An index above the style count becomes
        // 0, and an edge left with no fill and no line is skipped.
        auto valid = [](uint32_t v, uint32_t count) { return v <= count ? v : 0; };
        e.fill0 = valid(e.fill0, fillCount);
        e.fill1 = valid(e.fill1, fillCount);
        e.line = valid(e.line, lineCount);
        if (!(e.fill0 || e.fill1 || e.line)) continue;
        e.x0 = MixTwips(e.x0, b.x0, t);
        e.y0 = MixTwips(e.y0, b.y0, t);
        e.cx = MixTwips(e.cx, b.cx, t);
        e.cy = MixTwips(e.cy, b.cy, t);
        e.x1 = MixTwips(e.x1, b.x1, t);
        e.y1 = MixTwips(e.y1, b.y1, t);
        // A line paired with a curve morphs as a curve, using the midpoint control point that
        // straight edges carry.
        e.curve = e.curve || b.curve;
        s.edges.push_back(e);
    }
    // A single group starting at edge 0 covers all fills and lines with base 0, matching the
    // unshifted indices.
    s.groups.push_back({0, 0, fillCount, 0, lineCount});
    return s;
}

} // namespace axplayer
