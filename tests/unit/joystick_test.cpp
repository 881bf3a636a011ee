/*
 * Tests JoystickPoller and its helpers: axis normalisation with a dead zone, which of two
 * joysticks each tick reads, and what a poll emits in each mode. The modes give cursor moves to an
 * absolute or relative place on a control, key presses for axes, buttons and the hat, or six
 * variables. Value formatting, building the key table from settings, and parsing recorded readings
 * are checked too. Rig feeds one reading per tick and collects each tick's effects as comparable
 * JoystickEffect values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "devices/joystick.h"

namespace ax {
namespace {} // namespace

// Declared in namespace ax so that googletest finds it by argument-dependent lookup and prints a
// failing effect field by field.
void PrintTo(const JoystickEffect& e, std::ostream* os) {
    *os << "{kind " << int(e.kind) << ", key " << int(e.key) << ", cursor " << e.cursor.x << "," << e.cursor.y << ", "
        << e.name << "=" << e.value << "}";
}

namespace {

JoystickEffect Down(uint8_t key) { return JoystickEffect::Key(true, key); }
JoystickEffect Up(uint8_t key) { return JoystickEffect::Key(false, key); }
JoystickEffect Cursor(int32_t x, int32_t y) { return JoystickEffect::MoveCursorTo({x, y}); }
JoystickEffect Variable(const char* name, std::string value) { return JoystickEffect::Variable(name, value); }

// Part-way deflections that arm a joystick, and the extremes.
constexpr uint32_t kCentre = 32768, kRightHalf = 50000, kLeftHalf = 15000, kMin = 0, kMax = 65535;

// Z and R rest at the centre, and a hat of 65535 is what the hat test treats as centred.
JoystickReading Stick(uint32_t x, uint32_t y, uint32_t buttons = 0, uint32_t pov = 65535) {
    return {x, y, kCentre, kCentre, buttons, pov};
}

// A poller with keys on joystick 1 and distinct ones on joystick 2.
struct Rig {
    // Joystick index 0 gets keys from 0x40 and index 1 from 0x60, so a wrong stick or input shows
    // up as a different key.
    static JoystickKeyTable DistinctKeys() {
        JoystickKeyTable keys{};
        for (size_t j = 0; j < 2; ++j)
            for (size_t i = 0; i < kJoystickInputs; ++i) keys[j][i] = uint8_t(0x40 + 0x20 * j + i);
        return keys;
    }
    // Index 0 is joystick 1 and index 1 is joystick 2, the same numbering ChooseJoystick returns.
    uint8_t Key(int joystick, size_t input) const { return keys[size_t(joystick)][input]; }
    // Polls as the timer does, one reading per tick; the effects of each tick.
    std::vector<std::vector<JoystickEffect>> Run(int32_t mode, const std::vector<JoystickReading>& readings,
                                                 bool joy1Off = false, bool joy2Off = false) {
        std::vector<std::vector<JoystickEffect>> ticks;
        for (const JoystickReading& r : readings) {
            // A tick with no joystick chosen still adds an empty entry, so ticks[i] always belongs
            // to readings[i].
            if (!poller.ChooseJoystick(mode, joy1Off, joy2Off)) {
                ticks.emplace_back();
                continue;
            }
            ticks.push_back(poller.Poll(mode, r, frame));
        }
        return ticks;
    }
    JoystickKeyTable keys = DistinctKeys();
    JoystickPoller poller{keys};
    // The control is 201 x 101, so cursor positions run from 100 to 300 across and 50 to 150 down.
    CursorFrame frame{{100, 50, 301, 151}, {150, 100}}; // a control of 201 x 101
};

TEST(Joystick, AxesNormaliseWithADeadZoneAroundTheCentre) {
    // Raw values from 29368 to 36168 give 0. Below that, the value is (raw - 29368) / 29368, so 0
    // gives -1 and 14684 gives -0.5; above, it is (raw - 36168) / 29367, so 65535 gives 1. Only
    // the low 16 bits are read, so 0x1FFFF behaves as 65535.
    struct Case {
        uint32_t raw;
        float value;
    } cases[] = {
        {32768, 0},     {0, -1},      {65535, 1}, {29368, 0}, {36168, 0}, {29367, -1.0f / 29368}, {36169, 1.0f / 29367},
        {14684, -0.5f}, {0x1FFFF, 1}, // only the low 16 bits count
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(NormaliseAxis(c.raw), c.value) << c.raw;
}

// In key mode the polls alternate, joystick 2 first, unless one stick is disabled; the other modes
// read only joystick 1 and so stop when it is off. Both off, or mode off, chooses nothing.
TEST(Joystick, PollsTakeTurnsInKeyModeOnlyAndStopWhenDisabled) {
    struct Case {
        int32_t mode;
        bool joy1Off, joy2Off;
        std::vector<std::optional<int>> chosen;
    } cases[] = {
        {kJoystickKeys, false, false, {1, 0, 1, 0}},
        {kJoystickKeys, true, false, {1, 1, 1}},
        {kJoystickKeys, false, true, {0, 0, 0}},
        {kJoystickKeys, true, true, {std::nullopt}},
        {kJoystickAbsoluteCursor, false, false, {0, 0}},
        {kJoystickVariables, false, true, {0, 0}},
        {kJoystickRelativeCursor, true, false, {std::nullopt}},
        {kJoystickOff, false, false, {std::nullopt}},
    };
    for (const auto& c : cases) {
        JoystickPoller poller{JoystickKeyTable{}};
        for (const auto& expected : c.chosen)
            EXPECT_EQ(poller.ChooseJoystick(c.mode, c.joy1Off, c.joy2Off), expected)
                << c.mode << c.joy1Off << c.joy2Off;
    }
}

// Extremes and the exact centre do not arm the stick; a part-way deflection does, and after that
// every position maps. x becomes 100 + round(200 * (v + 1) / 2), so -1, 0 and 1 land on 100, 200
// and 300, and y maps the same way over 100 from 50.
TEST(Joystick, AbsoluteCursorMapsTheStickOntoTheControlOnceArmed) {
    Rig rig;
    const auto ticks = rig.Run(kJoystickAbsoluteCursor, {
                                                            Stick(kMax, kMax),          // extremes: not armed
                                                            Stick(kCentre, kCentre),    // nor the centre
                                                            Stick(kRightHalf, kCentre), // part-way: armed
                                                            Stick(kMax, kMax),
                                                            Stick(kMin, kMin),
                                                            Stick(kCentre, kCentre),
                                                        });
    EXPECT_TRUE(ticks[0].empty());
    EXPECT_TRUE(ticks[1].empty());
    const float x = NormaliseAxis(kRightHalf);
    EXPECT_EQ(ticks[2], std::vector<JoystickEffect>{Cursor(100 + int32_t(std::lround(200 * (x + 1) / 2)), 100)});
    EXPECT_EQ(ticks[3], std::vector<JoystickEffect>{Cursor(300, 150)});
    EXPECT_EQ(ticks[4], std::vector<JoystickEffect>{Cursor(100, 50)});
    EXPECT_EQ(ticks[5], std::vector<JoystickEffect>{Cursor(200, 100)}); // 100.0 and 50.0: exact halves of 200, 100
}

// Each poll adds round(v * 50) to the cursor; full deflection to the right and up gives 330,10,
// which is clamped to 300,50, the last column and the top row of the control.
TEST(Joystick, RelativeCursorStepsFiftyPixelsAPollAndStaysOnTheControl) {
    Rig rig;
    rig.frame.cursor = {280, 60};
    const auto ticks = rig.Run(kJoystickRelativeCursor, {Stick(kLeftHalf, kCentre), Stick(kMax, kMin)});
    const float x = NormaliseAxis(kLeftHalf);
    EXPECT_EQ(ticks[0], std::vector<JoystickEffect>{Cursor(280 + int32_t(std::lround(x * 50)), 60)});
    EXPECT_EQ(ticks[1], std::vector<JoystickEffect>{Cursor(300, 50)}); // 330 and 10 kept on the control
    // Held still at full deflection, the reading no longer changes: the cursor goes on.
    rig.frame.cursor = {150, 100};
    const auto held = rig.Run(kJoystickRelativeCursor, {Stick(kMax, kCentre), Stick(kMax, kCentre)});
    EXPECT_EQ(held[0], std::vector<JoystickEffect>{Cursor(200, 100)});
    EXPECT_EQ(held[1], std::vector<JoystickEffect>{Cursor(200, 100)});
}

// A raw offset of 147 is about 147 / 29367 in normalised units, too small a change to move the
// cursor.
TEST(Joystick, ATremblingStickMovesNothing) {
    // Absolute: 0.005 either way round a deflected position, after the first move.
    Rig rig;
    auto ticks =
        rig.Run(kJoystickAbsoluteCursor, {Stick(kRightHalf, kRightHalf), Stick(kRightHalf + 147, kRightHalf - 147),
                                          Stick(kRightHalf - 147, kRightHalf), Stick(kRightHalf, kRightHalf + 147)});
    EXPECT_EQ(ticks[0].size(), 1u);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_TRUE(ticks[i].empty()) << "tick " << i;
    // Relative: a stick back at rest leaves a cursor off the control where it is.
    Rig relative;
    relative.frame.cursor = {10, 10};
    // Moving back to the centre emits one move; after that, wobbles around the centre and the
    // centre itself give nothing.
    ticks = relative.Run(kJoystickRelativeCursor, {Stick(kRightHalf, kCentre), Stick(kCentre, kCentre),
                                                   Stick(kCentre + 147, kCentre - 147), Stick(kCentre, kCentre)});
    EXPECT_EQ(ticks[0].size(), 1u);
    EXPECT_EQ(ticks[1].size(), 1u); // the return to the centre is a change
    EXPECT_TRUE(ticks[2].empty());
    EXPECT_TRUE(ticks[3].empty());
}

// Button 1 clicks the left mouse button once and nothing more while held. Bits 1 to 3 press Space,
// A and S, and the release of button 1 comes before those presses in the same tick. Bit 4 does
// nothing here.
TEST(Joystick, ButtonsClickAndPressFixedKeysOutsideKeyMode) {
    Rig rig;
    const auto ticks = rig.Run(kJoystickAbsoluteCursor, {Stick(kMax, kMax, 0b1), Stick(kMax, kMax, 0b1),
                                                         Stick(kMax, kMax, 0b11110), Stick(kMax, kMax, 0)});
    EXPECT_EQ(ticks[0], std::vector<JoystickEffect>{JoystickEffect::LeftButton(true)});
    EXPECT_TRUE(ticks[1].empty()); // held: nothing more
    // Buttons 2 to 4: Space, A and S; button 5 has nothing outside key mode.
    EXPECT_EQ(ticks[2],
              (std::vector<JoystickEffect>{JoystickEffect::LeftButton(false), Down(' '), Down('A'), Down('S')}));
    EXPECT_EQ(ticks[3], (std::vector<JoystickEffect>{Up(' '), Up('A'), Up('S')}));
}

TEST(Joystick, KeyModeButtonsPressTheirKeysOnceEachWay) {
    Rig rig;
    // Both joysticks take turns: every other tick reads joystick 1.
    std::vector<JoystickReading> readings(6, Stick(kCentre, kCentre, 0b1000010001)); // buttons 1, 5, 10
    readings.push_back(Stick(kCentre, kCentre, 0));
    readings.push_back(Stick(kCentre, kCentre, 0));
    const auto ticks = rig.Run(kJoystickKeys, readings);
    EXPECT_EQ(ticks[0], (std::vector<JoystickEffect>{Down(rig.Key(1, kJoyButton1)), Down(rig.Key(1, kJoyButton5)),
                                                     Down(rig.Key(1, kJoyButton5 + 5))}));
    EXPECT_EQ(ticks[1], (std::vector<JoystickEffect>{Down(rig.Key(0, kJoyButton1)), Down(rig.Key(0, kJoyButton5)),
                                                     Down(rig.Key(0, kJoyButton5 + 5))}));
    for (size_t i = 2; i < 6; ++i) EXPECT_TRUE(ticks[i].empty()) << i;
    EXPECT_EQ(ticks[7], (std::vector<JoystickEffect>{Up(rig.Key(0, kJoyButton1)), Up(rig.Key(0, kJoyButton5)),
                                                     Up(rig.Key(0, kJoyButton5 + 5))}));
}

// Unlike buttons, a held axis presses its key again on every poll. Crossing straight to the other
// side releases the old key before pressing the new one, and re-entering the dead zone releases
// once. Y below the centre is up, Z below is Z-minus and R above is R-plus.
TEST(Joystick, KeyModeAxesRepeatWhileHeldAndReleaseOnce) {
    Rig rig;
    const uint32_t zMinus = 10000, rPlus = 60000;
    const auto ticks = rig.Run(kJoystickKeys,
                               {
                                   Stick(kRightHalf, kCentre), // right, held
                                   Stick(kRightHalf + 1000, kCentre),
                                   Stick(kLeftHalf, kCentre), // straight over to the left
                                   Stick(kCentre, kCentre),   // back into the dead zone
                                   Stick(kCentre, kCentre),
                                   {kCentre, kLeftHalf, zMinus, rPlus, 0, 65535}, // up, Z-, R+
                               },
                               true /* only joystick 2 */);
    const auto key = [&](size_t input) { return rig.Key(1, input); };
    EXPECT_EQ(ticks[0], std::vector<JoystickEffect>{Down(key(kJoyRight))});
    EXPECT_EQ(ticks[1], std::vector<JoystickEffect>{Down(key(kJoyRight))});
    EXPECT_EQ(ticks[2], (std::vector<JoystickEffect>{Up(key(kJoyRight)), Down(key(kJoyLeft))}));
    EXPECT_EQ(ticks[3], std::vector<JoystickEffect>{Up(key(kJoyLeft))});
    EXPECT_TRUE(ticks[4].empty());
    EXPECT_EQ(ticks[5], (std::vector<JoystickEffect>{Down(key(kJoyUp)), Down(key(kJoyZMinus)), Down(key(kJoyRPlus))}));
}

