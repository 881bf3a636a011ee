#pragma once
// The movie mirrored on the monitors it does not run on: one borderless,
// topmost window per other monitor, stretching the main window's last
// picture over that monitor.
#include <windows.h>

#include <vector>

#include "base/unique_handle.h"
#include "windowstate/monitor_table.h"

namespace ax {

class CloneWindows {
public:
    CloneWindows() = default;
    ~CloneWindows();
    CloneWindows(const CloneWindows&) = delete;
    CloneWindows& operator=(const CloneWindows&) = delete;

    // One clone over each monitor but the chosen one (counted from 1); none
    // when all monitors are spanned or the choice names no monitor.
    void Create(const std::vector<MonitorEntry>& monitors, int chosenIndex, COLORREF colour);
    bool Empty() const { return clones_.empty(); }
    size_t Count() const { return clones_.size(); }
    HWND Window(size_t i) const { return clones_[i].window; }

    // `part` of `source` becomes every clone's picture; the clones show.
    // When the display mode was switched or given back since the last feed,
    // the clones first move to where their monitors now are.
    void Feed(HDC source, const RECT& part, bool displayModeSwitched);
    // Each clone over its monitor again (after the display mode changed).
    void Relayout(const std::vector<MonitorEntry>& monitors);

private:
    struct Clone {
        HWND window;
        int monitor; // zero-based, in the order the system enumerates them
    };
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND window);

    std::vector<Clone> clones_;
    UniqueGdiObject brush_;
    UniqueGdiObject picture_; // 24 bits per pixel
    SIZE pictureSize_{};
    bool displayModeSwitched_ = false; // as the last feed saw it
};

} // namespace ax
