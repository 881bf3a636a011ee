/*
 * Pure decisions over a list of monitors that callers have already enumerated: the span of their
 * rectangles, which monitor an index chooses, whether given bounds can be seen, which monitors get
 * clone windows, where a skinned window maximizes, and the names used for the tray tip, shortcut
 * and start-up entry. Nothing here calls the system, so each result depends only on its arguments.
 */
#include "windowstate/monitor_table.h"

#include <algorithm>

#include "commands/fs_command_args.h"

namespace ax {
namespace {

// The pointer to member lets one loop span either the screen or the work rectangles. Example:
// screens {0,0,1920,1080} and {1920,0,3200,1024} span {0,0,3200,1080}. An empty list gives a
// default Rect.
Rect Span(const std::vector<MonitorEntry>& monitors, Rect MonitorEntry::*which) {
    if (monitors.empty()) return {};
    // Seeding with the first monitor rather than zeros keeps monitors left of or above the origin,
    // which have negative coordinates, inside the span.
    Rect span = monitors.front().*which;
    for (const MonitorEntry& m : monitors) {
        const Rect& r = m.*which;
        span = {std::min(span.left, r.left), std::min(span.top, r.top), std::max(span.right, r.right),
                std::max(span.bottom, r.bottom)};
    }
    return span;
}

} // namespace

Rect ScreenSpan(const std::vector<MonitorEntry>& monitors) { return Span(monitors, &MonitorEntry::screen); }

std::optional<MonitorChoice> SelectMonitor(const std::vector<MonitorEntry>& monitors, int index, std::string* missing) {
    if (index < 0 || monitors.empty()) return std::nullopt;
    if (index == 0) return MonitorChoice{ScreenSpan(monitors), Span(monitors, &MonitorEntry::work)};
    // Example with two monitors: index 2 takes the second entry; index 3 sets `missing` to
    // "Monitor No. 3 not found!" and chooses nothing.
    if (size_t(index) > monitors.size()) {
        if (missing) *missing = "Monitor No. " + std::to_string(index) + " not found!";
        return std::nullopt;
    }
    return MonitorChoice{monitors[size_t(index) - 1].screen, monitors[size_t(index) - 1].work};
}

bool VisibleOnAMonitor(const Rect& b, const std::vector<MonitorEntry>& monitors) {
    const Rect span = ScreenSpan(monitors);
    // The size test runs first, so a window larger than all monitors together is rejected even if
    // it overlaps one.
    if (b.Width() <= 0 || b.Height() <= 0 || b.Width() > span.Width() || b.Height() > span.Height()) return false;
    for (const MonitorEntry& m : monitors) {
        const Rect& s = m.screen;
        // The comparisons are strict, so a window that only touches a monitor's edge (b.left ==
        // s.right) does not count as visible.
        if (b.left < s.right && b.right > s.left && b.top < s.bottom && b.bottom > s.top) return true;
    }
    return false;
}

std::vector<int> CloneMonitors(const std::vector<MonitorEntry>& monitors, int chosenIndex) {
    std::vector<int> clones;
    // `i` is zero-based while `chosenIndex` counts from 1. Example: three monitors and chosenIndex
    // 2 give {0, 2}. An index naming no monitor excludes nothing.
    for (int i = 0; i < int(monitors.size()); ++i)
        if (i + 1 != chosenIndex) clones.push_back(i);
    return clones;
}

MaximizedPlacement MaximizedPlacementFor(const std::optional<MonitorEntry>& windowMonitor, int32_t monitorMode,
                                         const Rect& workAreaRect, bool maximizingNow) {
    // The result is relative to the monitor's top-left corner. Example: screen {1920,0,3840,1080}
    // with work {1920,0,3840,1040} gives position {0,0} and size 1920x1040.
    if (windowMonitor && monitorMode == 0) {
        const Rect& work = windowMonitor->work;
        const Rect& screen = windowMonitor->screen;
        return {{work.left - screen.left, work.top - screen.top}, {work.Width(), work.Height()}, false};
    }
    // With no monitor known, the origin is {0,0}, so the work area's own screen coordinates are
    // used unchanged.
    const Point origin = windowMonitor ? Point{windowMonitor->screen.left, windowMonitor->screen.top} : Point{0, 0};
    return {{workAreaRect.left - origin.x, workAreaRect.top - origin.y},
            {workAreaRect.Width(), workAreaRect.Height()},
            maximizingNow && windowMonitor.has_value()};
}

std::string NameBeforeExe(const std::string& exeFileName) {
    // The search runs on a lowered copy, but the cut is made in the original, so the case is kept.
    // Example: "Pet.EXE" gives "Pet".
    const size_t at = Lower(exeFileName).find(".exe");
    return at == std::string::npos ? std::string() : exeFileName.substr(0, at);
}

StartupEntry StartupEntryFor(const std::string& exePath) {
    // When there is no separator, find_last_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is taken. Only the last dot is cut: "C:\Apps\Pet.exe" gives the name "pet" and the
    // quoted, lowered path as data.
    std::string name = exePath.substr(exePath.find_last_of("\\/") + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
    return {Lower(name), "\"" + Lower(exePath) + "\""};
}

} // namespace ax
