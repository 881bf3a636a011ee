/*
 * Records drawing-API calls as a ShapeDef in twips. Fill and line styles go into the shape's
 * lists, with fill_ and line_ as 1-based cursors. Each edge is tagged with the styles active when
 * it was drawn and grows the bounds. Starting a fill, ending it or moving the pen first closes an
 * open fill back to its start. Every edit calls Changed, which drops the cached snapshot so that
 * Shape copies afresh next time.
 */
#include "engine/clip_drawing.h"

#include <algorithm>
#include <cmath>

namespace axplayer {

namespace {

// Pixels to twips, kept where int32 edges and their sums stay exact.
int32_t Twips(double px) { return int32_t(std::clamp(std::round(px * kTwipsPerPixel), -1e9, 1e9)); }

// Alpha is a percentage scaled to 0..255 and rounded, so 50 gives 128; a non-finite alpha draws
// opaque. The low three bytes of rgb give red, green and blue.
Rgba Color(uint32_t rgb, double alpha) {
    double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 100.0) : 100;
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(std::lround(a * 2.55))};
}

} // namespace

void ClipDrawing::Changed() {
    // Dropping the snapshot leaves shapes already handed out unchanged, while the next Shape call
    // copies the new edits.
    snapshot_.reset();
    if (changed_) changed_();
}

std::shared_ptr<const ShapeDef> ClipDrawing::Shape() const {
    if (shape_.edges.empty()) return nullptr;
    if (!snapshot_) {
        auto copy = std::make_shared<ShapeDef>(shape_);
        // Each snapshot gets a fresh serial, so anything keyed on the serial sees a new shape.
        copy->serial = NewShapeSerial();
        // A fill not yet ended shows closed, as endFill would close it.
        if (fill_ && (penX_ != startX_ || penY_ != startY_))
            copy->edges.push_back(
                {penX_, penY_, (penX_ + startX_) / 2, (penY_ + startY_) / 2, startX_, startY_, false, 0, fill_, 0});
        snapshot_ = std::move(copy);
    }
    return snapshot_;
}

bool ClipDrawing::LineStyle(const avm1::LineStyleSpec* style) {
    // A null style stops stroking of later edges; edges already drawn keep their style.
    if (!style) {
        line_ = 0;
        return true;
    }
    // Line styles set before any fill need a group to belong to; this first group holds no fills.
    if (shape_.groups.empty()) shape_.groups.push_back({0, 0, 0, uint32_t(shape_.lines.size()), 0});
    ::axplayer::LineStyle ls;
    // Thickness is clamped to 0..255 pixels before going to twips, so 255 gives 5100, which fits a
    // uint16.
    double width = std::isfinite(style->thickness) ? std::clamp(style->thickness, 0.0, 255.0) : 0;
    ls.width = uint16_t(std::lround(width * kTwipsPerPixel));
    ls.color = Color(style->color, style->alpha);
    static const CapStyle caps[] = {CapStyle::Round, CapStyle::None, CapStyle::Square};
    static const JoinStyle joins[] = {JoinStyle::Round, JoinStyle::Bevel, JoinStyle::Miter};
    ls.startCap = ls.endCap = caps[size_t(style->caps)];
    ls.join = joins[size_t(style->joints)];
    // A non-finite miter limit falls back to 3.
    ls.miterLimit = std::isfinite(style->miterLimit) ? std::clamp(style->miterLimit, 1.0, 255.0) : 3;
    shape_.lines.push_back(ls);
    ++shape_.groups.back().lineCount;
    // line_ points at the style just added, and edges from here on are stroked with it.
    line_ = uint32_t(shape_.lines.size());
    return true;
}

bool ClipDrawing::StartFill(FillStyle fill) {
    // Closing first keeps the old fill's closing edge on the old fill index.
    CloseFill();
    // A group per fill, so fills paint in the order they were drawn; the
    // line style in use goes on into the new group.
    StyleGroup g{uint32_t(shape_.edges.size()), uint32_t(shape_.fills.size()), 1, uint32_t(shape_.lines.size()), 0};
    shape_.fills.push_back(std::move(fill));
    if (line_) {
        // The active style is copied, and line_ moved to the copy, so the new group's own line
        // range holds it.
        shape_.lines.push_back(shape_.lines[line_ - 1]);
        g.lineCount = 1;
        line_ = uint32_t(shape_.lines.size());
    }
    shape_.groups.push_back(g);
    fill_ = uint32_t(shape_.fills.size());
    // The fill will close back to where the pen is now.
    startX_ = penX_;
    startY_ = penY_;
    return true;
}

bool ClipDrawing::BeginFill(uint32_t color, double alpha) {
    FillStyle f;
    f.color = Color(color, alpha);
    return StartFill(std::move(f));
}