// 9000 is right, 0 up, 4500 up and right, and 22500 down and left. Every key of the old direction
// is released before any key of the new one is pressed, even a key the two share, as the up key at
// 4500 shows; an unchanged direction gives nothing.
TEST(Joystick, KeyModeHatReleasesTheOldDirectionAndPressesTheNew) {
    Rig rig;
    const auto key = [&](size_t input) { return rig.Key(0, input); };
    const auto ticks =
        rig.Run(kJoystickKeys,
                {Stick(kCentre, kCentre, 0, 9000), Stick(kCentre, kCentre, 0, 65535), Stick(kCentre, kCentre, 0, 0),
                 Stick(kCentre, kCentre, 0, 4500), Stick(kCentre, kCentre, 0, 4500), Stick(kCentre, kCentre, 0, 22500)},
                false, true /* only joystick 1 */);
    // The stored direction starts at 0 (up): its release comes first.
    EXPECT_EQ(ticks[0], (std::vector<JoystickEffect>{Up(key(kJoyHatUp)), Down(key(kJoyHatRight))}));
    EXPECT_TRUE(ticks[1].empty()); // centred: the right key stays down
    EXPECT_EQ(ticks[2], (std::vector<JoystickEffect>{Up(key(kJoyHatRight)), Down(key(kJoyHatUp))}));
    EXPECT_EQ(ticks[3],
              (std::vector<JoystickEffect>{Up(key(kJoyHatUp)), Down(key(kJoyHatUp)), Down(key(kJoyHatRight))}));
    EXPECT_TRUE(ticks[4].empty());
    EXPECT_EQ(ticks[5], (std::vector<JoystickEffect>{Up(key(kJoyHatUp)), Up(key(kJoyHatRight)), Down(key(kJoyHatDown)),
                                                     Down(key(kJoyHatLeft))}));
}

