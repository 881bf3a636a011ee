// Generated movies through the whole engine: parse, display list, timeline,
// render; colours and alpha checked at chosen pixels.
#include <gtest/gtest.h>

#include "test_support.h"

namespace axplayer {
namespace {

using namespace test;
using swfgen::Color;

// Colours are opaque ARGB words as Canvas::At returns them. kGreen matches the fixture background,
// which only appears when a render paints the background; otherwise uncovered pixels keep
// Canvas::kSentinel.
constexpr uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff, kGreen = 0xff00ff00;

// A 100x100 movie with a green background; `frames` adds the timeline.
struct Fixture {
    swfgen::Movie movie{100, 100, 12, 6};
    uint16_t redBox, blueBox;
    // Both boxes are defined here, before any test touches the timeline, so every test can place
    // redBox and blueBox by id and then add its own frames.
    Fixture() {
        movie.Background({0, 255, 0});
        swfgen::Shape r;
        r.Rect(0, 0, 20, 20, r.SolidFill({255, 0, 0}));
        redBox = movie.DefineShape(r);
        swfgen::Shape b;
        b.Rect(0, 0, 20, 20, b.SolidFill({0, 0, 255}));
        blueBox = movie.DefineShape(b);
    }
};

TEST(Render, PaintsShapesAndLeavesTheRestUntouched) {
    Fixture f;
    f.movie.Place(1, f.redBox, swfgen::Matrix::Translate(10, 10));
    f.movie.ShowFrame();
    auto p = Load(f.movie);
    Canvas c = Render(*p, 100, 100);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(29, 29), kRed);
    // The box spans 10..29 on each axis after the translate, so (30,30) is the first pixel past
    // its corner and stays untouched.
    EXPECT_EQ(c.At(30, 30), Canvas::kSentinel);
    EXPECT_EQ(c.At(5, 50), Canvas::kSentinel);
    // The trailing true asks for the background too, so pixels outside shapes turn kGreen instead
    // of keeping the sentinel.
    Canvas o = Render(*p, 100, 100, true);
    EXPECT_EQ(o.At(20, 20), kRed);
    EXPECT_EQ(o.At(5, 50), kGreen);
}

TEST(Render, ScalesToTheSurfaceKeepingAspectCentred) {
    Fixture f;
    f.movie.Place(1, f.redBox, swfgen::Matrix::Translate(0, 0));
    f.movie.ShowFrame();
    auto p = Load(f.movie);
    // 300x200: the 100x100 movie becomes 200x200 centred, 50 px margins.
    Canvas c = Render(*p, 300, 200, true);
    EXPECT_EQ(c.At(10, 100), kGreen); // the margin: opaque fills everything
    // The 300x200 surface fits the 100x100 movie at scale 2 and centres it horizontally with a 50
    // px offset. The 20x20 box therefore covers x 50..89 and y 0..39, so (51,1) and (89,39) sit
    // just inside its corners and (91,41) just outside.
    EXPECT_EQ(c.At(51, 1), kRed);
    EXPECT_EQ(c.At(89, 39), kRed);
    EXPECT_EQ(c.At(91, 41), kGreen);
}

TEST(Render, TranslucentAndAntialiasedPixelsArePremultiplied) {
    swfgen::Movie m(50, 50);
    swfgen::Shape s;
    s.Circle(25, 25, 20, s.SolidFill({200, 100, 50, 128}));
    m.Place(1, m.DefineShape(s));
    m.ShowFrame();
    auto p = Load(m);
    // Over transparent black, so the expected values are exact.
    for (int quality : {1, 0}) {
        Canvas c(50, 50);
        // Clearing to zero replaces the sentinel, so a covered pixel holds exactly the composited
        // value and an uncovered one stays 0.
        std::fill(c.pixels.begin(), c.pixels.end(), 0u);
        // The player is called directly rather than through the Render helper so the quality can
        // be passed and the cleared canvas kept.
        p->Render(c.AsSurface(), false, quality);
        // Premultiplied at alpha 128: 200*128/255 gives 100 (0x64), 100 gives 50 (0x32), 50 gives
        // 25 (0x19).
        EXPECT_EQ(c.At(25, 25), 0x80643219u); // 200,100,50 at alpha 128
        EXPECT_EQ(c.At(1, 1), 0u);
        int partial = 0;
        for (uint32_t px : c.pixels) {
            // In premultiplied pixels no colour channel can exceed alpha; red is the channel
            // checked here.
            EXPECT_LE(Red(px), Alpha(px));
            if (Alpha(px) && Alpha(px) < 128) ++partial;
            if (quality == 0) {
                EXPECT_TRUE(px == 0 || px == 0x80643219u);
            }
        }
        if (quality) {
            EXPECT_GT(partial, 20); // the rim is anti-aliased
        }
    }
}

TEST(Render, GradientsLinesAndCurves) {
    swfgen::Movie m(100, 100);
    swfgen::Shape s;
    // The red-to-blue ramp runs left to right across the 100x50 box, so the left edge is nearly
    // pure red and the right edge nearly pure blue.
    int grad = s.LinearGradient({{0, {255, 0, 0}}, {255, {0, 0, 255}}}, swfgen::Shape::GradientBox(0, 0, 100, 50));
    s.Rect(0, 0, 100, 50, grad);
    // The radial box is centred on the circle at (25,75), so the centre takes the white stop and
    // the rim tends to black.
    int radial = s.RadialGradient({{0, {255, 255, 255}}, {255, {0, 0, 0}}}, swfgen::Shape::GradientBox(0, 50, 50, 50));
    s.Circle(25, 75, 25, radial);
    // Fill1(0) drops the fill so this path is only stroked. The 4 px green line runs along the
    // diagonal from (60,60) to (95,95), which (78,78) lies on and (90,70) does not.
    s.Fill1(0).Line(s.LineStyle(4, {0, 255, 0})).MoveTo(60, 60).LineTo(95, 95);
    m.Place(1, m.DefineShape(s));
    m.ShowFrame();
    auto p = Load(m);
    Canvas c = Render(*p, 100, 100);
    EXPECT_GT(Red(c.At(2, 25)), 240);
    EXPECT_GT(Blue(c.At(97, 25)), 240);
    EXPECT_GT(Red(c.At(25, 75)), 240);         // white centre
    EXPECT_LT(Red(c.At(25, 98)), 40);          // dark rim
    // (2,98) is about 32.5 px from the circle's centre, beyond its 25 px radius.
    EXPECT_EQ(c.At(2, 98), Canvas::kSentinel); // outside the circle
    EXPECT_EQ(c.At(78, 78), kGreen);           // on the line
    EXPECT_EQ(c.At(90, 70), Canvas::kSentinel);
}

TEST(Render, AdjacentFillsShareAnEdgeWithoutAGap) {
    // Two fills meeting on one edge: FillStyle0 on one side, FillStyle1 on the other.
    swfgen::Movie m(40, 20);
    swfgen::Shape s;
    int red = s.SolidFill({255, 0, 0});
    int blue = s.SolidFill({0, 0, 255});
    // The outline is drawn with red on the right-hand fill side on the left half and blue on the
    // right half. The split falls at x=20.5 so the seam runs through the middle of pixel column
    // 20.
    s.Fill0(0).Fill1(red).MoveTo(0, 0).LineTo(20.5, 0).Fill1(blue).LineTo(40, 0).LineTo(40, 20).LineTo(20.5, 20);
    // Fill0 red and Fill1 blue on the upward edge give it red on one side and blue on the other,
    // so both regions close along the same edge.
    s.Fill0(red).Fill1(blue).LineTo(20.5, 0); // the shared edge, upwards
    s.Fill0(0).Fill1(red).MoveTo(20.5, 20).LineTo(0, 20).LineTo(0, 0);
    m.Place(1, m.DefineShape(s));
    m.ShowFrame();
    auto p = Load(m);
    Canvas c = Render(*p, 40, 20);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(30, 10), kBlue);
    // Half red, half blue. Each fill is composited on its own, so the seam is
    // not fully opaque (as in other players); it must not be a gap.
    uint32_t seam = c.At(20, 10);
    EXPECT_GT(Alpha(seam), 180);
    EXPECT_GT(Red(seam), 50);
    EXPECT_GT(Blue(seam), 100);
}

