#include <gtest/gtest.h>

#include "devices/joystick.h"
#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

using namespace axplayer::swfgen;

// The runtime's test feed in place of a device: the variable is inherited by
// the runtime the test starts, and the readings arrive once the test gives
// them, whole (written aside, then renamed).
class ReadingsFeed {
public:
    ReadingsFeed() {
        ::DeleteFileA(path_.c_str());
        ::SetEnvironmentVariableA(kJoystickReadingsVariable, path_.c_str());
    }
    ~ReadingsFeed() {
        ::SetEnvironmentVariableA(kJoystickReadingsVariable, nullptr);
        ::DeleteFileA(path_.c_str());
    }
    void Give(const std::string& lines) {
        const std::string aside = path_ + ".new";
        WriteFileBytes(aside, std::vector<uint8_t>(lines.begin(), lines.end()));
        ::MoveFileA(aside.c_str(), path_.c_str());
    }

private:
    std::string path_ = TempFolder() + "axe2e-joystick.txt";
};

std::string Repeat(const std::string& line, int times) {
    std::string lines;
    for (int i = 0; i < times; ++i) lines += line + "\n";
    return lines;
}

// A green movie of 100 x 80 pixels; with a key, a button that quits on it.
std::vector<uint8_t> GreenMovie(std::optional<uint8_t> quitKey = std::nullopt) {
    Movie m(100, 80, 12, 6);
    Shape area;
    area.Rect(0, 0, 100, 80, area.SolidFill({0, 160, 0}));
    const uint16_t areaId = m.DefineShape(area);
    if (!quitKey) {
        m.Place(1, areaId).ShowFrame();
        return m.Bytes();
    }
    Button b;
    b.Record(Button::Up | Button::Hit, areaId, 1);
    b.OnKey(*quitKey, Actions().FSCommand("quit", ""));
    m.Place(1, m.DefineButton2(b)).ShowFrame();
    return m.Bytes();
}

// The main window once it has its size on the screen.
HWND SizedMainWindow(RunningRuntime& run) {
    HWND w = run.WaitForMainWindow();
    for (DWORD waited = 0; w && waited < 10000; waited += 50) {
        const RECT r = WindowBounds(w);
        if (r.right - r.left == 100 && r.bottom - r.top == 80) return w;
        Pump(50);
    }
    return nullptr;
}

POINT CursorOnceAt(POINT expected) {
    POINT p{};
    for (DWORD waited = 0; waited <= 10000; waited += 50) {
        ::GetCursorPos(&p);
        if (p.x == expected.x && p.y == expected.y) break;
        ::Sleep(50);
    }
    return p;
}

// Part-way to the right: a reading that arms the joystick.
constexpr char kArm[] = "50000 32768 32768 32768 0 65535";

TEST(JoystickTest, CursorModesMoveTheCursorOverTheMovie) {
    struct Case {
        const char* what;
        int32_t mode;
        std::string readings;
        POINT start, expected;
    } cases[] = {
        // The stick's far corner is the movie's last pixel: (200 + 99, 150 + 79).
        {"absolute", 1, std::string(kArm) + "\n" + Repeat("65535 65535 32768 32768 0 65535", 3), {10, 10}, {299, 229}},
        // Fifty pixels a poll to the right, held on the movie.
        {"relative",
         2,
         std::string(kArm) + "\n" + Repeat("65535 32768 32768 32768 0 65535", 5),
         {210, 160},
         {299, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectSettings s = CharacterSettings("AxE2EJoystick");
        s.SetJoystickMode(c.mode);
        PackedRuntime packed({{"movie.swf", GreenMovie(), kTagMainMovie}}, &s);
        ReadingsFeed feed;
        RunningRuntime run(packed.Path());
        ASSERT_TRUE(SizedMainWindow(run));
        ::SetCursorPos(c.start.x, c.start.y);
        feed.Give(c.readings);
        const POINT p = CursorOnceAt(c.expected);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(run.Close(), 0u);
    }
}

TEST(JoystickTest, KeyModeReachesTheMovieAsKeys) {
    // Joystick 1's stick to the right is the Right key, on which the movie quits.
    ProjectSettings s = CharacterSettings("AxE2EJoystick");
    s.SetJoystickMode(3);
    s.SetJoystickKeysAxes(3, VK_RIGHT);
    PackedRuntime packed({{"movie.swf", GreenMovie(key::Right), kTagMainMovie}}, &s);
    ReadingsFeed feed;
    RunningRuntime run(packed.Path());
    ASSERT_TRUE(SizedMainWindow(run));
    Pump(500);
    EXPECT_EQ(run.WaitForExit(0), DWORD(STILL_ACTIVE));
    // The two joysticks take turns: every other reading is joystick 1's.
    feed.Give(Repeat(kArm, 8));
    EXPECT_EQ(run.WaitForExit(10000), 0u);
}

TEST(JoystickTest, VariablesModeHandsTheReadingsToTheMovie) {
    // The movie quits once its variables say: X full right, hat right, button 2.
    Movie m(100, 80, 12, 6);
    Shape area;
    area.Rect(0, 0, 100, 80, area.SolidFill({0, 160, 0}));
    Actions check;
    check.Push("");
    for (const char* name : {"Joy1X", "Joy1Y", "Joy1POV", "Joy1Buttons"})
        check.Push(name).GetVariable().StringAdd().Push("|").StringAdd();
    check.Push("1|0|9000|2|").StringEquals().If("match").Jump("end");
    check.Label("match").FSCommand("quit", "").Label("end");
    m.Place(1, m.DefineShape(area)).Action(check).ShowFrame();
    m.Action(Actions().GotoFrame(0).Play()).ShowFrame();
    ProjectSettings s = CharacterSettings("AxE2EJoystick");
    s.SetJoystickMode(4);
    PackedRuntime packed({{"movie.swf", m.Bytes(), kTagMainMovie}}, &s);
    ReadingsFeed feed;
    RunningRuntime run(packed.Path());
    ASSERT_TRUE(SizedMainWindow(run));
    feed.Give(std::string(kArm) + "\n" + Repeat("65535 32768 32768 32768 2 9000", 100));
    EXPECT_EQ(run.WaitForExit(10000), 0u);
}

} // namespace
} // namespace ax::e2e
