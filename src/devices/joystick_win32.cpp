/*
 * Reads one joystick per timer tick and carries out what the poller decides. PollJoystick asks the
 * poller which joystick to read, using the current mode and the commands' off switches. It reads
 * that joystick from the test feed or through joyGetPosEx, then gathers the control's screen
 * rectangle and the cursor position. Each effect from Poll then goes to CarryOut in the order
 * given. The feed's readings are loaded once, when its file first appears, and are used one per
 * poll through nextFed_.
 */
#include "devices/joystick_win32.h"

#include <mmsystem.h>

#include "base/error.h"
#include "base/file_system.h"

namespace ax {
namespace {

// The previous-state and transition bits of a released key.
constexpr LPARAM kKeyReleased = LPARAM(0xC0000000u);

// GetEnvironmentVariableA returns 0 when the variable is unset and the needed size when the buffer
// is too small, so an unset or over-long value gives an empty path and the device is read instead;
// a 300-character value returns 301, which is not below MAX_PATH.
std::string FeedPath() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableA(kJoystickReadingsVariable, path, sizeof path);
    return length < sizeof path ? std::string(path, length) : std::string();
}

} // namespace

JoystickShell::JoystickShell(HWND window, TShockwaveFlash& flash, const ProjectSettings& settings,
                             const CommandState& commands)
    : window_(window), flash_(flash), settings_(settings), commands_(commands), poller_(JoystickKeysFrom(settings)),
      feedPath_(FeedPath()) {}

// The control's bounds are in the window's client area; mapping both corners to the screen (null
// target) puts them where the cursor coordinates are.
Rect JoystickShell::ControlOnScreen() const {
    RECT r = flash_.Bounds();
    ::MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

std::optional<JoystickReading> JoystickShell::Read(int joystick) {
    if (!feedPath_.empty()) {
        // Until the feed's file exists there is no controller.
        if (!fed_ && PathExists(feedPath_)) {
            // An unreadable file counts as an empty feed: fed_ is then set with no readings, so
            // the file is not tried again and every later poll finds no controller.
            try {
                const std::vector<uint8_t> bytes = ReadWholeFile(feedPath_);
                fed_ = ParseJoystickReadings({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
            } catch (const Error&) {
                fed_.emplace();
            }
        }
        // nextFed_ only grows, so once the last reading is used the feed stays silent.
        if (!fed_ || nextFed_ >= fed_->size()) return std::nullopt;
        return (*fed_)[nextFed_++];
    }
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    // Centred axes, as in JoystickReading's defaults.
    info.dwXpos = info.dwYpos = 0x7FFF;
    // The chosen index counts from the first joystick id.
    if (::joyGetPosEx(JOYSTICKID1 + UINT(joystick), &info) != JOYERR_NOERROR) return std::nullopt;
    return JoystickReading{info.dwXpos, info.dwYpos, info.dwZpos, info.dwRpos, info.dwButtons, info.dwPOV};
}

void JoystickShell::PollJoystick() {
    const int32_t mode = settings_.JoystickMode();
    const std::optional<int> joystick = poller_.ChooseJoystick(mode, commands_.Joy1Off, commands_.Joy2Off);
    if (!joystick) return;
    // No controller, an unplugged one or any error: the next tick tries again.
    const std::optional<JoystickReading> reading = Read(*joystick);
    if (!reading) return;
    // The cursor part is filled just below, after the control's rectangle.
    CursorFrame frame{ControlOnScreen(), {}};
    POINT cursor{};
    ::GetCursorPos(&cursor);
    frame.cursor = {cursor.x, cursor.y};
    for (const JoystickEffect& effect : poller_.Poll(mode, *reading, frame)) CarryOut(effect);
}

void JoystickShell::CarryOut(const JoystickEffect& e) {
    using Kind = JoystickEffect::Kind;
    switch (e.kind) {
    case Kind::KeyDown:
        // Posted through the main window, so keys reach the movie only while the user lets them.
        ::PostMessageA(window_, WM_KEYDOWN, e.key, 0);
        break;
    case Kind::KeyUp:
        ::PostMessageA(window_, WM_KEYUP, e.key, kKeyReleased);
        break;
    case Kind::LeftButtonDown:
    case Kind::LeftButtonUp:
        // No motion given: the click lands where the cursor is.
        ::mouse_event(e.kind == Kind::LeftButtonDown ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        break;
    case Kind::MoveCursor:
        ::SetCursorPos(e.cursor.x, e.cursor.y);
        break;
    case Kind::SetVariable:
        flash_.SetVariable(e.name, e.value);
        break;
    }
}

} // namespace ax
