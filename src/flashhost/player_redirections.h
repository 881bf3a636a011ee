#pragma once
// What the replacements of the player's system calls consult. The main
// form fills it before the import scans; afterwards the replacements read it
// from whatever thread the player or the system libraries call them on.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "commands/path_macros.h"

namespace ax {

struct PlayerRedirections {
    // A key the main window saw go down and not up; false while it does not exist.
    std::function<bool(int key)> KeyHeldInWindow;
    std::atomic<bool> MovieSilenced{false};
    // The runtime's own cursor is in use: the player may not change it.
    std::function<bool()> OwnCursorInUse;
    // Makes the player's context menu the runtime's, before it is shown.
    std::function<void(HMENU menu, HWND owner)> PreparePlayerMenu;
    std::atomic<bool> PlayerIs6OrNewer{false};
    MacroFolders* Folders = nullptr;
};

PlayerRedirections& Redirections();

// The path macros of a file name or link as the replacements see them.
bool ExpandPlayerPath(std::string& path);
std::string WideToAnsiText(const std::wstring& text);
std::wstring AnsiToWideText(const std::string& text);

} // namespace ax
