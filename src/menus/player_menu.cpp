/*
 * Rewrites the player's context menu just before it is tracked, and routes the commands chosen
 * from it. Prepare marks this object as the menu being served. It then subclasses the owner window
 * once, unless the owner says it handles the runtime's menus itself, and fills the menu through a
 * Win32Menu adapter so that BuildPlayerMenu can edit it. MenuOwnerProc then sees each WM_COMMAND
 * the owner receives. Runtime items are posted to the main window, extra lines go to
 * MenuItemChosen, and every message still goes on to the saved procedure.
 */
#include "menus/player_menu.h"

#include "app/process_state.h"

namespace ax {
namespace {

// The window procedure of the last owner subclassed, and the menu it serves.
WNDPROC SavedOwnerProc = nullptr;
PlayerMenu* ActiveMenu = nullptr;

// Adapts a real HMENU to EditableMenu; every call addresses items by zero-based position, not by
// identifier.
class Win32Menu : public EditableMenu {
public:
    explicit Win32Menu(HMENU menu) : menu_(menu) {}
    int Count() override { return ::GetMenuItemCount(menu_); }
    std::optional<Item> ItemAt(int position) override {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        if (!::GetMenuItemInfoA(menu_, UINT(position), TRUE, &info)) return std::nullopt;
        return Item{(info.fType & MFT_SEPARATOR) != 0, int32_t(info.wID), info.hSubMenu != nullptr};
    }
    void DeleteAt(int position) override { ::DeleteMenu(menu_, UINT(position), MF_BYPOSITION); }
    void InsertSeparatorAt(int position) override {
        ::InsertMenuA(menu_, UINT(position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    }
    void AppendSeparator() override { ::AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr); }
    void Append(int32_t id, const std::string& text, bool checked) override {
        ::AppendMenuA(menu_, MF_STRING | (checked ? MF_CHECKED : 0), UINT_PTR(id), text.c_str());
    }

private:
    HMENU menu_;
};

} // namespace

PlayerMenu::~PlayerMenu() {
    // Only the menu being served is cleared, so the subclass left on the owner stops acting on
    // this object; another menu's Prepare may already have taken its place.
    if (ActiveMenu == this) ActiveMenu = nullptr;
}

void PlayerMenu::Prepare(HMENU menu, HWND owner) {
    ActiveMenu = this;
    // Skipping an owner that already runs MenuOwnerProc keeps SavedOwnerProc from being set to
    // MenuOwnerProc itself, which would make the procedure call itself.
    if (owner && WNDPROC(::GetWindowLongPtrA(owner, GWLP_WNDPROC)) != &MenuOwnerProc &&
        ::SendMessageA(owner, RegisteredMessage, 5, LPARAM(-5)) != kOwnsRuntimeMenus) {
        SavedOwnerProc = WNDPROC(::SetWindowLongPtrA(owner, GWLP_WNDPROC, LONG_PTR(&MenuOwnerProc)));
    }
    if (!menu) return;
    Win32Menu editable(menu);
    BuildPlayerMenu(editable, settings_, State ? State() : RuntimeMenuState{});
}

void PlayerMenu::ExtraLineChosen(int32_t id) {
    // The identifiers are rebuilt from the same settings text, so a chosen id finds the line that
    // BuildPlayerMenu appended with it.
    for (const ExtraLine& line : ExtraLines(settings_.ExtraMenuLines()))
        if (line.id == id && MenuItemChosen) MenuItemChosen(line.text);
}

LRESULT CALLBACK PlayerMenu::MenuOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && ActiveMenu) {
        const int32_t id = LOWORD(wParam);
        if (const int32_t command = MainWindowCommandFor(id))
            ::PostMessageA(ActiveMenu->mainWindow_, WM_COMMAND, WPARAM(command), 0);
        else if (id >= kFirstExtraLineId && id <= kLastExtraLineId)
            ActiveMenu->ExtraLineChosen(id);
    }
    return ::CallWindowProcA(SavedOwnerProc, window, message, wParam, lParam);
}

} // namespace ax
