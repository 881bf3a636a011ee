#pragma once
// Joystick and gamepad input: readings of the multimedia joystick interface
// turned into cursor moves, clicks, keys for the movie or movie variables.
// Everything here decides over plain readings; the Win32 shell reads the
// device and carries the effects out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_placement.h"
#include "desktop/desktop_view.h"
#include "payload/settings_record.h"

namespace ax {

enum JoystickModeValue : int32_t {
    kJoystickOff = 0,
    kJoystickAbsoluteCursor = 1,
    kJoystickRelativeCursor = 2,
    kJoystickKeys = 3,
    kJoystickVariables = 4,
};

// One reading: axes 0..65535, the button mask (bit 0 = button 1) and the hat
// in hundredths of degrees (65535 when centred).
struct JoystickReading {
    uint32_t x = 0x7FFF, y = 0x7FFF, z = 0, r = 0;
    uint32_t buttons = 0;
    uint32_t pov = 65535;
};

// The inputs that take a key, in the order of each joystick's key table.
enum JoystickInput : size_t {
    kJoyUp,
    kJoyDown,
    kJoyLeft,
    kJoyRight,
    kJoyButton1, // .. kJoyButton1 + 3
    kJoyRMinus = 8,
    kJoyRPlus,
    kJoyZMinus,
    kJoyZPlus,
    kJoyButton5 = 12, // .. kJoyButton5 + 5
    kJoyHatUp = 18,
    kJoyHatRight,
    kJoyHatDown,
    kJoyHatLeft,
    kJoystickInputs
};
using JoystickKeyTable = std::array<std::array<uint8_t, kJoystickInputs>, 2>;
// The keys the project assigned, as the show step copies them.
JoystickKeyTable JoystickKeysFrom(const ProjectSettings& settings);

// An axis value normalised to -1..1 with a dead zone of about 3400 round the centre.
float NormaliseAxis(uint32_t raw);

// What one poll asks of the system, in order.
struct JoystickEffect {
    enum class Kind { KeyDown, KeyUp, LeftButtonDown, LeftButtonUp, MoveCursor, SetVariable };
    Kind kind = Kind::KeyDown;
    uint8_t key = 0;         // KeyDown, KeyUp
    Point cursor;            // MoveCursor
    std::string name, value; // SetVariable
    bool operator==(const JoystickEffect&) const = default;

    static JoystickEffect Key(bool down, uint8_t key);
    static JoystickEffect LeftButton(bool down);
    static JoystickEffect MoveCursorTo(Point cursor);
    static JoystickEffect Variable(std::string name, std::string value);
};

// Where the cursor works: the Flash control on the screen and the cursor now.
struct CursorFrame {
    Rect control;
    Point cursor;
};

struct NormalisedAxes {
    float x = 0, y = 0, z = 0, r = 0;
    bool changed = false;
};

class JoystickPoller {
public:
    explicit JoystickPoller(const JoystickKeyTable& keys) : keys_(keys) {}

    // The joystick the next poll reads, or nothing: mode 3 takes turns
    // between the two, the other modes read the first only.
    std::optional<int> ChooseJoystick(int32_t mode, bool joy1Off, bool joy2Off);
    // One reading of the chosen joystick: arming, normalisation, handler.
    std::vector<JoystickEffect> Poll(int32_t mode, JoystickReading reading, const CursorFrame& frame);

    NormalisedAxes NormaliseAxes(uint32_t x, uint32_t y, uint32_t z, uint32_t r);
    std::vector<JoystickEffect> JoystickHandler(int32_t mode, uint32_t buttons, const NormalisedAxes& axes,
                                                uint32_t hat, const CursorFrame& frame);

    int JoyIndex = 0;

private:
    struct PerJoystick {
        bool armed = false;
        float x = 0, y = 0, z = 0, r = 0;
        std::array<bool, 10> buttons{};
        std::array<int, 4> direction{}; // x, y, z, r: -1, 0, +1
        uint32_t hat = 0;
    };
    void Buttons(int32_t mode, uint32_t mask, std::vector<JoystickEffect>& out);
    void Axes(const NormalisedAxes& axes, std::vector<JoystickEffect>& out);
    void Hat(uint32_t hat, std::vector<JoystickEffect>& out);
    void Key(bool down, uint8_t key, std::vector<JoystickEffect>& out) const;

    JoystickKeyTable keys_;
    std::array<PerJoystick, 2> joysticks_{};
};

// Test feed: when this environment variable names a file, the runtime reads
// no device. Until the file exists the polls find no controller; then its
// readings are used, one per poll, and after the last one again none. The
// machines the tests run on have no joystick.
inline constexpr char kJoystickReadingsVariable[] = "AX_JOYSTICK_READINGS";
// Readings written as text, one poll a line: "x y z r buttons pov" in
// decimal. Lines that do not hold six such numbers are skipped.
std::vector<JoystickReading> ParseJoystickReadings(std::string_view text);

// The movie variables' text of an axis value: general notation with up to 15
// significant digits and "." ("-1", "0", "0.5", "-3.40506667271256E-5").
std::string JoystickValueText(float value);

} // namespace ax
