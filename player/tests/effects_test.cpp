// Filters and blend modes of PlaceObject3 through the whole engine: each
// blend mode over a known colour, shadows and glows where they should fall,
// the colour matrix, bevels, gradient filters, convolution, and filters not
// played reported by name.
#include <gtest/gtest.h>

#include "engine/player_diagnostics.h"
#include "test_support.h"

namespace axplayer {
namespace {

using namespace test;

constexpr swfgen::Color kUnder{200, 100, 50}, kOver{100, 200, 250};

// kOver placed with the blend mode over a kUnder square; the pixel at (10,10).
uint32_t Blended(uint8_t mode) {
    swfgen::Movie m(20, 20);
    swfgen::Shape under, over;
    under.Rect(0, 0, 20, 20, under.SolidFill(kUnder));
    over.Rect(5, 5, 10, 10, over.SolidFill(kOver));
    m.Place(1, m.DefineShape(under));
    m.PlaceWithEffects(2, m.DefineShape(over), {}, {}, mode);
    m.ShowFrame();
    auto p = Load(m);
    return Render(*p, 20, 20).At(10, 10);
}

TEST(BlendModes, EachMeetsTheColourBelowAsItShould) {
    struct Case {
        uint8_t mode;
        uint32_t expect;
    } cases[] = {
        {1, 0xff64c8fa},  // normal
        {3, 0xff4e4e31},  // multiply
        {4, 0xffdedefb},  // screen
        {5, 0xffc8c8fa},  // lighten
        {6, 0xff646432},  // darken
        {7, 0xff6464c8},  // difference
        {8, 0xffffffff},  // add
        {9, 0xff640000},  // subtract
        {10, 0xff379bcd}, // invert
        {11, 0xffc86432}, // alpha: the object's alpha is whole
        {12, 0x00000000}, // erase
    };
    for (const Case& c : cases) {
        uint32_t got = Blended(c.mode);
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int((got >> shift) & 0xff), int((c.expect >> shift) & 0xff), 1)
                << "mode " << int(c.mode) << ": " << std::hex << got;
    }
}

// A red 10x10 square at (10,10) with one filter.
std::unique_ptr<MoviePlayer> Filtered(const swfgen::Filter& f) {
    swfgen::Movie m(40, 40);
    swfgen::Shape s;
    s.Rect(10, 10, 10, 10, s.SolidFill({255, 0, 0}));
    m.PlaceWithEffects(1, m.DefineShape(s), {}, {f});
    m.ShowFrame();
    return Load(m);
}

TEST(Filters, ShadowsAndGlowsFallWhereTheyShould) {
    swfgen::Filter shadow{swfgen::Filter::DropShadow, {0, 0, 255}, 0, 0, 45, 8.5};
    auto p = Filtered(shadow);
    Canvas c = Render(*p, 40, 40);
    EXPECT_EQ(c.At(12, 12), 0xffff0000u); // the object over its shadow
    EXPECT_EQ(c.At(25, 25), 0xff0000ffu); // shadow only
    EXPECT_EQ(Alpha(c.At(8, 8)), 0);

    shadow.knockout = true;
    p = Filtered(shadow);
    c = Render(*p, 40, 40);
    EXPECT_EQ(Alpha(c.At(12, 12)), 0);
    EXPECT_EQ(c.At(25, 25), 0xff0000ffu);

    swfgen::Filter glow{swfgen::Filter::Glow, {0, 255, 0}, 8, 8};
    p = Filtered(glow);
    c = Render(*p, 40, 40);
    EXPECT_EQ(c.At(15, 15), 0xffff0000u);
    EXPECT_GT(Alpha(c.At(8, 15)), 40); // glow beside the square
    EXPECT_GT(Green(c.At(8, 15)), Red(c.At(8, 15)));
    EXPECT_EQ(Alpha(c.At(2, 15)), 0);
}

TEST(Filters, BlurSoftensAndTheColourMatrixMapsChannels) {
    auto p = Filtered({swfgen::Filter::Blur, {}, 6, 6});
    Canvas c = Render(*p, 40, 40);
    EXPECT_GT(Alpha(c.At(9, 15)), 20);
    EXPECT_LT(Alpha(c.At(10, 15)), 255);

    swfgen::Filter toGreen{swfgen::Filter::ColorMatrix};
    toGreen.matrix = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    p = Filtered(toGreen);
    EXPECT_EQ(Render(*p, 40, 40).At(15, 15), 0xff00ff00u);
}

// Light from the top left (45 degrees): the highlight on the edges facing
// it, the shadow on the others; inner bevels stay inside the square, outer
// ones outside, full ones on both sides.
TEST(Filters, BevelsLightTheEdgesFacingTheLight) {
    swfgen::Filter bevel{swfgen::Filter::Bevel, {0, 0, 0}, 2, 2, 45, 2};
    swfgen::Filter ramp = bevel; // black, clear in the middle, white
    ramp.kind = swfgen::Filter::GradientBevel;
    ramp.gradient = {{0, {0, 0, 0}}, {128, {0, 0, 0, 0}}, {255, {255, 255, 255}}};
    for (const swfgen::Filter& plain : {bevel, ramp}) {
        swfgen::Filter inner = plain, outer = plain, full = plain;
        inner.inner = true;
        full.onTop = true;
        Canvas in = Render(*Filtered(inner), 40, 40);
        EXPECT_GT(Green(in.At(10, 15)), 60) << "kind " << int(plain.kind); // lit left edge
        EXPECT_LT(Red(in.At(19, 15)), 200);                                // shaded right edge
        EXPECT_GT(Red(in.At(15, 15)), 240);                                // the middle barely touched
        EXPECT_EQ(Alpha(in.At(8, 15)), 0);
        Canvas out = Render(*Filtered(outer), 40, 40);
        EXPECT_EQ(out.At(10, 15), 0xffff0000u);
        EXPECT_GT(Alpha(out.At(20, 15)), 60); // the shadow outside the lower right
        Canvas both = Render(*Filtered(full), 40, 40);
        EXPECT_GT(Green(both.At(10, 15)), 60);
        EXPECT_GT(Alpha(both.At(20, 15)), 60);
    }
}

TEST(Filters, GradientGlowColoursByStrengthAndConvolutionMovesPixels) {
    swfgen::Filter glow{swfgen::Filter::GradientGlow, {}, 8, 8, 0, 0};
    glow.gradient = {{0, {0, 0, 0, 0}}, {255, {0, 255, 0}}};
    Canvas c = Render(*Filtered(glow), 40, 40);
    EXPECT_EQ(c.At(15, 15), 0xffff0000u);
    EXPECT_GT(Green(c.At(8, 15)), 30);
    EXPECT_GT(Green(c.At(8, 15)), 2 * Red(c.At(8, 15)));

    swfgen::Filter left{swfgen::Filter::Convolution};
    left.matrix = {0, 0, 0, 0, 0, 1, 0, 0, 0}; // each pixel takes its right neighbour's colour
    c = Render(*Filtered(left), 40, 40);
    EXPECT_EQ(c.At(9, 15), 0xffff0000u);
    EXPECT_EQ(Alpha(c.At(19, 15)), 0);
}

TEST(Filters, OnesNotPlayedAreReportedByName) {
    swfgen::Filter huge{swfgen::Filter::Convolution};
    huge.kernelWidth = 16;
    huge.matrix.assign(16 * 15, 0.0f);
    auto p = Filtered(huge);
    Canvas c = Render(*p, 40, 40);
    EXPECT_EQ(c.At(15, 15), 0xffff0000u);
    auto problems = Diagnose(*p).problems;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("convolution"), std::string::npos) << problems[0];
}

} // namespace
} // namespace axplayer
