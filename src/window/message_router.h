#pragma once
// The routing part of the main window procedure: for each message that the
// runtime does not handle itself, whether it goes to the windowless player
// or to the standard handling, with the key and mouse state kept on the way.
#include <windows.h>
#include <ocidl.h>

#include <bitset>
#include <cstdint>
#include <functional>

#include "settings/user_switches.h"
#include "payload/settings_record.h"

namespace ax {

// Posted on each activation: the movie gets the keyboard focus again.
inline constexpr UINT kRefocusMovie = WM_USER + 118;

class MessageRouter {
public:
    MessageRouter(HWND window, const UserSwitches& switches, const ProjectSettings& settings)
        : window_(window), switches_(switches), settings_(settings) {}

    // The player's windowless message entry; nullptr while it has none, and
    // then every message goes to the standard handling.
    std::function<IOleInPlaceObjectWindowless*()> Movie;
    // A right button press about to reach the movie: the player's menu is wanted.
    std::function<void()> OnMovieRightButtonDown;
    // The form's own handlers, for what is passed on; the system's when unset.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> StandardHandling;
    // After routing: a left press (a drag may start) and the end of the
    // window's activity (a drag must end).
    std::function<void()> OnLeftButtonDown;
    std::function<void()> OnCancelDrag;
    // After a left release was routed; the capture is already released.
    std::function<void()> OnLeftButtonUp;
    // Added to the point of each mouse message for the movie (a frameless
    // window in full screen that was moved off its rectangle); none when unset.
    std::function<POINT()> MouseShift;

    LRESULT Route(UINT message, WPARAM wParam, LPARAM lParam);

    // True while a context-menu message is being routed.
    bool MenuUp = false;
    // The last mouse position in client coordinates.
    int32_t LastMouseX = 0, LastMouseY = 0;
    // One bit per virtual key: set on key-down, cleared on key-up.
    std::bitset<256> KeyDownSet;
    // The project's cursor is in use: the window, not the movie, sets it.
    bool CustomCursor = false;

private:
    LRESULT Deliver(UINT message, WPARAM wParam, LPARAM lParam, IOleInPlaceObjectWindowless* movie);
    LRESULT PassOn(UINT message, WPARAM wParam, LPARAM lParam) {
        return StandardHandling ? StandardHandling(message, wParam, lParam)
                                : ::DefWindowProcA(window_, message, wParam, lParam);
    }
    void AfterRouting(UINT message);

    HWND window_;
    const UserSwitches& switches_;
    const ProjectSettings& settings_;
};

} // namespace ax
