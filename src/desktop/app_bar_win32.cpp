/*
 * Wraps each appbar request in an APPBARDATA for the main window and copies the shell's adjusted
 * rectangle back into the caller's Rect.
 */
#include "desktop/app_bar_win32.h"

#include <shellapi.h>

namespace ax {

void Win32AppBar::Message(DWORD message, uint8_t edge, Rect* rect) {
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uCallbackMessage = kAppBarNotify;
    data.uEdge = edge;
    if (rect) data.rc = {rect->left, rect->top, rect->right, rect->bottom};
    ::SHAppBarMessage(message, &data);
    if (rect) *rect = {data.rc.left, data.rc.top, data.rc.right, data.rc.bottom};
}

// Returns the rectangle the shell proposes for that edge; SetPos instead returns the one the shell
// actually granted.
Rect Win32AppBar::QueryPos(uint8_t edge, const Rect& rect) {
    Rect r = rect;
    Message(ABM_QUERYPOS, edge, &r);
    return r;
}

Rect Win32AppBar::SetPos(uint8_t edge, const Rect& rect) {
    Rect r = rect;
    Message(ABM_SETPOS, edge, &r);
    return r;
}

} // namespace ax
