/*
 * Translates polled joystick readings into effects for the program: key presses and releases,
 * left-button changes, cursor moves or movie variables, chosen by the joystick mode.
 * ParseJoystickReadings turns text lines into readings, and ChooseJoystick sets JoyIndex. Poll
 * then works on the joystick JoyIndex names, using its saved state in joysticks_ and its keys in
 * keys_, and passes through NormaliseAxes to JoystickHandler. The saved state keeps the last
 * reported axes, buttons, axis directions and hat, so most effects come from changes between
 * polls.
 */
#include "devices/joystick.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "base/ansi_text.h"
#include "base/delphi_math.h"

namespace ax {
namespace {

constexpr uint32_t kVkSpace = 0x20;
// Keys of buttons 2, 3 and 4 in the modes that assign none.
constexpr uint8_t kFixedButtonKeys[3] = {kVkSpace, 'A', 'S'};
// In key mode, an axis counts as pushed only beyond 0.2 on either side of centre.
constexpr float kAxisThreshold = 0.2f;

int32_t Nearest(double value) { return int32_t(RoundHalfEven(value)); }

} // namespace

JoystickEffect JoystickEffect::Key(bool down, uint8_t key) {
    JoystickEffect e;
    e.kind = down ? Kind::KeyDown : Kind::KeyUp;
    e.key = key;
    return e;
}

JoystickEffect JoystickEffect::LeftButton(bool down) {
    JoystickEffect e;
    e.kind = down ? Kind::LeftButtonDown : Kind::LeftButtonUp;
    return e;
}

JoystickEffect JoystickEffect::MoveCursorTo(Point cursor) {
    JoystickEffect e;
    e.kind = Kind::MoveCursor;
    e.cursor = cursor;
    return e;
}

JoystickEffect JoystickEffect::Variable(std::string name, std::string value) {
    JoystickEffect e;
    e.kind = Kind::SetVariable;
    e.name = std::move(name);
    e.value = std::move(value);
    return e;
}

// Per joystick j, the settings hold axes and buttons 1 to 4 at 4j+i. The rest list holds R and Z
// at 4j+i, buttons 5 to 10 at 8+6j+i and the hat at 20+4j+i, so joystick 2's buttons 5 to 10 are
// rest entries 14 to 19.
JoystickKeyTable JoystickKeysFrom(const ProjectSettings& s) {
    JoystickKeyTable table{};
    for (size_t j = 0; j < 2; ++j) {
        auto& keys = table[j];
        for (size_t i = 0; i < 4; ++i) {
            keys[kJoyUp + i] = s.JoystickKeysAxes(4 * j + i);
            keys[kJoyButton1 + i] = s.JoystickKeysButtons(4 * j + i);
            keys[kJoyRMinus + i] = s.JoystickKeysRest(4 * j + i);     // R-, R+, Z-, Z+
            keys[kJoyHatUp + i] = s.JoystickKeysRest(20 + 4 * j + i); // up, right, down, left
        }
        for (size_t i = 0; i < 6; ++i) keys[kJoyButton5 + i] = s.JoystickKeysRest(8 + 6 * j + i);
    }
    return table;
}

float NormaliseAxis(uint32_t raw) {
    // Only the low 16 bits count. Values below 29368 map from -1 towards 0 (14684 gives -0.5),
    // values above 36168 map from 0 towards 1 (65535 gives 1), and the band between reads as
    // exactly 0.
    const double v = raw & 0xFFFF;
    if (v < 29368) return float(v / 29368 - 1);
    if (v > 36168) return float((v - 36168) / 29367);
    return 0;
}

std::string JoystickValueText(float value) {
    char buffer[40];
    // The float is printed as the double it converts to, so 0.1f shows as 0.100000001490116; an
    // exponent such as E-06 is then rewritten below as E-6.
    std::snprintf(buffer, sizeof buffer, "%.15G", double(value));
    std::string text = buffer;
    // The exponent as the runtime writes it: no "+" and no leading zeros.
    const size_t e = text.find('E');
    if (e == std::string::npos) return text;
    const int exponent = std::atoi(text.c_str() + e + 1);
    return text.substr(0, e) + "E" + std::to_string(exponent);
}

// A line counts only when it holds exactly six unsigned decimal numbers, separated by spaces or
// tabs and each at most 4294967295. Any other character, a seventh number, an oversized number or
// a blank line drops the line without error.
std::vector<JoystickReading> ParseJoystickReadings(std::string_view text) {
    std::vector<JoystickReading> readings;
    for (const std::string_view line : SplitLines(text)) {
        uint32_t values[6];
        size_t count = 0, i = 0;
        bool valid = true;
        while (valid) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i == line.size()) break;
            uint64_t v = 0;
            const size_t digits = i;
            for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && v <= 0xFFFFFFFFu; ++i)
                v = v * 10 + uint64_t(line[i] - '0');
            valid = i > digits && v <= 0xFFFFFFFFu && count < 6;
            if (valid) values[count++] = uint32_t(v);
        }
        if (valid && count == 6) readings.push_back({values[0], values[1], values[2], values[3], values[4], values[5]});
    }
    return readings;
}