TEST(Timeline, FramesMoveRemoveAndLoop) {
    Fixture f;
    f.movie.Place(1, f.redBox, swfgen::Matrix::Translate(0, 0));
    f.movie.ShowFrame();
    f.movie.Move(1, swfgen::Matrix::Translate(50, 0));
    f.movie.FrameLabel("second");
    f.movie.ShowFrame();
    f.movie.Remove(1);
    // PlaceObject1 puts the blue box at depth 2, leaving depth 1 empty after the Remove.
    f.movie.PlaceObject1(f.blueBox, 2, swfgen::Matrix::Translate(0, 50));
    f.movie.ShowFrame();
    auto p = Load(f.movie);
    EXPECT_EQ(p->Info().frameCount, 3u);
    auto frame0 = [&] {
        Canvas c = Render(*p, 100, 100);
        return c.At(5, 5) == kRed && c.At(55, 5) == Canvas::kSentinel;
    };
    auto frame1 = [&] {
        Canvas c = Render(*p, 100, 100);
        return c.At(55, 5) == kRed && c.At(5, 5) == Canvas::kSentinel;
    };
    auto frame2 = [&] {
        Canvas c = Render(*p, 100, 100);
        return c.At(5, 55) == kBlue && c.At(55, 5) == Canvas::kSentinel;
    };
    // Nothing is displayed until the first Tick, which shows frame 0 rather than advancing past
    // it.
    p->Tick(); // shows frame 0
    EXPECT_TRUE(frame0());
    EXPECT_EQ(p->CurrentFrame(), 0u);
    p->Tick();
    EXPECT_TRUE(frame1());
    p->Tick();
    EXPECT_TRUE(frame2());
    EXPECT_EQ(p->CurrentFrame(), 2u);
    // Looping is on by default, so a Tick on the last of the three frames wraps to frame 0.
    p->Tick(); // loops
    EXPECT_EQ(p->CurrentFrame(), 0u);
    EXPECT_TRUE(frame0());
    p->GotoFrame(2);
    EXPECT_TRUE(frame2());
    p->Back();
    EXPECT_TRUE(frame1());
    // After GotoFrame and Back the player reports that it is not playing, so Rewind and Forward
    // below step frames without ticking.
    EXPECT_FALSE(p->IsPlaying());
    p->Rewind();
    EXPECT_TRUE(frame0());
    p->Forward();
    EXPECT_EQ(p->CurrentFrame(), 1u);
    // With looping off, three ticks from frame 1 reach frame 2 and stay there, and playback stops
    // instead of wrapping.
    p->SetLoop(false);
    p->Play();
    p->Tick();
    p->Tick();
    p->Tick();
    EXPECT_EQ(p->CurrentFrame(), 2u);
    EXPECT_FALSE(p->IsPlaying());
}

