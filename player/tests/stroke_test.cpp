// Strokes through the whole engine: caps, joins and the miter limit at
// pixels only one choice covers, the one-pixel minimum, strokes that do not
// scale, and strokes painted with a fill.
#include <gtest/gtest.h>

#include "test_support.h"

namespace axplayer {
namespace {

using namespace test;
using Cap = swfgen::Shape::Cap;
using Join = swfgen::Shape::Join;

Canvas Draw(const swfgen::Shape& s, swfgen::Matrix m = {}) {
    swfgen::Movie movie(40, 40);
    movie.Place(1, movie.DefineShape(s, 4), m);
    movie.ShowFrame();
    auto p = Load(movie);
    return Render(*p, 40, 40);
}

TEST(Strokes, CapsEndTheLineAsTheyShould) {
    struct Case {
        Cap cap;
        bool pastTheEnd, pastTheCorner; // pixels (32,20) and (34,16)
    } cases[] = {{Cap::Round, true, false}, {Cap::None, false, false}, {Cap::Square, true, true}};
    for (const Case& c : cases) {
        swfgen::Shape s;
        swfgen::Shape::LineOptions o;
        o.startCap = o.endCap = c.cap;
        s.Line(s.LineStyle(10, {0, 0, 0}, o)).MoveTo(10, 20).LineTo(30, 20);
        Canvas canvas = Draw(s);
        EXPECT_EQ(Alpha(canvas.At(20, 16)), 255);
        EXPECT_EQ(Alpha(canvas.At(32, 20)), c.pastTheEnd ? 255 : 0) << int(c.cap);
        EXPECT_EQ(Alpha(canvas.At(34, 16)), c.pastTheCorner ? 255 : 0) << int(c.cap);
        EXPECT_EQ(Alpha(canvas.At(7, 20)), c.pastTheEnd ? 255 : 0) << int(c.cap);
    }
}

// A right-angle corner at (30,10), 10 px wide: the miter reaches (35,5).
TEST(Strokes, JoinsAndTheMiterLimitShapeTheCorner) {
    struct Case {
        Join join;
        double miterLimit;
        bool outerCorner, nearCorner; // pixels (34,6) and (32,6)
    } cases[] = {{Join::Miter, 2, true, true},
                 {Join::Miter, 1.2, false, false}, // the limit bevels a right angle
                 {Join::Round, 3, false, true},
                 {Join::Bevel, 3, false, false}};
    for (const Case& c : cases) {
        swfgen::Shape s;
        swfgen::Shape::LineOptions o;
        o.join = c.join;
        o.miterLimit = c.miterLimit;
        o.startCap = o.endCap = Cap::None;
        s.Line(s.LineStyle(10, {0, 0, 0}, o)).MoveTo(10, 10).LineTo(30, 10).LineTo(30, 30);
        Canvas canvas = Draw(s);
        EXPECT_EQ(Alpha(canvas.At(34, 6)), c.outerCorner ? 255 : 0) << int(c.join) << " " << c.miterLimit;
        // The round join's far corner touches its circle: chords may shave it.
        EXPECT_GE(Alpha(canvas.At(32, 6)), c.nearCorner ? 240 : 0) << int(c.join);
        EXPECT_LE(Alpha(canvas.At(32, 6)), c.nearCorner ? 255 : 8) << int(c.join);
        EXPECT_EQ(Alpha(canvas.At(29, 9)), 255);
    }
}

TEST(Strokes, HairlinesKeepOnePixelAndNoScaleStrokesKeepTheirWidth) {
    swfgen::Shape hair;
    hair.Line(hair.LineStyle(0, {0, 0, 0})).MoveTo(10, 5.5).LineTo(30, 5.5);
    EXPECT_EQ(Alpha(Draw(hair).At(20, 5)), 255);
    EXPECT_EQ(Alpha(Draw(hair).At(20, 6)), 0);
    // 2 px wide, drawn three times larger: 6 px, or 2 px without scaling.
    for (bool noScale : {false, true}) {
        swfgen::Shape s;
        swfgen::Shape::LineOptions o;
        o.noScale = noScale;
        s.Line(s.LineStyle(2, {0, 0, 0}, o)).MoveTo(2, 5).LineTo(10, 5);
        Canvas c = Draw(s, swfgen::Matrix::Scale(3, 3));
        EXPECT_EQ(Alpha(c.At(15, 14)), 255);
        EXPECT_EQ(Alpha(c.At(15, 17)), noScale ? 0 : 255) << noScale;
    }
}

TEST(Strokes, ALineFillPaintsTheStroke) {
    swfgen::Shape s;
    int gradient = s.LinearGradient({{0, {255, 0, 0}}, {255, {0, 0, 255}}}, swfgen::Shape::GradientBox(10, 0, 20, 40));
    swfgen::Shape::LineOptions o;
    o.fill = gradient;
    s.Line(s.LineStyle(6, {0, 255, 0}, o)).MoveTo(10, 20).LineTo(30, 20);
    Canvas c = Draw(s);
    EXPECT_GT(Red(c.At(11, 20)), 200);
    EXPECT_GT(Blue(c.At(28, 20)), 200);
    EXPECT_EQ(Green(c.At(20, 20)), 0);
}

} // namespace
} // namespace axplayer