std::optional<int> JoystickPoller::ChooseJoystick(int32_t mode, bool joy1Off, bool joy2Off) {
    // In key mode the index alternates on each call and is forced to whichever joystick is still
    // on; with both on and index 0, the calls return 1, 0, 1. In the other modes the index stays
    // as it is, and joystick 1 being off gives nothing.
    if (mode == kJoystickOff || (joy1Off && joy2Off)) return std::nullopt;
    if (mode == kJoystickKeys) {
        JoyIndex = 1 - JoyIndex;
        if (joy1Off)
            JoyIndex = 1;
        else if (joy2Off)
            JoyIndex = 0;
    } else if (joy1Off) {
        return std::nullopt;
    }
    return JoyIndex;
}

std::vector<JoystickEffect> JoystickPoller::Poll(int32_t mode, JoystickReading reading, const CursorFrame& frame) {
    PerJoystick& joy = joysticks_[JoyIndex];
    if (!joy.armed) {
        // A device that reports only the centre or the extremes is taken as
        // absent until it has once been deflected part-way.
        auto partWay = [](uint32_t v) {
            // A reading is part-way when it lies more than 5400 and less than 32000 from 32768, so
            // 20000 is part-way and 0 and 65535 are not. Until arming, only x and y are centred; z
            // and r pass through.
            const int32_t d = std::abs(int32_t(v) - 32768);
            return d > 5400 && d < 32000;
        };
        joy.armed = partWay(reading.x) || partWay(reading.y);
        if (!joy.armed) reading.x = reading.y = 32768;
    }
    const NormalisedAxes axes = NormaliseAxes(reading.x, reading.y, reading.z, reading.r);
    return JoystickHandler(mode, reading.buttons & 0xFFFF, axes, reading.pov, frame);
}

NormalisedAxes JoystickPoller::NormaliseAxes(uint32_t x, uint32_t y, uint32_t z, uint32_t r) {
    PerJoystick& joy = joysticks_[JoyIndex];
    NormalisedAxes axes{NormaliseAxis(x), NormaliseAxis(y), NormaliseAxis(z), NormaliseAxis(r), true};
    // Changes are measured from the last reported values, not the last reading, so a slow drift is
    // reported once it adds up to 0.01.
    auto still = [](float now, float before) { return std::fabs(now - before) < 0.01f; };
    // A resting stick trembles: changes this small move nothing.
    if (still(axes.x, joy.x) && still(axes.y, joy.y) && still(axes.z, joy.z) && still(axes.r, joy.r))
        return {joy.x, joy.y, joy.z, joy.r, false};
    joy.x = axes.x, joy.y = axes.y, joy.z = axes.z, joy.r = axes.r;
    return axes;
}

void JoystickPoller::Key(bool down, uint8_t key, std::vector<JoystickEffect>& out) const {
    out.push_back(JoystickEffect::Key(down, key));
}

void JoystickPoller::Buttons(int32_t mode, uint32_t mask, std::vector<JoystickEffect>& out) {
    PerJoystick& joy = joysticks_[JoyIndex];
    // Only state changes produce effects. Key mode maps ten buttons through the table, so button 7
    // (i = 6) uses kJoyButton5 + 2. Other modes watch four buttons: 1 as the left mouse button,
    // and 2 to 4 as space, A and S.
    const size_t count = mode == kJoystickKeys ? 10 : 4;
    for (size_t i = 0; i < count; ++i) {
        const bool pressed = (mask >> i) & 1;
        if (pressed == joy.buttons[i]) continue;
        joy.buttons[i] = pressed;
        if (mode == kJoystickKeys) {
            Key(pressed, keys_[JoyIndex][i < 4 ? kJoyButton1 + i : kJoyButton5 + i - 4], out);
        } else if (i == 0) {
            out.push_back(JoystickEffect::LeftButton(pressed));
        } else {
            Key(pressed, kFixedButtonKeys[i - 1], out);
        }
    }
}