bool ClipDrawing::BeginGradientFill(const avm1::GradientFill& g) {
    FillStyle f;
    // A radial gradient with a non-zero focal point becomes a focal gradient. Spread values above
    // 2 are clamped to 2.
    f.kind = !g.radial ? FillStyle::Kind::Linear : g.focal != 0 ? FillStyle::Kind::Focal : FillStyle::Kind::Radial;
    f.spread = FillStyle::Spread(std::min<uint8_t>(g.spread, 2));
    f.linearRgb = g.linearRgb;
    f.focal = std::isfinite(g.focal) ? std::clamp(g.focal, -1.0, 1.0) : 0;
    // At most 15 stops, and no more than the shortest of the three arrays. With none, no fill
    // starts and the call fails.
    size_t n = std::min({g.colors.size(), g.alphas.size(), g.ratios.size(), size_t(15)});
    if (n < 1) return false;
    for (size_t i = 0; i < n; ++i) {
        double ratio = std::isfinite(g.ratios[i]) ? std::clamp(g.ratios[i], 0.0, 255.0) : 0;
        f.stops.push_back({uint8_t(ratio), Color(g.colors[i], g.alphas[i])});
    }
    // The gradient square spans 32768 twips; the script's box spans 2 units.
    const double half = 16384;
    // Any non-finite matrix entry rejects the fill. Example: a scale of 100 gives 100*20/16384,
    // which stretches the 32768-twip square to 4000 twips. That is 200 pixels, the 2-unit box at
    // 100 pixels per unit.
    const double* m = g.matrix;
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i])) return false;
    f.matrix = {m[0] * kTwipsPerPixel / half, m[1] * kTwipsPerPixel / half, m[2] * kTwipsPerPixel / half,
                m[3] * kTwipsPerPixel / half, m[4] * kTwipsPerPixel,        m[5] * kTwipsPerPixel};
    return StartFill(std::move(f));
}

void ClipDrawing::CloseFill() {
    // Nothing is added when the pen is already back at the start.
    if (fill_ && (penX_ != startX_ || penY_ != startY_)) {
        uint32_t line = line_;
        line_ = 0; // the closing edge is not stroked
        // AddEdge takes pixels, so the start point is converted back from twips.
        AddEdge(false, 0, 0, startX_ / kTwipsPerPixel, startY_ / kTwipsPerPixel);
        // Restoring the style lets later edges be stroked again.
        line_ = line;
    }
}

bool ClipDrawing::EndFill() {
    CloseFill();
    // Later edges carry no fill. Changed runs even when nothing was closed.
    fill_ = 0;
    Changed();
    return true;
}

bool ClipDrawing::MoveTo(double x, double y) {
    // Non-finite points are ignored but still report success.
    if (!std::isfinite(x) || !std::isfinite(y)) return true;
    // An open fill closes at the old pen position before the pen jumps.
    CloseFill();
    penX_ = startX_ = Twips(x);
    penY_ = startY_ = Twips(y);
    return true;
}

bool ClipDrawing::LineTo(double x, double y) { return AddEdge(false, 0, 0, x, y); }

bool ClipDrawing::CurveTo(double cx, double cy, double x, double y) { return AddEdge(true, cx, cy, x, y); }

bool ClipDrawing::AddEdge(bool curve, double cx, double cy, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y) || (curve && (!std::isfinite(cx) || !std::isfinite(cy)))) return true;
    int32_t x1 = Twips(x), y1 = Twips(y);
    // A straight edge is stored as a curve with its control point midway: from (0,0) to (200,100)
    // gives control (100,50).
    int32_t ctrlX = curve ? Twips(cx) : (penX_ + x1) / 2, ctrlY = curve ? Twips(cy) : (penY_ + y1) / 2;
    // With neither fill nor line active, only the pen moves, and no fill is closed.
    if (fill_ || line_) {
        // At the edge cap the call fails and the pen stays where it was.
        if (shape_.edges.size() >= kMaxEdges) return false;
        shape_.edges.push_back({penX_, penY_, ctrlX, ctrlY, x1, y1, curve, 0, fill_, line_});
        // Bounds take each point padded by half the stroke width plus one twip, so a 40-twip line
        // pads by 21. The control point is included too, since a quadratic curve stays within its
        // three points.
        int32_t pad = line_ ? shape_.lines[line_ - 1].width / 2 + 1 : 0;
        for (auto [px, py] : {std::pair{penX_, penY_}, {ctrlX, ctrlY}, {x1, y1}}) {
            Rect r{px - pad, px + pad, py - pad, py + pad};
            Rect& b = shape_.bounds;
            b = haveBounds_ ? Rect{std::min(b.xMin, r.xMin), std::max(b.xMax, r.xMax), std::min(b.yMin, r.yMin),
                                   std::max(b.yMax, r.yMax)}
                            : r;
            haveBounds_ = true;
        }
        Changed();
    }
    penX_ = x1;
    penY_ = y1;
    return true;
}

void ClipDrawing::Clear() {
    // Resets everything to the origin, pen included, so the next Shape call returns null.
    shape_ = ShapeDef{};
    haveBounds_ = false;
    fill_ = line_ = 0;
    penX_ = penY_ = startX_ = startY_ = 0;
    Changed();
}

} // namespace axplayer
