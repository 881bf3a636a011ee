/*
 * Registers window classes on demand, all sharing one window procedure that forwards each message
 * to the MessageHandler given at creation. CreateRoutedWindow passes the handler pointer as
 * CreateWindowExW's creation parameter. RoutedWindowProc stores it in the window's user data at
 * WM_NCCREATE, reads it back for each later message and clears it at WM_NCDESTROY. The set of
 * registered class names is shared by EnsureClass and UnregisterRoutedWindowClasses, so each class
 * is registered once and every registered class can be dropped in one call.
 */
#include "routed_window.h"

#include <set>
#include <string>

#include "module_state.h"

namespace axplayer {
namespace {

std::set<std::wstring>& RegisteredClasses() {
    static std::set<std::wstring> classes;
    return classes;
}

LRESULT CALLBACK RoutedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find user data 0 and go straight to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* handler = reinterpret_cast<MessageHandler*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // An empty std::function counts as no handler, just like a null pointer.
    if (handler && *handler) {
        try {
            if (std::optional<LRESULT> result = (*handler)(window, message, wParam, lParam)) return *result;
        } catch (...) {
            // Nothing may unwind into the system's message dispatch.
            return 0;
        }
    }
    // Cleared only after the handler has seen WM_NCDESTROY, so no message after it can reach a
    // handler that may already be gone.
    if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool EnsureClass(const wchar_t* className) {
    // A name already in the set is not registered again; a second RegisterClassExW with the same
    // name would fail.
    if (RegisteredClasses().contains(className)) return true;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = RoutedWindowProc;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    if (!::RegisterClassExW(&windowClass)) return false;
    RegisteredClasses().insert(className);
    return true;
}

} // namespace

ax::UniqueWindow CreateRoutedWindow(const RoutedWindowParams& params, MessageHandler* handler) {
    if (!EnsureClass(params.className)) return {};
    const RECT& r = params.rect;
    return ax::UniqueWindow(::CreateWindowExW(params.exStyle, params.className, L"", params.style, r.left, r.top,
                                              r.right - r.left, r.bottom - r.top, params.parent, nullptr,
                                              ModuleInstance(), handler));
}

void UnregisterRoutedWindowClasses() {
    for (const std::wstring& name : RegisteredClasses()) ::UnregisterClassW(name.c_str(), ModuleInstance());
    RegisteredClasses().clear();
}

} // namespace axplayer