void JoystickPoller::Axes(const NormalisedAxes& axes, std::vector<JoystickEffect>& out) {
    PerJoystick& joy = joysticks_[JoyIndex];
    const auto& keys = keys_[JoyIndex];
    const float values[4] = {axes.x, axes.y, axes.z, axes.r};
    const size_t negative[4] = {kJoyLeft, kJoyUp, kJoyZMinus, kJoyRMinus};
    const size_t positive[4] = {kJoyRight, kJoyDown, kJoyZPlus, kJoyRPlus};
    for (size_t a = 0; a < 4; ++a) {
        // The direction is -1, 0 or 1. Swinging from one side to the other releases the old key
        // first: x going from -0.5 to 0.5 gives left up, then right down.
        int& s = joy.direction[a];
        if (values[a] > kAxisThreshold) {
            if (s == -1) Key(false, keys[negative[a]], out);
            s = 1;
            Key(true, keys[positive[a]], out); // repeats while held, like a typed key
        } else if (values[a] < -kAxisThreshold) {
            if (s == 1) Key(false, keys[positive[a]], out);
            s = -1;
            Key(true, keys[negative[a]], out);
        } else if (s != 0) {
            Key(false, keys[s < 0 ? negative[a] : positive[a]], out);
            s = 0;
        }
    }
}

void JoystickPoller::Hat(uint32_t hat, std::vector<JoystickEffect>& out) {
    PerJoystick& joy = joysticks_[JoyIndex];
    // A centred hat (65535) keeps the keys of its last direction down.
    if (hat >= 36000 || hat == joy.hat) return;
    const auto& keys = keys_[JoyIndex];
    auto press = [&](uint32_t value, bool down) {
        // The value is in hundredths of a degree, and a direction is pressed when within 60
        // degrees of it: 4500 presses up and right, 9000 only right. The old directions are
        // released before the new ones are pressed.
        const double a = value * std::numbers::pi / 18000;
        if (std::cos(a) > 0.5) Key(down, keys[kJoyHatUp], out);
        if (std::sin(a) > 0.5) Key(down, keys[kJoyHatRight], out);
        if (std::cos(a) < -0.5) Key(down, keys[kJoyHatDown], out);
        if (std::sin(a) < -0.5) Key(down, keys[kJoyHatLeft], out);
    };
    press(joy.hat, false);
    press(hat, true);
    joy.hat = hat;
}

std::vector<JoystickEffect> JoystickPoller::JoystickHandler(int32_t mode, uint32_t buttons, const NormalisedAxes& axes,
                                                            uint32_t hat, const CursorFrame& frame) {
    std::vector<JoystickEffect> out;
    Buttons(mode, buttons, out);
    const Rect& c = frame.control;
    const int32_t w = c.Width(), h = c.Height();
    if (mode == kJoystickAbsoluteCursor && axes.changed) {
        // The stick's -1 to 1 spans the control's first to last pixel: x of -1 gives c.left, and 1
        // gives c.left + w - 1.
        out.push_back(JoystickEffect::MoveCursorTo({c.left + Nearest((w - 1) * (double(axes.x) + 1) / 2),
                                                    c.top + Nearest((h - 1) * (double(axes.y) + 1) / 2)}));
    } else if (mode == kJoystickRelativeCursor) {
        // A stick held deflected keeps the cursor going, though its reading
        // no longer changes; one at rest leaves the cursor alone.
        const int32_t dx = Nearest(double(axes.x) * 50), dy = Nearest(double(axes.y) * 50);
        auto clamp = [](int32_t v, int32_t low, int32_t high) { return v > high ? high : v < low ? low : v; };
        if (axes.changed || dx != 0 || dy != 0)
            out.push_back(JoystickEffect::MoveCursorTo({clamp(frame.cursor.x + dx, c.left, c.left + w - 1),
                                                        clamp(frame.cursor.y + dy, c.top, c.top + h - 1)}));
    } else if (mode == kJoystickKeys) {
        Axes(axes, out);
        Hat(hat, out);
    } else if (mode == kJoystickVariables) {
        // Joystick index 0 writes Joy1Buttons, Joy1X and so on; buttons and POV are written as
        // plain integers.
        const std::string prefix = "Joy" + std::to_string(JoyIndex + 1);
        auto set = [&](const char* suffix, std::string value) {
            out.push_back(JoystickEffect::Variable(prefix + suffix, std::move(value)));
        };
        set("Buttons", std::to_string(buttons));
        set("X", JoystickValueText(axes.x));
        set("Y", JoystickValueText(axes.y));
        set("Z", JoystickValueText(axes.z));
        set("R", JoystickValueText(axes.r));
        set("POV", std::to_string(hat));
    }
    return out;
}

} // namespace ax
