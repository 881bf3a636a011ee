#pragma once
// Which monitor the window lives on, decided over the list of monitors the
// system enumerates: one of them, or all of them spanned; and the clone
// windows that mirror the movie on the other monitors.
#include <optional>
#include <string>
#include <vector>

#include "app/window_placement.h"
#include "desktop/desktop_view.h"

namespace ax {

struct MonitorEntry {
    Rect screen;
    Rect work;
};

struct MonitorChoice {
    Rect monitorRect;
    Rect workAreaRect;
};

// The span of all screen rectangles (its size is the largest window).
Rect ScreenSpan(const std::vector<MonitorEntry>& monitors);

// `index` 0: all monitors spanned; n: the n-th counted from 1. Nothing for a
// negative index or one beyond the monitors; `missing` then holds the
// message to show for the latter.
std::optional<MonitorChoice> SelectMonitor(const std::vector<MonitorEntry>& monitors, int index,
                                           std::string* missing = nullptr);

// Whether a window of these bounds can be seen: a positive size no larger
// than all monitors together, and a part of it on some monitor.
bool VisibleOnAMonitor(const Rect& bounds, const std::vector<MonitorEntry>& monitors);

// One clone per monitor other than the chosen one: its zero-based index.
std::vector<int> CloneMonitors(const std::vector<MonitorEntry>& monitors, int chosenIndex);

// Where a skinned window maximizes. With the window's monitor known and one
// monitor in use, over that monitor's work area; otherwise over the work
// area in use (relative to the monitor when known), and a window that is
// being maximized first goes to the origin of its monitor.
struct MaximizedPlacement {
    Point position;
    Size size;
    bool moveToOrigin = false;
};
MaximizedPlacement MaximizedPlacementFor(const std::optional<MonitorEntry>& windowMonitor, int32_t monitorMode,
                                         const Rect& workAreaRect, bool maximizingNow);

// The tray tip and shortcut name: the executable's file name cut before the
// first ".exe" in any case; empty when it has none.
std::string NameBeforeExe(const std::string& exeFileName);

// The run-at-start-up entry: its value name and data.
struct StartupEntry {
    std::string name, data;
};
StartupEntry StartupEntryFor(const std::string& exePath);

} // namespace ax