TEST(Timeline, SpritesPlayTheirOwnFramesWithTransforms) {
    Fixture f;
    swfgen::Timeline blink;
    blink.Place(1, f.redBox);
    blink.ShowFrame();
    blink.Remove(1);
    blink.Place(1, f.blueBox);
    blink.ShowFrame();
    uint16_t sprite = f.movie.DefineSprite(blink);
    // Scale(2,2,10,10) doubles the 20 px box and offsets it by 10, so it covers 10..49, where
    // (45,45) falls.
    f.movie.Place(1, sprite, swfgen::Matrix::Scale(2, 2, 10, 10), "blinker");
    swfgen::ColorTransform toGreen;
    // rm=0 removes red and ga=255 adds full green, so the red frame shows pure green and the blue
    // frame shows green plus blue (0xff00ffff).
    toGreen.rm = 0;
    toGreen.ga = 255;
    f.movie.Place(2, sprite, swfgen::Matrix::Translate(60, 60), "", toGreen);
    f.movie.ShowFrame();
    auto p = Load(f.movie);
    p->Tick();
    Canvas c = Render(*p, 100, 100);
    EXPECT_EQ(c.At(45, 45), kRed);   // scaled twice: 10..50
    EXPECT_EQ(c.At(70, 70), kGreen); // red taken out, green added
    p->Tick();
    c = Render(*p, 100, 100);
    EXPECT_EQ(c.At(45, 45), kBlue);
    EXPECT_EQ(c.At(70, 70), 0xff00ffffu);
    // The third tick wraps the two-frame sprite back to its first frame, and _currentframe counts
    // from 1.
    p->Tick();
    EXPECT_EQ(Render(*p, 100, 100).At(45, 45), kRed);
    EXPECT_EQ(p->GetVariable("blinker._currentframe"), "1");
}

TEST(Timeline, ZoomShowsPartOfTheMovie) {
    Fixture f;
    f.movie.Place(1, f.redBox, swfgen::Matrix::Translate(0, 0));
    f.movie.ShowFrame();
    auto p = Load(f.movie);
    // The rectangle is in twips at 20 per pixel: 1000 twips is 50 px. Shown at 100 px, everything
    // doubles, so the box covers 0..39.
    p->SetZoomRect(0, 0, 1000, 1000); // the top-left 50x50 px
    Canvas c = Render(*p, 100, 100);
    EXPECT_EQ(c.At(39, 39), kRed);
    EXPECT_EQ(c.At(41, 41), Canvas::kSentinel);
    // Zoom(0) returns to the whole movie: the box is 20 px again.
    p->Zoom(0);
    c = Render(*p, 100, 100);
    EXPECT_EQ(c.At(21, 21), Canvas::kSentinel);
    // At half size the 100 px movie is 50 px centred with a 25 px margin, so the box covers
    // 25..34.
    p->Zoom(200); // zoom out around the centre: the movie at half size
    c = Render(*p, 100, 100);
    EXPECT_EQ(c.At(26, 26), kRed);
    EXPECT_EQ(c.At(36, 36), Canvas::kSentinel);
}

} // namespace
} // namespace axplayer

