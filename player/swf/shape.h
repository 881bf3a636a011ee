#pragma once
// DefineShape 1-4 read into edges that each carry the fill on their left
// (FillStyle0) and right (FillStyle1) and a line style: the model the
// rasterizer fills per style.
#include <cstdint>
#include <vector>

#include "swf/memory_budget.h"
#include "swf/swf_types.h"

namespace axplayer {

struct GradientStop {
    uint8_t ratio = 0;
    Rgba color;
    bool operator==(const GradientStop&) const = default;
};

struct FillStyle {
    enum class Kind { Solid, Linear, Radial, Focal, Bitmap };
    // How a gradient continues past its ends.
    enum class Spread : uint8_t { Pad, Reflect, Repeat };
    Kind kind = Kind::Solid;
    Rgba color;
    Matrix matrix; // gradient or bitmap space -> shape twips
    std::vector<GradientStop> stops;
    Spread spread = Spread::Pad;
    bool linearRgb = false; // gradient colours mixed in linear light
    double focal = 0;       // -1..1 along the gradient's x axis
    uint16_t bitmapId = 0;
    bool repeat = false; // bitmap fills: tile (else the edge pixels extend)
    bool smooth = true;  // bitmap fills: bilinear (else nearest pixel)
};

enum class CapStyle : uint8_t { Round, None, Square };
enum class JoinStyle : uint8_t { Round, Bevel, Miter };

struct LineStyle {
    uint16_t width = 0; // twips
    Rgba color;
    CapStyle startCap = CapStyle::Round, endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double miterLimit = 3;
    bool noHScale = false, noVScale = false;
    bool pixelHinting = false;
    bool noClose = false; // a path that ends where it began keeps its caps
    bool hasFill = false; // painted with `fill` instead of `color`
    FillStyle fill;
};

// A run of edges that share one set of styles: StateNewStyles starts the
// next. Each group is its own layer, drawn fills first, then strokes.
struct StyleGroup {
    uint32_t firstEdge = 0;
    uint32_t firstFill = 0, fillCount = 0; // 0-based into ShapeDef::fills
    uint32_t firstLine = 0, lineCount = 0;
};

// Coordinates in twips of the shape's own space. Style indices are 1-based
// into ShapeDef's lists (0: none), already offset for StateNewStyles.
struct Edge {
    int32_t x0, y0, cx, cy, x1, y1;
    bool curve;
    uint32_t fill0, fill1, line;
};

// A number no other shape made in this process has: caches of drawn shapes
// key on it.
uint64_t NewShapeSerial();

struct ShapeDef {
    uint64_t serial = NewShapeSerial();
    uint16_t id = 0;
    Rect bounds;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<Edge> edges;
    std::vector<StyleGroup> groups;
    bool nonZeroWinding = false; // DefineShape4's fill rule flag; else even-odd
};

// `version` is 1..4 for DefineShape..DefineShape4; the reader is positioned
// just after the character id. Edges are counted against `budget` when
// given; past it the shape fails.
ShapeDef ReadShape(ByteReader& r, int version, MemoryBudget* budget = nullptr);

// WithStyles: the style arrays come first and StateNewStyles may add more.
// EdgesOnly (fonts, morph shapes): the SHAPE record, indices as written, and
// every edge kept, styled or not, so that two edge lists pair up.
enum class ShapeRecords { WithStyles, EdgesOnly };
void ReadShapeRecords(ByteReader& r, int version, ShapeDef& shape, ShapeRecords kind, MemoryBudget* budget = nullptr);

FillStyle ReadFillStyle(ByteReader& r, int version);
// The caps, joins and flags of a DefineShape4 line style (after its width),
// up to and including the miter limit.
void ReadLineStyleFlags(ByteReader& r, LineStyle& ls);

} // namespace axplayer
