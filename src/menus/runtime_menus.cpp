/*
 * Shows the runtime's menus with Win32 and acts on the choice. ShowPopup builds entries with
 * BuildPopupMenu, turns them into a popup through Fill, tracks it with TPM_RETURNCMD and hands the
 * chosen entry to Carry. Carry drives the Flash control, keeps the zoom state for the next build,
 * tells the movie, or posts a command to the main window. The tray menu instead uses main window
 * commands as its item identifiers, so the window receives them directly as WM_COMMAND.
 */
#include "menus/runtime_menus.h"

#include <vector>

#include "base/unique_handle.h"

namespace ax {
namespace {

// Identifiers start here so that 0, which TrackPopupMenu returns when nothing is chosen, never
// names an entry.
constexpr UINT kFirstEntryId = 1000;

// Adds the entries to a menu; each item's identifier indexes `flat`.
void Fill(HMENU menu, const std::vector<MenuEntry>& entries, std::vector<const MenuEntry*>& flat) {
    for (const MenuEntry& e : entries) {
        if (e.separator) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const UINT state = (e.checked ? MF_CHECKED : 0) | (e.enabled ? 0 : MF_GRAYED);
        if (!e.submenu.empty()) {
            HMENU sub = ::CreatePopupMenu();
            Fill(sub, e.submenu, flat);
            ::AppendMenuA(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), e.caption.c_str());
            continue;
        }
        // Only leaf entries go into flat, in order, including those inside submenus. Example: Zoom
        // In, Quality (Low, Medium, High), Play gives 1000, then 1001 to 1003, then 1004.
        flat.push_back(&e);
        ::AppendMenuA(menu, MF_STRING | state, kFirstEntryId + flat.size() - 1, e.caption.c_str());
    }
}

// Widens byte by byte, which suits the ASCII captions it is given.
std::wstring Wide(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

} // namespace

void RuntimeMenus::ShowPopup(POINT at) {
    const CommandState& commands = c_.commands;
    if (commands.MenuKey != 0 && commands.MenuVar.empty()) {
        // The movie takes the right click itself.
        c_.sendKeyToMovie(WM_KEYDOWN, WPARAM(commands.MenuKey));
        c_.sendKeyToMovie(WM_KEYUP, WPARAM(commands.MenuKey));
        return;
    }
    const std::wstring quality = c_.flash.Quality2();
    PopupMenuState state{c_.settings, c_.switches, commands.CustomMenu, 0, false, {}, false, false, false};
    state.zoomDepth = zoomDepth_;
    state.atHundredPercent = atHundredPercent_;
    // Each wide character is narrowed by truncation; the quality names it is compared with later
    // are ASCII.
    state.quality = std::string(quality.begin(), quality.end());
    state.loop = c_.flash.Loop();
    state.setupShown = c_.setupShown && c_.setupShown();
    state.maximizedOrFullScreen = c_.maximizedOrFullScreen();
    const std::vector<MenuEntry> entries = BuildPopupMenu(state);
    if (entries.empty()) return;
    UniqueMenu menu(::CreatePopupMenu());
    std::vector<const MenuEntry*> flat;
    Fill(menu.get(), entries, flat);
    // A menu of a window in the background closes as soon as it opens.
    ::SetForegroundWindow(c_.window);
    const UINT chosen =
        UINT(::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, c_.window, nullptr));
    // flat points into entries, which is still alive here. The range check rejects 0 and any
    // identifier outside flat.
    if (chosen >= kFirstEntryId && chosen - kFirstEntryId < flat.size()) Carry(*flat[chosen - kFirstEntryId]);
}

void RuntimeMenus::Carry(const MenuEntry& entry) {
    const auto command = [&](WPARAM id) { ::PostMessageA(c_.window, WM_COMMAND, id, 0); };
    switch (entry.action) {
    case MenuAction::ZoomIn:
        // zoomDepth_ counts zoom-ins not yet undone since the last 100%, which BuildPopupMenu uses
        // to enable Zoom Out. Any zoom clears the 100% check mark.
        c_.flash.Zoom(50);
        atHundredPercent_ = false;
        ++zoomDepth_;
        break;
    case MenuAction::ZoomOut:
        c_.flash.Zoom(200);
        atHundredPercent_ = false;
        --zoomDepth_;
        break;
    case MenuAction::Hundred:
        c_.flash.Zoom(0);
        atHundredPercent_ = true;
        zoomDepth_ = 0;
        break;
    case MenuAction::QualityLow:
        c_.flash.SetQuality2(Wide("Low").c_str());
        break;
    case MenuAction::QualityMedium:
        c_.flash.SetQuality2(Wide("Medium").c_str());
        break;
    case MenuAction::QualityHigh:
        c_.flash.SetQuality2(Wide("High").c_str());
        break;
    case MenuAction::Play:
        c_.flash.Play();
        break;
    case MenuAction::Loop:
        c_.flash.SetLoop(!c_.flash.Loop());
        break;
    case MenuAction::Rewind:
        c_.flash.Rewind();
        break;
    case MenuAction::Forward:
        c_.flash.Forward();
        break;
    case MenuAction::Back:
        c_.flash.Back();
        break;
    case MenuAction::TellMovie:
        MenuItemChosen(entry.caption);
        break;
    case MenuAction::Setup:
        // These numbers match MainWindowCommandFor and BuildTrayMenu, so every menu reaches the
        // main window through the same commands; posting returns before the window handles them.
        command(143);
        break;
    case MenuAction::AlwaysOnTop:
        command(135);
        break;
    case MenuAction::Sound:
        command(136);
        break;
    case MenuAction::Music:
        command(138);
        break;
    case MenuAction::Startup:
        command(137);
        break;
    case MenuAction::Minimize:
        command(142);
        break;
    case MenuAction::Maximize:
        command(144);
        break;
    case MenuAction::Close:
        command(141);
        break;
    case MenuAction::None:
        break;
    }
}

void RuntimeMenus::MenuItemChosen(const std::string& caption) {
    const CommandState& commands = c_.commands;
    // With no menu key the choice is dropped. Otherwise the variable is set before the key is
    // sent, so the movie can read the caption when the key arrives.
    if (commands.MenuKey == 0) return;
    c_.flash.SetVariable(commands.MenuVar, caption);
    c_.sendKeyToMovie(WM_KEYDOWN, WPARAM(commands.MenuKey));
    c_.sendKeyToMovie(WM_KEYUP, WPARAM(commands.MenuKey));
}

void RuntimeMenus::ShowTrayMenu() {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    UniqueMenu menu(::CreatePopupMenu());
    // A minimized window counts as not visible, so the tray menu offers Restore.
    const bool visible = ::IsWindowVisible(c_.window) && !::IsIconic(c_.window);
    for (const TrayItem& item : BuildTrayMenu(c_.settings, c_.switches, visible, ::IsZoomed(c_.window) != FALSE))
        ::AppendMenuA(menu.get(), MF_STRING | (item.checked ? MF_CHECKED : 0), UINT_PTR(item.command),
                      item.caption.c_str());
    ::SetForegroundWindow(c_.window);
    ::SetFocus(c_.window);
    // Without TPM_RETURNCMD, the choice reaches the window as WM_COMMAND with the item's command.
    // The foreground call and the WM_NULL afterwards let the menu close when the user clicks
    // elsewhere.
    if (::TrackPopupMenu(menu.get(), TPM_BOTTOMALIGN | TPM_RIGHTALIGN, cursor.x, cursor.y, 0, c_.window, nullptr))
        ::PostMessageA(c_.window, WM_NULL, 0, 0);
}

} // namespace ax
