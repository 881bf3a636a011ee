#include "character_movie.h"

#include <cmath>

#include "swfgen/swfgen.h"

namespace axexamples {

using namespace axplayer::swfgen;

namespace {

const Color kSkin{90, 190, 70};
const Color kSkinDark{40, 120, 40};
const Color kOutline{20, 60, 20};

struct Parts {
    uint16_t body, eyesOpen, eyesClosed, leg, antenna, zzz;
};

Parts DefineParts(Movie& m) {
    Parts p{};
    {
        Shape s; // body: a shaded blob with a smile, centred on (0, 0)
        int fill = s.RadialGradient({{0, {170, 240, 140}}, {180, kSkin}, {255, kSkinDark}},
                                    Shape::GradientBox(-55, -60, 100, 100));
        int outline = s.LineStyle(2, kOutline);
        s.Ellipse(0, 0, 42, 36, fill, outline);
        int mouth = s.LineStyle(2.5, kOutline);
        s.Fill1(0).Line(mouth).MoveTo(-12, 14).CurveTo(0, 24, 12, 14);
        int cheek = s.SolidFill({240, 140, 140, 140});
        s.Line(0).Circle(-24, 10, 6, cheek).Circle(24, 10, 6, cheek);
        p.body = m.DefineShape(s);
    }
    {
        Shape s; // open eyes with pupils looking ahead (to the right)
        int white = s.SolidFill({255, 255, 255});
        int black = s.SolidFill({10, 10, 10});
        int outline = s.LineStyle(1.5, kOutline);
        s.Circle(-12, -8, 9, white, outline).Circle(14, -8, 9, white, outline);
        s.Line(0).Circle(-9, -7, 4, black).Circle(17, -7, 4, black);
        p.eyesOpen = m.DefineShape(s);
    }
    {
        Shape s; // closed eyes: two arcs
        int line = s.LineStyle(2, kOutline);
        s.Line(line).MoveTo(-20, -8).CurveTo(-12, -2, -4, -8);
        s.MoveTo(6, -8).CurveTo(14, -2, 22, -8);
        p.eyesClosed = m.DefineShape(s);
    }
    {
        Shape s; // a leg hanging from its hip at (0, 0), with a foot
        int fill = s.SolidFill(kSkinDark);
        int outline = s.LineStyle(1.5, kOutline);
        s.Rect(-5, 0, 10, 26, fill, outline);
        // A fill style of its own: figures sharing a style in one shape
        // cancel where they overlap.
        s.Ellipse(3, 27, 10, 5, s.SolidFill(kSkinDark), outline);
        p.leg = m.DefineShape(s);
    }
    {
        Shape s; // antenna with a yellow ball
        int stalk = s.LineStyle(2, kOutline);
        s.Line(stalk).MoveTo(0, 0).CurveTo(4, -12, 10, -20);
        int ball = s.RadialGradient({{0, {255, 255, 200}}, {255, {230, 180, 0}}}, Shape::GradientBox(5, -26, 10, 10));
        s.Line(0).Circle(10, -22, 5, ball);
        p.antenna = m.DefineShape(s);
    }
    {
        Shape s; // a "Z" drawn as a polygon
        int fill = s.SolidFill({80, 80, 200});
        s.Polygon({{0, 0}, {12, 0}, {12, 2.5}, {4, 12}, {12, 12}, {12, 14.5}, {0, 14.5}, {0, 12}, {8, 2.5}, {0, 2.5}},
                  fill);
        p.zzz = m.DefineShape(s);
    }
    return p;
}

// Eyes that blink every two seconds.
uint16_t DefineBlinkingEyes(Movie& m, const Parts& p) {
    Timeline t;
    t.Place(1, p.eyesOpen);
    for (int i = 0; i < 22; ++i) t.ShowFrame();
    t.Remove(1).Place(1, p.eyesClosed).ShowFrame().ShowFrame();
    return m.DefineSprite(t);
}

// The creature's pieces at rest: legs under the body, antenna on top.
void PlaceBody(Timeline& t, const Parts& p, uint16_t eyes, double bob, double squash = 1) {
    t.Place(1, p.antenna, Matrix::Translate(6, -32 + bob));
    t.Place(4, p.body, Matrix::Scale(1, squash, 0, bob), "body");
    t.Place(5, eyes, Matrix::Translate(0, bob), "eyes");
}

uint16_t DefineIdle(Movie& m, const Parts& p, uint16_t eyes) {
    Timeline t;
    t.Place(2, p.leg, Matrix::Translate(-16, 26));
    t.Place(3, p.leg, Matrix::Translate(16, 26));
    PlaceBody(t, p, eyes, 0);
    t.ShowFrame();
    // Slow breathing: the body swells a little and back.
    for (int i = 1; i < 24; ++i) {
        double s = 1 + 0.03 * std::sin(i * 2 * 3.14159265 / 24);
        t.Move(4, Matrix::Scale(1, s, 0, 0));
        t.ShowFrame();
    }
    return m.DefineSprite(t);
}

uint16_t DefineWalk(Movie& m, const Parts& p, uint16_t eyes) {
    Timeline t;
    // Face the way the runtime moves the window: it reports each horizontal
    // step in stepx once "setmovenotificationhorizontal" names that variable.
    Actions face;
    face.Push("/:stepx").GetVariable().PushInt(0).Less().If("left");
    face.Push("").PushInt(2).PushInt(100).SetProperty().Jump("end");
    face.Label("left").Push("").PushInt(2).PushInt(-100).SetProperty();
    face.Label("end");
    const int frames = 8;
    for (int i = 0; i < frames; ++i) {
        double phase = i * 2 * 3.14159265 / frames;
        double swing = 28 * std::sin(phase);
        double bob = -3 * std::fabs(std::sin(phase));
        if (i == 0) {
            t.Place(2, p.leg, Matrix::Rotate(swing, -16, 26));
            t.Place(3, p.leg, Matrix::Rotate(-swing, 16, 26));
            PlaceBody(t, p, eyes, bob);
            t.Action(face);
        } else {
            t.Move(2, Matrix::Rotate(swing, -16, 26 + bob));
            t.Move(3, Matrix::Rotate(-swing, 16, 26 + bob));
            t.Move(1, Matrix::Translate(6, -32 + bob));
            t.Move(4, Matrix::Translate(0, bob));
            t.Move(5, Matrix::Translate(0, bob));
        }
        t.ShowFrame();
    }
    return m.DefineSprite(t);
}

uint16_t DefineJump(Movie& m, const Parts& p, uint16_t eyes) {
    Timeline t;
    const double heights[] = {0, 6, -10, -22, -28, -22, -10, 0, 4, 0};
    const double squash[] = {1, 0.85, 1.05, 1.05, 1, 1.05, 1.05, 1, 0.9, 1};
    const int n = sizeof heights / sizeof heights[0];
    for (int i = 0; i < n; ++i) {
        double h = heights[i];
        double legY = 26 + std::max(h, 0.0) * 0.5 + std::min(h, 0.0);
        if (i == 0) {
            t.Place(2, p.leg, Matrix::Translate(-16, legY));
            t.Place(3, p.leg, Matrix::Translate(16, legY));
            PlaceBody(t, p, eyes, h, squash[i]);
        } else {
            t.Move(2, Matrix::Translate(-16, legY));
            t.Move(3, Matrix::Translate(16, legY));
            t.Move(1, Matrix::Translate(6, -32 + h));
            t.Move(4, Matrix::Scale(1, squash[i], 0, h));
            t.Move(5, Matrix::Translate(0, h));
        }
        if (i == n - 1) t.Action(Actions().SetTarget("/").GotoLabel("idle").SetTarget(""));
        t.ShowFrame();
    }
    return m.DefineSprite(t);
}

uint16_t DefineSleep(Movie& m, const Parts& p) {
    Timeline t;
    t.Place(2, p.leg, Matrix::Rotate(80, -20, 30));
    t.Place(3, p.leg, Matrix::Rotate(80, 10, 30));
    PlaceBody(t, p, p.eyesClosed, 6, 0.9);
    // Three Zs float up and fade, one after another.
    const int frames = 36;
    for (int i = 0; i < frames; ++i) {
        for (int k = 0; k < 3; ++k) {
            int age = (i + k * 12) % frames;
            ColorTransform fade;
            fade.am = 1 - age / double(frames);
            double s = 0.6 + age / double(frames);
            Matrix at = Matrix::Scale(s, s, 30 + age * 0.8, -30 - age * 1.5);
            if (i == 0)
                t.Place(uint16_t(10 + k), p.zzz, at, "", fade);
            else
                t.Move(uint16_t(10 + k), at, fade);
        }
        t.ShowFrame();
    }
    return m.DefineSprite(t);
}

// An invisible button over the creature: its hit area is the body, and its
// key conditions are the character's controls.
uint16_t DefineControls(Movie& m) {
    Shape hit;
    hit.Ellipse(0, 0, 45, 60, hit.SolidFill({0, 0, 0}));
    uint16_t hitId = m.DefineShape(hit);
    auto go = [](const char* label) { return Actions().SetTarget("/").GotoLabel(label).SetTarget(""); };
    Button b;
    b.Record(Button::Hit, hitId, 1);
    b.OnKey(key::Left, go("walk").Push("/creature").PushInt(2).PushInt(-100).SetProperty().Set("/:stepx", "-1"));
    b.OnKey(key::Right, go("walk").Push("/creature").PushInt(2).PushInt(100).SetProperty().Set("/:stepx", "1"));
    b.OnKey(' ', go("jump"));
    b.OnKey(key::Down, go("idle"));
    b.OnKey('i', go("idle"));
    b.OnKey('s', go("sleep"));
    b.OnKey(key::Escape, Actions().FSCommand("quit", ""));
    b.OnMouse(cond::Release, go("jump"));
    return m.DefineButton2(b);
}

} // namespace

std::vector<uint8_t> BuildCharacterMovie(bool compressed) {
    Movie m(kCharacterWidth, kCharacterHeight, 12, 6);
    m.Background({255, 255, 255});
    Parts parts = DefineParts(m);
    uint16_t eyes = DefineBlinkingEyes(m, parts);
    uint16_t idle = DefineIdle(m, parts, eyes);
    uint16_t walk = DefineWalk(m, parts, eyes);
    uint16_t jump = DefineJump(m, parts, eyes);
    uint16_t sleep = DefineSleep(m, parts);
    uint16_t controls = DefineControls(m);

    const Matrix centre = Matrix::Translate(kCharacterWidth / 2.0, kCharacterHeight / 2.0 + 10);
    auto frame = [&](const char* label, uint16_t sprite, const Actions& a) {
        m.FrameLabel(label);
        m.Remove(10);
        m.Place(10, sprite, centre, "creature");
        m.Action(Actions(a).Stop());
        m.ShowFrame();
    };
    m.Place(20, controls, centre, "controls");
    // A first frame that only plays on: whoever starts the movie, it then
    // sets off walking about the desktop, turning round when the runtime
    // reports steps the other way.
    m.FrameLabel("start");
    m.ShowFrame();
    frame("walk", walk,
          Actions().FSCommand("setmovenotificationhorizontal", "stepx").FSCommand("setmovement", "bouncing,2"));
    frame("idle", idle, Actions().FSCommand("setmovement", "none"));
    frame("jump", jump, Actions().FSCommand("setmovement", "none"));
    frame("sleep", sleep, Actions().FSCommand("setmovement", "none"));
    return m.Bytes(compressed);
}

} // namespace axexamples
