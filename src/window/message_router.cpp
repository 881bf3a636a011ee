/*
 * Decides, for each message, whether the windowless player or the standard handling gets it. Route
 * picks the path, Deliver applies the user switches on the way to the player, and AfterRouting
 * fires the drag callbacks. Deliver also records the mouse position and held keys and turns
 * control characters into edit commands. Every callback may be unset, and S_FALSE from the player
 * sends a message on to the standard handling.
 */
#include "window/message_router.h"

#include <windowsx.h>

#include "window/main_window_rules.h"

namespace ax {
namespace {

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSEWHEEL; }
// The key range ends at 0x108, just before WM_UNICHAR.
bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= 0x108; }

} // namespace

LRESULT MessageRouter::Route(UINT message, WPARAM wParam, LPARAM lParam) {
    // MenuUp is cleared again in AfterRouting, so it is true only while WM_CONTEXTMENU is being
    // routed.
    if (message == WM_CONTEXTMENU) MenuUp = true;
    IOleInPlaceObjectWindowless* movie = Movie ? Movie() : nullptr;
    const bool passOn = (message == WM_TIMER && wParam == kMoveTimerId) ||
                        ((message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) && switches_.DisplayRight == 0) ||
                        !movie || message == WM_NCHITTEST ||
                        (message == WM_SETCURSOR && (LOWORD(lParam) != HTCLIENT || CustomCursor));
    // With the mouse switched off, mouse messages are dropped here and
    // nothing else happens for them.
    if (!passOn && IsMouseMessage(message) && switches_.MouseInteraction != 1) return 0;
    LRESULT result = passOn ? PassOn(message, wParam, lParam) : Deliver(message, wParam, lParam, movie);
    // Runs after both paths, but not after the early return for mouse messages, so a press with
    // the mouse switched off starts no drag.
    AfterRouting(message);
    return result;
}

LRESULT MessageRouter::Deliver(UINT message, WPARAM wParam, LPARAM lParam, IOleInPlaceObjectWindowless* movie) {
    bool toMovie = true;
    if (IsMouseMessage(message)) {
        // A press that another window captured stays with that window.
        const HWND capture = ::GetCapture();
        // When another window holds the capture, the message is still tracked here but goes to the
        // standard handling below.
        toMovie = capture == window_ || capture == nullptr;
        LastMouseX = GET_X_LPARAM(lParam);
        LastMouseY = GET_Y_LPARAM(lParam);
        // The recorded position stays unshifted; only the movie sees the shift. Example: (10, 20)
        // with a shift of (5, 0) reaches the movie as (15, 20).
        if (const POINT shift = MouseShift ? MouseShift() : POINT{}; shift.x || shift.y)
            lParam = MAKELPARAM(uint16_t(LastMouseX + shift.x), uint16_t(LastMouseY + shift.y));
    }
    if (message == WM_RBUTTONDOWN && OnMovieRightButtonDown) OnMovieRightButtonDown();
    // The refocus request is posted, so it is handled after the activation message has finished.
    if (message == WM_ACTIVATE && LOWORD(wParam) != 0) ::PostMessageA(window_, kRefocusMovie, 0, 0);
    if (IsKeyMessage(message)) {
        // With the keyboard switched off, key messages reach neither the movie nor the standard
        // handling, and KeyDownSet is not updated.
        if (switches_.KeyboardInteraction == 0) return 1;
        if (message == WM_KEYDOWN && wParam <= 255) KeyDownSet.set(wParam);
        if (message == WM_KEYUP && wParam <= 255) KeyDownSet.reset(wParam);
        // A swallowed Tab has already had its key-down bit recorded above.
        if (wParam == VK_TAB && settings_.SwallowTabKey() != 0) return 1;
        if (wParam == 0) return 1;
    }
    if (message == WM_CHAR) {
        if (auto command = EditCommandForChar(wParam)) {
            message = WM_COMMAND;
            wParam = *command;
            lParam = 0;
        }
    }
    // System commands, moves and sizes always get the standard handling, even with a movie.
    if (!toMovie || message == WM_SYSCOMMAND || message == WM_MOVE || message == WM_SIZE)
        return PassOn(message, wParam, lParam);

    LRESULT result = 0;
    if (movie->OnWindowMessage(message, wParam, lParam, &result) == S_FALSE) return PassOn(message, wParam, lParam);
    if (message == WM_SETCURSOR) result = -1;
    return result;
}

void MessageRouter::AfterRouting(UINT message) {
    if (message == WM_CONTEXTMENU) MenuUp = false;
    if ((message == WM_CANCELMODE || message == WM_ACTIVATEAPP) && OnCancelDrag) OnCancelDrag();
    if (message == WM_LBUTTONDOWN && OnLeftButtonDown) OnLeftButtonDown();
    if (message == WM_LBUTTONUP) {
        ::ReleaseCapture();
        if (OnLeftButtonUp) OnLeftButtonUp();
    }
}

} // namespace ax
