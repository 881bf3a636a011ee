#pragma once
// Windows of this module whose messages go to a C++ handler instead of a
// per-class window procedure.
#include <functional>
#include <optional>

#include "base/unique_handle.h"

namespace axplayer {

// Returns the result for a handled message, nothing to let DefWindowProc run.
using MessageHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

struct RoutedWindowParams {
    const wchar_t* className = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    RECT rect = {};
};

// The handler must outlive the window. Returns an empty handle on failure.
ax::UniqueWindow CreateRoutedWindow(const RoutedWindowParams& params, MessageHandler* handler);

// Window classes outlive an unloaded DLL; DllMain drops ours on detach so a
// reloaded module can register them again with its own window procedure.
void UnregisterRoutedWindowClasses();

} // namespace axplayer
