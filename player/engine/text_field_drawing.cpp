/*
 * Draws a text field in layers: a box for its border and background when either is on, the glyph
 * shape the field builds, device text for visible runs whose font is not embedded, and a hairline
 * caret when the field is focused and editable. Layout runs first; its line tops, ascents and
 * glyph positions place the runs and the caret, while scroll picks the first line and hscroll
 * shifts everything left.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/text_field.h"
#include "render/shape_renderer.h"

namespace axplayer {

namespace {

// Twips between the box's top and the first visible line; also the caret's starting x.
constexpr double kGutter = 40;

// A rectangle as a shape: an optional fill and a hairline outline.
ShapeDef BoxShape(const Rect& r, std::optional<Rgba> fill, std::optional<Rgba> outline) {
    ShapeDef s;
    s.bounds = r;
    if (fill) {
        FillStyle f;
        f.color = *fill;
        s.fills.push_back(f);
    }
    if (outline) {
        LineStyle ls;
        ls.width = 0;
        ls.color = *outline;
        s.lines.push_back(ls);
    }
    // The edges use style 1 when a fill or an outline was added, and 0 when it was not.
    uint32_t fillIndex = fill ? 1 : 0, line = outline ? 1 : 0;
    const int32_t xs[5] = {r.xMin, r.xMax, r.xMax, r.xMin, r.xMin};
    const int32_t ys[5] = {r.yMin, r.yMin, r.yMax, r.yMax, r.yMin};
    // Each edge's control point is its segment's midpoint, which keeps the curve straight.
    for (int i = 0; i < 4; ++i)
        s.edges.push_back({xs[i], ys[i], (xs[i] + xs[i + 1]) / 2, (ys[i] + ys[i + 1]) / 2, xs[i + 1], ys[i + 1], false,
                           0, fillIndex, line});
    s.groups = {{0, 0, uint32_t(s.fills.size()), 0, uint32_t(s.lines.size())}};
    return s;
}

} // namespace

void DrawTextField(TextFieldObject& field, const Matrix& toDevice, const ColorTransform& cx, const Surface& surface,
                   bool antiAlias, ShapeRenderer& renderer, DeviceCanvas* canvas) {
    const Rect& b = field.bounds;
    const auto& lines = field.Layout(canvas);
    if (field.border || field.background)
        renderer.Draw(BoxShape(b, field.background ? std::optional(field.backgroundColor) : std::nullopt,
                               field.border ? std::optional(field.borderColor) : std::nullopt),
                      toDevice, cx, surface, antiAlias);
    if (auto glyphs = field.GlyphShape(canvas)) renderer.Draw(*glyphs, toDevice, cx, surface, antiAlias);
    if (lines.empty()) return;
    const StyledText& text = field.Styled();
    // scroll is 1-based and clamped to the lines there are: 0 gives index 0, and 9 with 3 lines
    // gives index 2.
    size_t first = size_t(std::clamp(field.scroll, 1, int(lines.size()))) - 1;
    const double shift = field.HScroll(canvas) * kTwipsPerPixel;
    // Length of the matrix's (c, d) pair, which scales twip font sizes to device sizes; with no
    // canvas or a zero scale no device text is drawn, though the caret still is.
    double pixelsPerTwip = std::hypot(toDevice.c, toDevice.d);
    for (size_t l = first; l < lines.size() && canvas && pixelsPerTwip > 0; ++l) {
        const TextFieldObject::Line& line = lines[l];
        double top = line.top - lines[first].top + kGutter;
        // The first line is drawn whether or not LineFits accepts it; the first later line that
        // does not fit ends the loop.
        if (l != first && !field.LineFits(top, line)) break;
        // One device call per run of characters in one format that stand in the box.
        for (size_t g = 0; g < line.glyphs.size();) {
            if (!field.GlyphFits(line, g, shift)) {
                ++g;
                continue;
            }
            uint16_t format = text.formatOf[line.glyphs[g].index];
            const TextFormat& f = text.formats[format];
            // g fits, so the run takes at least g and end ends up greater than g: the loop always
            // advances.
            size_t end = g;
            std::u32string run;
            for (; end < line.glyphs.size() && text.formatOf[line.glyphs[end].index] == format &&
                   field.GlyphFits(line, end, shift);
                 ++end)
                run.push_back(field.Shown(text.chars[line.glyphs[end].index]));
            if (!field.EmbeddedFont(f)) {
                // The origin is on the baseline, top plus ascent, shifted left by hscroll.
                Point origin = toDevice.Apply(b.xMin + line.glyphs[g].x - shift, b.yMin + top + line.ascent);
                DeviceFont font{f.face, f.size * pixelsPerTwip, f.bold, f.italic};
                canvas->DrawText(font, run, origin.x, origin.y, cx.Apply(f.color), surface);
            }
            g = end;
        }
    }
    if (!field.focused || !field.editable) return;
    // The caret: a hairline from the top of its line to the bottom.
    double caretX = kGutter;
    size_t l = field.CaretLine(canvas, caretX);
    // A caret on a line scrolled above the first visible one is not drawn; an empty layout
    // returned earlier, so it gets no caret either.
    if (l < first) return;
    double top = lines[l].top - lines[first].top + kGutter;
    ShapeDef caret;
    LineStyle ls;
    ls.width = 0;
    ls.color = field.baseFormat.color;
    caret.lines.push_back(ls);
    auto x = int32_t(b.xMin + caretX - shift), y0 = int32_t(b.yMin + top),
         y1 = int32_t(b.yMin + top + lines[l].ascent + lines[l].descent);
    caret.bounds = {x, x + 1, y0, y1};
    caret.edges.push_back({x, y0, x, (y0 + y1) / 2, x, y1, false, 0, 0, 1});
    caret.groups = {{0, 0, 0, 0, 1}};
    renderer.Draw(caret, toDevice, cx, surface, antiAlias);
}

} // namespace axplayer
