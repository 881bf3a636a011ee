/*
 * Edits a menu through the EditableMenu interface, so the same steps work on a real menu or on any
 * other implementation. BuildPlayerMenu first strips the player's items in RemovePlayerItems. It
 * then appends the extra lines and the runtime's items, and uses EndsInSeparator to decide whether
 * each group needs a separator in front. PlayerItemRemoved, MenuCaption, ExtraLines and
 * MainWindowCommandFor are shared with the runtime's own popup menu and with the owner procedure,
 * which maps chosen identifiers back.
 */
#include "menus/player_menu_edit.h"

#include <algorithm>

#include "base/ansi_text.h"

namespace ax {
namespace {

void RemovePlayerItems(EditableMenu& menu, const ProjectSettings& settings) {
    if (settings.KeepFlashMenuItems() == 0) {
        // Deleting from the last position down keeps the positions still to visit valid.
        for (int position = menu.Count() - 1; position >= 0; --position) menu.DeleteAt(position);
        return;
    }
    const auto removed = [&](int32_t id) { return PlayerItemRemoved(settings, id); };
    const int countBefore = menu.Count();
    bool keptSinceSeparator = false; // a kept item since the start or the last kept separator
    // Deleting keeps the position, so it walks the original count and stops
    // where no item is left to read.
    for (int position = 0; position < countBefore;) {
        const std::optional<EditableMenu::Item> item = menu.ItemAt(position);
        if (!item) break;
        // A separator is dropped when no item was kept since the start or since the previous kept
        // separator, so leading and doubled separators fall away. An item with a submenu is looked
        // up as -2. Example: separator, removed A, separator, B leaves only B.
        const bool drop = item->separator ? !keptSinceSeparator : removed(item->hasSubmenu ? -2 : item->id);
        if (drop) {
            menu.DeleteAt(position);
            continue;
        }
        keptSinceSeparator = !item->separator;
        ++position;
    }
}

} // namespace

bool PlayerItemRemoved(const ProjectSettings& settings, int32_t command) {
    // At most the first 50 listed commands are consulted; a negative count means none are.
    const int32_t count = std::clamp(settings.RemovedFlashItemCount(), 0, 50);
    for (int32_t i = 0; i < count; ++i)
        if (settings.RemovedFlashItems(size_t(i)) == command) return true;
    return false;
}

std::string MenuCaption(const std::string& text) { return text.substr(0, 127); }

int32_t MainWindowCommandFor(int32_t menuId) {
    // These are the same command numbers that BuildTrayMenu and RuntimeMenus::Carry use. Every
    // other identifier, including the extra-line ones, yields 0, which callers read as not a
    // runtime item.
    switch (menuId) {
    case kMenuClose:
        return 141;
    case kMenuSetup:
        return 143;
    case kMenuMinimize:
        return 142;
    case kMenuMaximize:
        return 144;
    case kMenuAlwaysOnTop:
        return 135;
    case kMenuSound:
        return 136;
    case kMenuStartup:
        return 137;
    case kMenuMusic:
        return 138;
    default:
        return 0;
    }
}

bool EndsInSeparator(EditableMenu& menu) {
    const int count = menu.Count();
    // An empty menu counts as ending in a separator, so no separator is put before the first
    // group.
    if (count == 0) return true;
    const std::optional<EditableMenu::Item> last = menu.ItemAt(count - 1);
    if (!last) return false;
    // A separator that stands alone is deleted, yet true is still returned, so the caller adds no
    // new separator before what follows.
    if (last->separator && count == 1) menu.DeleteAt(0);
    return last->separator;
}

std::vector<ExtraLine> ExtraLines(std::string_view text) {
    std::vector<ExtraLine> lines;
    std::string previous;
    int32_t index = 0;
    for (std::string_view part : SplitLines(text)) {
        const std::string line = part.empty() ? std::string(1, '-') : std::string(part);
        // The index grows for every line, kept or not, so identifiers follow positions in the
        // text. Example: "A", "A", "B" gives 41000 for A and 41002 for B.
        if (line != previous) {
            lines.push_back({kFirstExtraLineId + index, line});
            previous = line;
        }
        ++index;
    }
    return lines;
}

void BuildPlayerMenu(EditableMenu& menu, const ProjectSettings& settings, const RuntimeMenuState& state) {
    RemovePlayerItems(menu, settings);
    const bool endedInSeparator = EndsInSeparator(menu);
    const int countBefore = menu.Count();
    const std::vector<ExtraLine> lines = ExtraLines(settings.ExtraMenuLines());
    for (const ExtraLine& line : lines) menu.Append(line.id, line.text, false);
    // The separator goes in at the position of the first appended line. None is added when the
    // menu was empty or already ended in a separator.
    if (!lines.empty() && !endedInSeparator) menu.InsertSeparatorAt(countBefore);

    const bool any = settings.MenuItemSetup() || settings.MenuItemAlwaysOnTop() || settings.MenuItemSound() ||
                     settings.MenuItemMusic() || settings.MenuItemStartup() || settings.MenuItemMinimize() ||
                     settings.MenuItemMaximize() || settings.MenuItemClose();
    if (!any) return;
    if (!EndsInSeparator(menu)) menu.AppendSeparator();
    if (settings.MenuItemSetup()) menu.Append(kMenuSetup, MenuCaption(settings.MenuTextSetup()), false);
    if (settings.MenuItemAlwaysOnTop())
        menu.Append(kMenuAlwaysOnTop, MenuCaption(settings.MenuTextAlwaysOnTop()), state.alwaysOnTop);
    if (settings.MenuItemSound()) menu.Append(kMenuSound, MenuCaption(settings.MenuTextSound()), !state.mute);
    if (settings.MenuItemMusic()) menu.Append(kMenuMusic, MenuCaption(settings.MenuTextMusic()), !state.audioMute);
    if (settings.MenuItemStartup())
        menu.Append(kMenuStartup, MenuCaption(settings.MenuTextStartup()), state.windowsStartup);
    if (settings.MenuItemMinimize()) menu.Append(kMenuMinimize, MenuCaption(settings.MenuTextMinimize()), false);
    if (settings.MenuItemMaximize())
        menu.Append(kMenuMaximize,
                    MenuCaption(state.maximizedOrFullScreen ? settings.MenuTextRestore() : settings.MenuTextMaximize()),
                    false);
    if (settings.MenuItemClose()) menu.Append(kMenuClose, MenuCaption(settings.MenuTextClose()), false);
}

} // namespace ax
