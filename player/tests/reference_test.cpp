// Reference pictures: generated movies drawn as `swfdump --png` draws them,
// compared with the PNGs kept in player/tests/reference. Run with
// AX_UPDATE_REFERENCES=1 to write the PNGs afresh (then look at each one
// before committing it; see player/README.md).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "block_font.h"
#include "frame_png.h"
#include "png_reader.h"
#include "png_writer.h"
#include "swfgen/swfgen.h"

namespace axplayer {
namespace {

using swfgen::Color;
using Shape = swfgen::Shape;

// Four fills meeting at the centre along curves, under a slight rotation.
swfgen::Movie AbuttingFills() {
    Shape s;
    int f[4] = {s.SolidFill({220, 40, 40}), s.SolidFill({40, 160, 60}), s.SolidFill({40, 80, 220}),
                s.SolidFill({240, 200, 40})};
    // Quadrants around (32,32), each bounded by the square's sides and two
    // curved spokes shared with its neighbours.
    const double c = 32, r = 26;
    std::pair<double, double> corner[4] = {{c - r, c - r}, {c + r, c - r}, {c + r, c + r}, {c - r, c + r}};
    std::pair<double, double> mid[4] = {{c, c - r}, {c + r, c}, {c, c + r}, {c - r, c}};
    for (int q = 0; q < 4; ++q) {
        // Outer sides of quadrant q: mid[q-1] -> corner[q] -> mid[q], fill on the right.
        auto [ax, ay] = mid[(q + 3) % 4];
        s.Fill0(0)
            .Fill1(f[q])
            .MoveTo(ax, ay)
            .LineTo(corner[q].first, corner[q].second)
            .LineTo(mid[q].first, mid[q].second);
        // Spoke from mid[q] to the centre: quadrant q on one side, q+1 on the other.
        s.Fill0(f[(q + 1) % 4]).Fill1(f[q]);
        double bend = q % 2 ? 8 : -8;
        s.CurveTo((mid[q].first + c) / 2 + bend, (mid[q].second + c) / 2 + bend, c, c);
    }
    swfgen::Movie m(64, 64);
    m.Place(1, m.DefineShape(s), swfgen::Matrix::Rotate(7, 4, -3));
    m.ShowFrame();
    return m;
}

// Every cap on a line and every join on a corner, thick.
swfgen::Movie CapsAndJoins() {
    Shape s;
    Shape::Cap caps[3] = {Shape::Cap::Round, Shape::Cap::None, Shape::Cap::Square};
    Shape::Join joins[3] = {Shape::Join::Round, Shape::Join::Bevel, Shape::Join::Miter};
    for (int i = 0; i < 3; ++i) {
        Shape::LineOptions o;
        o.startCap = o.endCap = caps[i];
        s.Line(s.LineStyle(8, {30, 30, 120}, o)).MoveTo(10, 10 + i * 14).LineTo(36, 10 + i * 14);
        Shape::LineOptions j;
        j.join = joins[i];
        j.miterLimit = 4;
        j.startCap = j.endCap = Shape::Cap::None;
        double x = 54 + i * 26;
        s.Line(s.LineStyle(6, {150, 40, 40}, j)).MoveTo(x - 9, 36).LineTo(x, 12).LineTo(x + 9, 36);
    }
    Shape::LineOptions hair;
    s.Line(s.LineStyle(0, {0, 0, 0}, hair)).MoveTo(4, 56).CurveTo(60, 40, 116, 56);
    swfgen::Movie m(120, 64);
    m.Place(1, m.DefineShape(s, 4));
    m.ShowFrame();
    return m;
}

// Pad, reflect and repeat bands, a radial and a focal gradient.
swfgen::Movie GradientSpreads() {
    Shape s;
    std::vector<swfgen::GradientStop> stops = {{0, {255, 255, 0}}, {128, {255, 0, 128}}, {255, {0, 64, 255}}};
    Shape::Spread spreads[3] = {Shape::Spread::Pad, Shape::Spread::Reflect, Shape::Spread::Repeat};
    for (int i = 0; i < 3; ++i)
        s.Rect(0, i * 14, 96, 12, s.Gradient(false, stops, Shape::GradientBox(30, 0, 24, 12), spreads[i], i == 2));
    s.Rect(0, 44, 46, 20, s.Gradient(true, stops, Shape::GradientBox(13, 44, 20, 20), Shape::Spread::Reflect));
    s.Rect(50, 44, 46, 20,
           s.Gradient(true, stops, Shape::GradientBox(53, 42, 40, 24), Shape::Spread::Pad, false, 0.75));
    swfgen::Movie m(96, 64);
    m.Place(1, m.DefineShape(s, 4));
    m.ShowFrame();
    return m;
}

// A JPEG with a soft alpha edge over squares of colour.
swfgen::Movie JpegWithAlpha() {
    std::vector<uint32_t> px(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int d = std::abs(x - 16) + std::abs(y - 16);
            uint32_t a = uint32_t(std::clamp(255 - (d - 8) * 24, 0, 255));
            px[y * 32 + x] = a << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 160;
        }
    swfgen::Movie m(64, 64);
    uint16_t bmp = m.DefineJpeg(32, 32, px, swfgen::Movie::JpegTag::Jpeg3, 85);
    Shape back;
    back.Rect(0, 0, 32, 32, back.SolidFill({255, 255, 255})).Rect(32, 32, 32, 32, back.SolidFill({0, 0, 0}));
    m.Place(1, m.DefineShape(back));
    Shape s;
    s.Rect(8, 8, 48, 48, s.BitmapFill(bmp, swfgen::Matrix::Scale(1.5, 1.5, 8, 8), false, true));
    m.Place(2, m.DefineShape(s));
    m.ShowFrame();
    return m;
}

// A gradient-filled, outlined triangle morphing into a wider square.
swfgen::Movie Morph() {
    Shape a, b;
    std::vector<swfgen::GradientStop> from = {{0, {255, 0, 0}}, {255, {255, 255, 0}}},
                                      to = {{0, {0, 0, 255}}, {255, {0, 255, 255}}};
    a.Polygon({{32, 6}, {56, 56}, {8, 56}, {32, 6}}, a.LinearGradient(from, Shape::GradientBox(8, 6, 48, 50)),
              a.LineStyle(2, {0, 0, 0}));
    b.Polygon({{4, 4}, {60, 4}, {60, 60}, {4, 60}}, b.LinearGradient(to, Shape::GradientBox(4, 4, 56, 56, 90)),
              b.LineStyle(6, {0, 128, 0}));
    swfgen::Movie m(64, 64);
    uint16_t id = m.DefineMorphShape(a, b, 2);
    m.PlaceMorph(1, id, 0).ShowFrame();
    m.PlaceMorph(1, 0, 32768).ShowFrame();
    m.PlaceMorph(1, 0, 65535).ShowFrame();
    return m;
}

// Every filter kind, one per cell, on a two-coloured square.
swfgen::Movie Filters() {
    using F = swfgen::Filter;
    Shape s;
    s.Rect(8, 8, 16, 16, s.SolidFill({230, 60, 40})).Rect(12, 12, 8, 8, s.SolidFill({40, 90, 220}));
    std::vector<std::pair<uint8_t, Color>> ramp = {{0, {0, 0, 80}}, {128, {0, 0, 0, 0}}, {255, {255, 255, 160}}};
    F shadow{F::DropShadow, {0, 0, 0, 160}, 3, 3, 45, 3};
    F blur{F::Blur, {}, 4, 2};
    F glow{F::Glow, {255, 200, 0}, 6, 6};
    F bevel{F::Bevel, {0, 0, 60}, 3, 3, 45, 2};
    bevel.inner = true;
    F gradientGlow{F::GradientGlow, {}, 6, 6, 0, 0};
    gradientGlow.gradient = {{0, {0, 255, 0, 0}}, {255, {0, 160, 60}}};
    F convolution{F::Convolution};
    convolution.matrix = {0, -1, 0, -1, 5, -1, 0, -1, 0}; // sharpen
    F matrix{F::ColorMatrix};
    matrix.matrix = {0.3f, 0.6f, 0.1f, 0, 0, 0.3f, 0.6f, 0.1f, 0, 0, 0.3f, 0.6f, 0.1f, 0, 0, 0, 0, 0, 1, 0};
    F gradientBevel{F::GradientBevel, {}, 3, 3, 45, 2};
    gradientBevel.gradient = ramp;
    gradientBevel.onTop = true;
    swfgen::Movie m(128, 64);
    uint16_t id = m.DefineShape(s);
    F filters[8] = {shadow, blur, glow, bevel, gradientGlow, convolution, matrix, gradientBevel};
    for (int i = 0; i < 8; ++i)
        m.PlaceWithEffects(uint16_t(i + 1), id, swfgen::Matrix::Translate(i % 4 * 32, i / 4 * 32), {filters[i]});
    m.ShowFrame();
    return m;
}

// Two static texts in the block font: DefineText in two colours and
// heights, DefineText2 half transparent under a rotation.
swfgen::Movie StaticText() {
    swfgen::Movie m(96, 64);
    swfgen::Font font = test::BlockFont();
    uint16_t f = m.DefineFont(font);
    m.Place(
        1, m.DefineText({{f, &font, 20, {200, 30, 30}, 4, 24, "HELLO"}, {f, &font, 12, {30, 60, 200}, 4, 40, "TILE"}}));
    m.Place(2, m.DefineText({{f, &font, 14, {0, 128, 0, 128}, 0, 0, "HOLE"}}, swfgen::Matrix::Rotate(-20, 44, 60), 2));
    m.ShowFrame();
    return m;
}

// A bordered multiline field with HTML in the embedded font (DefineFont3).
swfgen::Movie HtmlField(double sizePx, const std::string& html) {
    swfgen::Movie m(96, 64);
    swfgen::Font font = test::BlockFont();
    uint16_t f = m.DefineFont(font, 3);
    swfgen::EditTextSpec e;
    e.x = 4, e.y = 4, e.w = 88, e.h = 56;
    e.fontId = f;
    e.sizePx = sizePx;
    e.html = e.multiline = e.wordWrap = e.border = e.useOutlines = true;
    e.text = html;
    m.Place(1, m.DefineEditText(e));
    m.ShowFrame();
    return m;
}

// A centred coloured paragraph, a line break and a larger word.
swfgen::Movie HtmlEditText() {
    return HtmlField(
        12, "<p align=\"center\"><font color=\"#c00000\">HI</font> THE</p><p>LOT<br><font size=\"20\">HOLE</font></p>");
}

// Paragraph layout: a first paragraph with a left margin, a first-line
// indent and extra leading, wrapped; a second one right-aligned inside a
// right margin, with a block indent.
swfgen::Movie HtmlLayout() {
    return HtmlField(10,
                     "<textformat leftmargin=\"8\" indent=\"12\" leading=\"4\"><p>HI THE LOT HOLE</p></textformat>"
                     "<textformat rightmargin=\"10\" blockindent=\"6\"><p align=\"right\">TILE HOLE</p></textformat>");
}

// A device-font field (drawn by the system: FreeType here).
swfgen::Movie DeviceText() {
    swfgen::Movie m(96, 32);
    swfgen::EditTextSpec e;
    e.x = 2, e.y = 2, e.w = 92, e.h = 28;
    e.fontClass = "_sans";
    e.sizePx = 14;
    e.color = {20, 20, 120};
    e.text = "Speech!";
    m.Place(1, m.DefineEditText(e));
    m.ShowFrame();
    return m;
}

// Hairlines (width 0) at several angles, and a curve.
swfgen::Movie Hairlines() {
    Shape s;
    Shape::LineOptions o;
    int black = s.LineStyle(0, {0, 0, 0}, o), red = s.LineStyle(0, {220, 0, 0}, o);
    s.Line(black).MoveTo(4, 4).LineTo(60, 4).LineTo(60, 28).LineTo(4, 60);
    s.Line(red).MoveTo(4, 30).CurveTo(30, 0, 60, 60);
    swfgen::Movie m(64, 64);
    m.Place(1, m.DefineShape(s, 4));
    m.ShowFrame();
    return m;
}

struct Reference {
    const char* name;
    std::function<swfgen::Movie()> movie;
    int frame;
    bool deviceText = false; // needs the native device-font canvas
};

const Reference kReferences[] = {
    {"abutting_fills", AbuttingFills, 0},
    {"caps_and_joins", CapsAndJoins, 0},
    {"gradient_spreads", GradientSpreads, 0},
    {"jpeg_alpha", JpegWithAlpha, 0},
    {"morph_0", Morph, 0},
    {"morph_50", Morph, 1},
    {"morph_100", Morph, 2},
    {"filters", Filters, 0},
    {"static_text", StaticText, 0},
    {"html_edit_text", HtmlEditText, 0},
    {"html_layout", HtmlLayout, 0},
    {"device_text", DeviceText, 0, true},
    {"hairlines", Hairlines, 0},
};

TEST(Reference, FramesMatchTheKeptPictures) {
    const bool update = std::getenv("AX_UPDATE_REFERENCES") != nullptr;
    for (const Reference& r : kReferences) {
#ifndef AX_FREETYPE_CANVAS
        if (r.deviceText) continue; // the Windows tree draws device fonts with GDI, in the control
#endif
        auto bytes = r.movie().Bytes();
        auto player = MoviePlayer::Load(bytes);
        int w = (player->Info().xMaxTwips - player->Info().xMinTwips) / 20;
        int h = (player->Info().yMaxTwips - player->Info().yMinTwips) / 20;
        auto rgba = swfdump::StraightRgba(swfdump::RenderFrame(*player, r.frame, w, h, false));
        std::string path = std::string(AX_REFERENCE_DIR) + "/" + r.name + ".png";
        if (update) {
            swfdump::WriteFile(path, swfdump::EncodePng(rgba, w, h));
            continue;
        }
        swfdump::PngImage kept = swfdump::DecodePng(swfdump::ReadFile(path));
        ASSERT_EQ(kept.width, w) << r.name;
        ASSERT_EQ(kept.height, h) << r.name;
        // A colour counts as much as its pixel's alpha (faint pixels carry
        // little colour); a channel may differ by rounding (x87 and SSE
        // arithmetic, libjpeg builds, cached pictures).
        int worst = 0, worstAt = 0;
        for (size_t i = 0; i < rgba.size(); ++i) {
            int d = std::abs(int(rgba[i]) - int(kept.rgba[i]));
            if ((i & 3) != 3) d = d * std::max(rgba[i | 3], kept.rgba[i | 3]) / 255;
            if (d > worst) worst = d, worstAt = int(i / 4);
        }
        EXPECT_LE(worst, 4) << r.name << ": pixel " << worstAt % w << "," << worstAt / w;
    }
}

} // namespace
} // namespace axplayer