namespace axplayer {
namespace {

// The button lists itself as a record and the sprite places itself. Loading, ticking, a mouse hit
// test and the render must all finish, with the red shape still drawn.
TEST(Timeline, CharactersThatHoldThemselvesStopAtANestingLimit) {
    swfgen::Movie m(20, 20);
    swfgen::Shape s;
    s.Rect(0, 0, 5, 5, s.SolidFill({255, 0, 0}));
    // The trailing numbers are the ids the movie hands out in order, which the ASSERTs below
    // confirm.
    uint16_t shape = m.DefineShape(s); // 1
    swfgen::Button b;
    b.Record(swfgen::Button::Up | swfgen::Button::Hit, shape, 1);
    b.Record(swfgen::Button::Up, 2, 2);   // itself
    uint16_t button = m.DefineButton2(b); // 2
    swfgen::Timeline t;
    t.Place(1, 3).Place(2, shape).ShowFrame(); // itself
    uint16_t sprite = m.DefineSprite(t);       // 3
    ASSERT_EQ(button, 2);
    ASSERT_EQ(sprite, 3);
    m.Place(1, button).Place(2, sprite).ShowFrame();
    auto p = test::Load(m);
    p->Tick();
    p->Mouse(MouseEvent::Move, 2, 2);
    test::Canvas c = test::Render(*p, 20, 20);
    EXPECT_EQ(c.At(2, 2), 0xffff0000u);
}

} // namespace
} // namespace axplayer

namespace axplayer {
namespace {

TEST(Render, MasksShowTheirLayersOnlyWhereTheyArePainted) {
    swfgen::Movie m(100, 100);
    swfgen::Shape mask, wide, box;
    mask.Rect(0, 0, 50, 100, mask.SolidFill({0, 0, 0, 255}));
    wide.Rect(0, 0, 100, 40, wide.SolidFill({0, 0, 255}));
    box.Rect(0, 60, 100, 20, box.SolidFill({255, 0, 0}));
    uint16_t maskId = m.DefineShape(mask), wideId = m.DefineShape(wide), boxId = m.DefineShape(box);
    // The last argument is the clip depth. The mask at depth 1 clips only depth 2, so depth 3
    // draws whole.
    m.Place(1, maskId, {}, "", {}, 2); // masks depth 2 only
    m.Place(2, wideId);
    m.Place(3, boxId);
    m.ShowFrame();
    auto p = test::Load(m);
    test::Canvas c = test::Render(*p, 100, 100);
    EXPECT_EQ(c.At(20, 20), 0xff0000ffu);             // masked, inside the mask
    EXPECT_EQ(c.At(80, 20), test::Canvas::kSentinel); // masked, outside
    EXPECT_EQ(c.At(20, 50), test::Canvas::kSentinel); // the mask itself is not drawn
    EXPECT_EQ(c.At(80, 70), 0xffff0000u);             // above the clip depth: whole
}

} // namespace
} // namespace axplayer

namespace axplayer {
namespace {

TEST(Render, BitmapFillsTileOrExtendTheirPixels) {
    swfgen::Movie m(40, 20);
    // 2x2 checker: red, blue / blue, half-transparent white.
    uint16_t bmp = m.DefineBitmap(2, 2, {0xffff0000u, 0xff0000ffu, 0xff0000ffu, 0x80808080u});
    swfgen::Shape s;
    // Scale(5,5) makes each bitmap pixel 5x5 on screen, so the 2x2 bitmap covers 10x10. Repeating,
    // x 10..14 shows red again.
    s.Rect(0, 0, 20, 20, s.BitmapFill(bmp, swfgen::Matrix::Scale(5, 5), true));
    // The same scale translated to x=20 without repeating. Past x=30 the edge column is extended,
    // so (37,2) keeps column 1's blue.
    s.Rect(20, 0, 20, 20, s.BitmapFill(bmp, swfgen::Matrix::Scale(5, 5, 20, 0), false));
    m.Place(1, m.DefineShape(s));
    m.ShowFrame();
    auto p = test::Load(m);
    test::Canvas c = test::Render(*p, 40, 20);
    EXPECT_EQ(c.At(2, 2), 0xffff0000u);
    EXPECT_EQ(c.At(7, 2), 0xff0000ffu);
    EXPECT_EQ(c.At(12, 2), 0xffff0000u); // tiled
    EXPECT_EQ(c.At(27, 2), 0xff0000ffu);
    EXPECT_EQ(c.At(37, 2), 0xff0000ffu); // clipped: the edge pixel extends
    // (7,7) lands on bitmap pixel (1,1), whose alpha 0x80 survives.
    EXPECT_EQ(test::Alpha(c.At(7, 7)), 0x80);
}

} // namespace
} // namespace axplayer
