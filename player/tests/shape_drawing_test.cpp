// Shapes as drawn through the whole engine: fills that share an edge, fill
// rules, gradient spreads and focal points, morph shapes at their ratios.
#include <gtest/gtest.h>

#include <cmath>

#include "test_support.h"

namespace axplayer {
namespace {

using namespace test;
using swfgen::Color;

// A square split by a curve into a red and a blue fill that share it.
swfgen::Shape SplitSquare() {
    swfgen::Shape s;
    int red = s.SolidFill({255, 0, 0}), blue = s.SolidFill({0, 0, 255});
    s.Fill0(0).Fill1(red).MoveTo(4, 4).LineTo(15.3, 4);
    s.Fill0(blue).CurveTo(35, 20, 27.7, 36);
    s.Fill0(0).LineTo(4, 36).LineTo(4, 4);
    s.Fill0(0).Fill1(blue).MoveTo(15.3, 4).LineTo(36, 4).LineTo(36, 36).LineTo(27.7, 36);
    return s;
}

TEST(Fills, SharingAnEdgeLeavesNoPartialAlphaAlongIt) {
    using M = swfgen::Matrix;
    for (const M& m : {M{}, M::Rotate(17, 20, 2), M::Scale(1.37, 0.91, 0.3, 0.7)}) {
        swfgen::Movie movie(60, 60);
        movie.Place(1, movie.DefineShape(SplitSquare()), m);
        movie.ShowFrame();
        auto p = Load(movie);
        Canvas c = Render(*p, 60, 60);
        // Pixels whose centre lies two pixels or more inside the square.
        double det = m.a * m.d - m.b * m.c;
        int inside = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                double px = x + 0.5 - m.tx, py = y + 0.5 - m.ty;
                double sx = (m.d * px - m.c * py) / det, sy = (-m.b * px + m.a * py) / det;
                if (sx < 6 || sx > 34 || sy < 6 || sy > 34) continue;
                ++inside;
                ASSERT_EQ(Alpha(c.At(x, y)), 255) << "pixel " << x << "," << y;
            }
        EXPECT_GT(inside, 500);
    }
}

// Two overlapping squares drawn in one direction: the overlap has winding
// two, which even-odd leaves empty and non-zero fills.
TEST(Fills, TheShapesFillRuleDecidesOverlaps) {
    for (bool nonZero : {false, true}) {
        swfgen::Shape s;
        int red = s.SolidFill({255, 0, 0});
        s.Rect(0, 0, 20, 20, red).Rect(10, 0, 20, 20, red);
        s.nonZeroWinding = nonZero;
        swfgen::Movie movie(30, 20);
        movie.Place(1, movie.DefineShape(s, 4));
        movie.ShowFrame();
        auto p = Load(movie);
        Canvas c = Render(*p, 30, 20);
        EXPECT_EQ(c.At(5, 10), 0xffff0000u);
        EXPECT_EQ(Alpha(c.At(15, 10)), nonZero ? 255 : 0) << nonZero;
    }
}

// A red-to-blue gradient over x = 0..20 drawn across 60 px: past its end
// each spread continues differently.
TEST(Gradients, SpreadsContinuePastTheEnd) {
    using Spread = swfgen::Shape::Spread;
    struct Case {
        Spread spread;
        int redAt35; // pixel centre 35.5: t = 1.775
    } cases[] = {{Spread::Pad, 0}, {Spread::Repeat, 57}, {Spread::Reflect, 198}};
    for (const Case& c : cases) {
        swfgen::Shape s;
        s.Rect(0, 0, 60, 10,
               s.Gradient(false, {{0, {255, 0, 0}}, {255, {0, 0, 255}}}, swfgen::Shape::GradientBox(0, 0, 20, 10),
                          c.spread));
        swfgen::Movie m(60, 10);
        m.Place(1, m.DefineShape(s, 4));
        m.ShowFrame();
        auto p = Load(m);
        Canvas canvas = Render(*p, 60, 10);
        EXPECT_NEAR(Red(canvas.At(35, 5)), c.redAt35, 4) << int(c.spread);
        EXPECT_GT(Red(canvas.At(0, 5)), 245);
    }
}

// A focal point near the right edge moves the start colour there.
TEST(Gradients, TheFocalPointHoldsTheStartColour) {
    for (bool focal : {false, true}) {
        swfgen::Shape s;
        s.Rect(0, 0, 40, 40,
               s.Gradient(true, {{0, {255, 0, 0}}, {255, {0, 0, 255}}}, swfgen::Shape::GradientBox(0, 0, 40, 40),
                          swfgen::Shape::Spread::Pad, false, focal ? std::optional<double>(0.8) : std::nullopt));
        swfgen::Movie m(40, 40);
        m.Place(1, m.DefineShape(s, 4));
        m.ShowFrame();
        auto p = Load(m);
        Canvas c = Render(*p, 40, 40);
        EXPECT_GT(Red(c.At(20, 20)), 200 * !focal) << focal;
        EXPECT_GT(Red(c.At(35, 20)), focal ? 200 : 0) << focal;
        EXPECT_LT(Red(c.At(35, 20)), focal ? 256 : 80) << focal;
    }
}

// A red 10x10 square at the left morphing into a blue 20x20 one at the
// right, through both versions of the tag.
TEST(Morph, ShapeAndColourFollowTheRatio) {
    for (int version : {1, 2}) {
        swfgen::Shape start, end;
        start.Rect(0, 5, 10, 10, start.SolidFill({255, 0, 0}));
        end.Rect(30, 0, 20, 20, end.SolidFill({0, 0, 255}));
        swfgen::Movie m(60, 20);
        uint16_t id = m.DefineMorphShape(start, end, version);
        m.PlaceMorph(1, id, 0).ShowFrame();
        m.PlaceMorph(1, 0, 32768).ShowFrame();
        m.PlaceMorph(1, 0, 65535).ShowFrame();
        auto p = Load(m);
        struct Expect {
            int x, y;
            uint32_t color;
        };
        const std::vector<std::vector<Expect>> frames = {
            {{5, 10, 0xffff0000u}, {40, 10, Canvas::kSentinel}},
            {{16, 10, 0xff7f0080u}, {5, 10, Canvas::kSentinel}, {34, 10, Canvas::kSentinel}},
            {{40, 10, 0xff0000ffu}, {31, 1, 0xff0000ffu}, {5, 10, Canvas::kSentinel}},
        };
        for (size_t f = 0; f < frames.size(); ++f) {
            p->GotoFrame(uint32_t(f));
            Canvas c = Render(*p, 60, 20);
            for (const Expect& e : frames[f])
                EXPECT_EQ(c.At(e.x, e.y), e.color) << "version " << version << " frame " << f << " at " << e.x;
        }
    }
}

} // namespace
} // namespace axplayer
