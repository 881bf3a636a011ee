#pragma once
// The window as a desktop bar: docked to a screen edge, it reserves its strip
// of the work area through the shell's desktop-bar protocol; dragged off, it
// floats at its own size; moved within 20 pixels of an allowed edge, it
// snaps onto that edge when the move ends.
#include <cstdint>
#include <optional>
#include <string>

#include "desktop/desktop_view.h"
#include "payload/settings_record.h"

namespace ax {

enum BarEdge : uint8_t { kEdgeLeft = 0, kEdgeTop, kEdgeRight, kEdgeBottom, kEdgeNone, kEdgeFloating };
inline constexpr int32_t kSnapDistance = 20;

// The shell's side of the protocol and the window the bar is.
class AppBarShell {
public:
    virtual ~AppBarShell() = default;
    virtual void New() = 0;
    virtual void Remove() = 0;
    virtual Rect QueryPos(uint8_t edge, const Rect& rect) = 0;
    virtual Rect SetPos(uint8_t edge, const Rect& rect) = 0;
    virtual void Activate() = 0;
    virtual void WindowPosChanged() = 0;
    virtual Rect Screen() = 0; // the primary screen
    virtual Rect WorkArea() = 0;
    virtual Rect WindowBounds() = 0;
    virtual void SetWindowBounds(const Rect& bounds) = 0;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    virtual void SendKey(bool down, int32_t key) = 0;
};

struct DesktopBarState {
    uint8_t DockEdge = kEdgeFloating;
    uint8_t DockAllowed = 16; // 1 left, 2 top, 4 right, 8 bottom, 16 floating
    uint8_t PendingEdge = kEdgeNone;
    int32_t DockWidth = 0, DockHeight = 0;
    Rect FloatRect;
    bool DockActive = false;
    bool UndockedThisDrag = false;
    bool DockBusy = false;
    std::string DockVar;
    int32_t DockKey = 0;
};

class DesktopBar {
public:
    DesktopBar(DesktopBarState& state, const ProjectSettings& settings, const int32_t& alwaysOnTop)
        : s_(state), settings_(settings), alwaysOnTop_(alwaysOnTop) {}

    void InitDocking(AppBarShell& shell);
    void RefreshBar(AppBarShell& shell);
    void SetDockEdge(AppBarShell& shell, uint8_t edge, bool destroying = false);
    uint8_t ProposeDockEdge(AppBarShell& shell, uint8_t allowed);
    void CommitDockEdge(AppBarShell& shell);
    // The edge proposed for where the window is now.
    void ProposeFromHere(AppBarShell& shell) {
        if (s_.DockActive) s_.PendingEdge = ProposeDockEdge(shell, s_.DockAllowed);
    }
    void ResetDockDrag();
    Rect DockedRect(AppBarShell& shell, uint8_t edge, Rect rect);
    // The edge shown now: the proposed one during a move, else the docked one.
    uint8_t CurrentEdge() const { return s_.PendingEdge != kEdgeNone ? s_.PendingEdge : s_.DockEdge; }

    // Window messages.
    void OnWindowPosChanged(AppBarShell& shell, Point cursor, bool dragArmed);
    void OnMoving(AppBarShell& shell, Rect& moving, Point cursor, bool dragArmed);
    // A drag's first move off an edge: the floating rectangle the window takes
    // with the cursor under the middle of its top edge, or nothing.
    std::optional<Rect> UndockForDrag();

private:
    // Under "always on top" without a work-area reservation the bar docks
    // against the whole screen and tells the shell nothing.
    bool OverlayDocking() const { return settings_.KeepInWorkArea() == 0 && alwaysOnTop_ == 1; }
    Rect DockBounds(AppBarShell& shell) { return OverlayDocking() ? shell.Screen() : shell.WorkArea(); }
    Rect FloatingUnder(Point cursor) const;

    DesktopBarState& s_;
    const ProjectSettings& settings_;
    const int32_t& alwaysOnTop_;
};

} // namespace ax
