#pragma once
// Keeps the user interface alive during a wait on the UI thread.
#include <windows.h>

namespace ax {

// Runs the messages waiting for this thread. A quit request is left for the
// main loop rather than eaten here.
inline void ProcessPendingMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(int(msg.wParam));
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

} // namespace ax
