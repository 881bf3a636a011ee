#pragma once
// DefineShape 1-4 read into edges that each carry the fill on their left
// (FillStyle0) and right (FillStyle1) and a line style: the model the
// rasterizer fills per style.
#include <cstdint>
#include <vector>

#include "swf/swf_types.h"

namespace axplayer {

struct GradientStop {
    uint8_t ratio = 0;
    Rgba color;
};

struct FillStyle {
    enum class Kind { Solid, Linear, Radial, Focal, Bitmap };
    Kind kind = Kind::Solid;
    Rgba color;
    Matrix matrix; // gradient or bitmap space -> shape twips
    std::vector<GradientStop> stops;
    double focal = 0;
    uint16_t bitmapId = 0;
    bool repeat = false; // bitmap fills: tile (else the edge pixels extend)
};

struct LineStyle {
    uint16_t width = 0; // twips
    Rgba color;
};

// Coordinates in twips of the shape's own space. Style indices are 1-based
// into ShapeDef's lists (0: none), already offset for StateNewStyles.
struct Edge {
    int32_t x0, y0, cx, cy, x1, y1;
    bool curve;
    uint32_t fill0, fill1, line;
};

struct ShapeDef {
    uint16_t id = 0;
    Rect bounds;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<Edge> edges;
};

// `version` is 1..4 for DefineShape..DefineShape4; the reader is positioned
// just after the character id.
ShapeDef ReadShape(ByteReader& r, int version);

// The SHAPE record without styles (fonts, button glyphs): fill index 1 is
// the only style.
void ReadShapeRecords(ByteReader& r, int version, ShapeDef& shape, bool withStyles);

FillStyle ReadFillStyle(ByteReader& r, int version);

} // namespace axplayer