// Buttons are written from the low 16 bits of the mask (0x10005 gives "5"), axes through
// JoystickValueText, and POV as its raw number. All six are set on every poll, changed or not.
TEST(Joystick, VariablesModeSetsSixVariablesEveryPoll) {
    Rig rig;
    const auto ticks = rig.Run(kJoystickVariables, {{kRightHalf, kCentre, kMin, kMax, 0x10005, 9000},
                                                    {kRightHalf, kCentre, kMin, kMax, 0x10005, 9000}});
    const std::vector<JoystickEffect> expected{
        Variable("Joy1Buttons", "5"), Variable("Joy1X", JoystickValueText(NormaliseAxis(kRightHalf))),
        Variable("Joy1Y", "0"),       Variable("Joy1Z", "-1"),
        Variable("Joy1R", "1"),       Variable("Joy1POV", "9000"),
    };
    // Buttons 1 and 3 also click and press their key; unchanged readings still set every variable.
    EXPECT_EQ(ticks[0].front(), JoystickEffect::LeftButton(true));
    // The two effects skipped are button 1's click and button 3's key press; on the second tick
    // the buttons are held, so only the variables remain.
    EXPECT_EQ(std::vector<JoystickEffect>(ticks[0].begin() + 2, ticks[0].end()), expected);
    EXPECT_EQ(ticks[1], expected);
}

