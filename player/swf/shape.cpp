/*
 * Reads DefineShape bodies (versions 1 to 4) and their fill and line style records. ReadShape
 * reads the bounds, and for version 4 the edge bounds and winding flag, then hands over to
 * ReadShapeRecords. ReadShapeRecords reads the style tables and walks the bit-packed records,
 * giving each edge absolute coordinates and the current style indices. A new-styles record appends
 * tables, and later indices are offset into them while a new group is opened. Morph shapes call it
 * in EdgesOnly mode, which keeps raw indices and reads no tables.
 */
#include "swf/shape.h"

#include <atomic>

namespace axplayer {

namespace {

// Colours carry alpha from version 3 on.
Rgba ReadColor(ByteReader& r, int version) { return version >= 3 ? ReadRgba(r) : ReadRgb(r); }

void ReadGradient(ByteReader& r, int version, FillStyle& f) {
    // The gradient header is bit fields: 2 bits spread, 2 bits interpolation and 4 bits stop
    // count.
    uint32_t spread = r.UB(2);
    // The reserved spread value draws as pad, as players do.
    f.spread = spread == 1   ? FillStyle::Spread::Reflect
               : spread == 2 ? FillStyle::Spread::Repeat
                             : FillStyle::Spread::Pad;
    f.linearRgb = r.UB(2) == 1;
    int n = int(r.UB(4));
    f.stops.resize(n);
    for (auto& s : f.stops) {
        s.ratio = r.U8();
        s.color = ReadColor(r, version);
    }
}

std::vector<LineStyle> ReadLineStyles(ByteReader& r, int version) {
    size_t n = r.U8();
    // The 0xff escape exists from version 2. In version 1, 0xff is a count of 255.
    if (n == 0xff && version >= 2) n = r.U16();
    std::vector<LineStyle> lines;
    // The reservation is capped by the bytes left, so a huge count cannot reserve beyond the data.
    lines.reserve(std::min(n, r.Remaining()));
    for (size_t i = 0; i < n; ++i) {
        LineStyle ls;
        ls.width = r.U16();
        if (version >= 4) {
            ReadLineStyleFlags(r, ls);
            if (ls.hasFill) {
                ls.fill = ReadFillStyle(r, version);
                // A line with a non-solid fill gets a default Rgba for its colour.
                ls.color = ls.fill.kind == FillStyle::Kind::Solid ? ls.fill.color : Rgba{};
            } else {
                ls.color = ReadRgba(r);
            }
        } else {
            ls.color = ReadColor(r, version);
        }
        lines.push_back(ls);
    }
    return lines;
}

std::vector<FillStyle> ReadFillStyles(ByteReader& r, int version) {
    size_t n = r.U8();
    if (n == 0xff && version >= 2) n = r.U16();
    std::vector<FillStyle> fills;
    fills.reserve(std::min(n, r.Remaining()));
    for (size_t i = 0; i < n; ++i) fills.push_back(ReadFillStyle(r, version));
    return fills;
}

} // namespace

// Layout: start cap (2 bits), join (2 bits), four flags, 5 reserved bits, no-close, end cap (2
// bits). Cap values 1 and 2 are None and Square, and anything else is Round.
void ReadLineStyleFlags(ByteReader& r, LineStyle& ls) {
    auto cap = [](uint32_t v) { return v == 1 ? CapStyle::None : v == 2 ? CapStyle::Square : CapStyle::Round; };
    ls.startCap = cap(r.UB(2));
    uint32_t join = r.UB(2);
    ls.join = join == 1 ? JoinStyle::Bevel : join == 2 ? JoinStyle::Miter : JoinStyle::Round;
    ls.hasFill = r.Flag();
    ls.noHScale = r.Flag();
    ls.noVScale = r.Flag();
    ls.pixelHinting = r.Flag();
    r.UB(5); // reserved
    ls.noClose = r.Flag();
    ls.endCap = cap(r.UB(2));
    // The miter limit is present only for miter joins, as 8.8 fixed point, so 0x0300 gives 3.0.
    if (join == 2) ls.miterLimit = r.U16() / 256.0;
}

// The counter is atomic, so serials are distinct across threads, starting at 1.
uint64_t NewShapeSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

FillStyle ReadFillStyle(ByteReader& r, int version) {
    FillStyle f;
    uint8_t type = r.U8();
    switch (type) {
    case 0x00:
        f.kind = FillStyle::Kind::Solid;
        f.color = ReadColor(r, version);
        break;
    case 0x10:
    case 0x12:
    case 0x13:
        f.kind = type == 0x10   ? FillStyle::Kind::Linear
                 : type == 0x12 ? FillStyle::Kind::Radial
                                : FillStyle::Kind::Focal;
        f.matrix = ReadMatrix(r);
        ReadGradient(r, version, f);
        // The focal point follows the gradient as signed 8.8, so -128 gives -0.5.
        if (type == 0x13) f.focal = r.S16() / 256.0;
        break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        f.kind = FillStyle::Kind::Bitmap;
        f.repeat = type == 0x40 || type == 0x42;
        f.smooth = type == 0x40 || type == 0x41;
        f.bitmapId = r.U16();
        f.matrix = ReadMatrix(r);
        break;
    default:
        r.Fail("unknown fill style type " + std::to_string(type));
    }
    return f;
}

void ReadShapeRecords(ByteReader& r, int version, ShapeDef& shape, ShapeRecords kind, MemoryBudget* budget) {
    bool withStyles = kind == ShapeRecords::WithStyles;
    // The budget is charged a block of 4096 edges whenever the edge count reaches a multiple of
    // 4096, including the very first edge.
    constexpr size_t kEdgesPerCharge = 4096;
    uint32_t fillBase = 0, lineBase = 0;
    if (withStyles) {
        shape.fills = ReadFillStyles(r, version);
        shape.lines = ReadLineStyles(r, version);
    }
    // The first group covers the initial tables from edge 0 with base 0.
    shape.groups.push_back({0, 0, uint32_t(shape.fills.size()), 0, uint32_t(shape.lines.size())});
    int fillBits = int(r.UB(4));
    int lineBits = int(r.UB(4));
    int32_t x = 0, y = 0;
    uint32_t fill0 = 0, fill1 = 0, line = 0;
    // Index 0 means none. With styles, an index is relative to the current group's base and
    // becomes 0 when it lands past the table. For example, base 3 with 5 fills turns raw 2 into 5
    // and raw 3 into 0. EdgesOnly keeps raw.
    auto styleIndex = [&](uint32_t raw, uint32_t base, size_t count) -> uint32_t {
        if (raw == 0) return 0;
        // Out-of-range indices occur in files made by careless tools; they
        // draw nothing rather than fail the whole shape.
        return withStyles && base + raw <= count ? base + raw : (withStyles ? 0 : raw);
    };
    for (;;) {
        if (r.Flag()) { // edge record
            bool straight = r.Flag();
            // Delta width is the 4-bit field plus 2, so 2 to 17 bits.
            int n = int(r.UB(4)) + 2;
            Edge e{};
            e.x0 = x;
            e.y0 = y;
            if (straight) {
                int32_t dx = 0, dy = 0;
                // The general-line flag reads both deltas. Otherwise a vertical flag picks dy
                // alone or dx alone.
                if (r.Flag()) {
                    dx = r.SB(n);
                    dy = r.SB(n);
                } else if (r.Flag()) {
                    dy = r.SB(n);
                } else {
                    dx = r.SB(n);
                }
                x += dx;
                y += dy;
                e.curve = false;
                // Straight edges get a midpoint control point, truncated toward zero, so they can
                // be paired with curves when morphing.
                e.cx = (e.x0 + x) / 2;
                e.cy = (e.y0 + y) / 2;
            } else {
                // The control point is relative to the pen, and the anchor is relative to the
                // control point.
                e.cx = x + r.SB(n);
                e.cy = y + r.SB(n);
                x = e.cx + r.SB(n);
                y = e.cy + r.SB(n);
                e.curve = true;
            }
            e.x1 = x;
            e.y1 = y;
            e.fill0 = fill0;
            e.fill1 = fill1;
            e.line = line;
            // With styles, an edge with no fill or line is dropped, but the pen has still moved.
            if (withStyles && !(fill0 || fill1 || line)) continue;
            if (budget && shape.edges.size() % kEdgesPerCharge == 0 && !budget->Take(kEdgesPerCharge * sizeof(Edge)))
                r.Fail("memory budget of " + std::to_string(budget->Limit() >> 20) + " MB exceeded at " +
                       std::to_string(shape.edges.size()) + " edges");
            shape.edges.push_back(e);
            continue;
        }
        bool newStyles = r.Flag();
        bool hasLine = r.Flag();
        bool hasFill1 = r.Flag();
        bool hasFill0 = r.Flag();
        bool moveTo = r.Flag();
        // All five flags clear marks the end of the shape.
        if (!newStyles && !hasLine && !hasFill1 && !hasFill0 && !moveTo) break; // end of shape
        if (moveTo) {
            int n = int(r.UB(5));
            // moveTo gives absolute coordinates using a 5-bit size field.
            x = r.SB(n);
            y = r.SB(n);
        }
        // Style indices are read with the old bit widths, before any new tables.
        uint32_t raw0 = hasFill0 ? r.UB(fillBits) : 0;
        uint32_t raw1 = hasFill1 ? r.UB(fillBits) : 0;
        uint32_t rawLine = hasLine ? r.UB(lineBits) : 0;
        // New tables exist only from version 2 and only with styles. Indices just read are then
        // resolved against the new base after the current styles reset to 0.
        if (newStyles && withStyles && version >= 2) {
            fillBase = static_cast<uint32_t>(shape.fills.size());
            lineBase = static_cast<uint32_t>(shape.lines.size());
            auto fills = ReadFillStyles(r, version);
            auto lines = ReadLineStyles(r, version);
            shape.fills.insert(shape.fills.end(), fills.begin(), fills.end());
            shape.lines.insert(shape.lines.end(), lines.begin(), lines.end());
            shape.groups.push_back(
                {uint32_t(shape.edges.size()), fillBase, uint32_t(fills.size()), lineBase, uint32_t(lines.size())});
            fillBits = int(r.UB(4));
            lineBits = int(r.UB(4));
            fill0 = fill1 = line = 0;
        }
        if (hasFill0) fill0 = styleIndex(raw0, fillBase, shape.fills.size());
        if (hasFill1) fill1 = styleIndex(raw1, fillBase, shape.fills.size());
        if (hasLine) line = styleIndex(rawLine, lineBase, shape.lines.size());
    }
}

ShapeDef ReadShape(ByteReader& r, int version, MemoryBudget* budget) {
    ShapeDef s;
    s.bounds = ReadRect(r);
    if (version >= 4) {
        ReadRect(r); // edge bounds
        // Bit 0x04 of the version 4 flags byte selects non-zero winding.
        s.nonZeroWinding = r.U8() & 0x04;
    }
    ReadShapeRecords(r, version, s, ShapeRecords::WithStyles, budget);
    return s;
}

} // namespace axplayer