// Whole values have no decimals, others are written to 15 significant digits of the value held in
// the float, so 0.1f shows its stored error, and small values use E with a signed exponent.
TEST(Joystick, ValuesAreWrittenAsTheRuntimeWritesNumbers) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {-1, "-1"},
        {0, "0"},
        {0.5f, "0.5"},
        {0.1f, "0.100000001490116"},
        {NormaliseAxis(29367), "-3.40506667271256E-5"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoystickValueText(c.value), c.text);
}

// Axes and buttons give four entries to each stick. The 28 remaining bytes split into groups of 8,
// 12 and 8, and each group is halved between the sticks, so each stick has 22 keys.
TEST(Joystick, KeyTableComesFromItsFiveGroupsOfTheRecord) {
    ProjectSettings s;
    for (size_t i = 0; i < 8; ++i) s.SetJoystickKeysAxes(i, uint8_t(1 + i));
    for (size_t i = 0; i < 8; ++i) s.SetJoystickKeysButtons(i, uint8_t(20 + i));
    for (size_t i = 0; i < 28; ++i) s.SetJoystickKeysRest(i, uint8_t(40 + i));
    const JoystickKeyTable t = JoystickKeysFrom(s);
    const JoystickKeyTable expected{{
        {1, 2, 3, 4, 20, 21, 22, 23, 40, 41, 42, 43, 48, 49, 50, 51, 52, 53, 60, 61, 62, 63},
        {5, 6, 7, 8, 24, 25, 26, 27, 44, 45, 46, 47, 54, 55, 56, 57, 58, 59, 64, 65, 66, 67},
    }};
    EXPECT_EQ(t, expected);
}

// Only lines of exactly six whitespace-separated numbers that each fit are kept; tabs, leading
// spaces and CR LF endings are accepted, while the # line, lines of five or seven fields and the
// too-large value are skipped.
TEST(Joystick, RecordedReadingsAreReadLineByLine) {
    const auto readings = ParseJoystickReadings("50000 32768 0 65535 3 9000\r\n"
                                                "# a comment\n"
                                                "1 2 3 4 5\n"
                                                "1 2 3 4 5 6 7\n"
                                                "99999999999 2 3 4 5 6\n"
                                                "  1\t2 3 4 5 6");
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0].x, 50000u);
    EXPECT_EQ(readings[0].r, 65535u);
    EXPECT_EQ(readings[0].pov, 9000u);
    EXPECT_EQ(readings[1].buttons, 5u);
}

} // namespace
} // namespace ax
