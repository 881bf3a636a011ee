#pragma once
// The character's own movement, one step per 40 ms tick: random jitter,
// pacing on the top edges of other windows with gravity and bounce,
// bouncing in the work area, following the cursor, gliding after a throw.
// Every step is announced to the movie before the window moves.
#include <cstdint>
#include <optional>
#include <string>

#include "desktop/desktop_view.h"
#include "payload/settings_record.h"

namespace ax {

enum MovementModes { kMoveNone = 0, kMoveRandom, kMoveOnTopOfWindows, kMoveBouncing, kMoveFollowCursor, kMoveThrowing };

struct MovementState {
    int32_t MovementMode = 0;
    int32_t LandingBounce = 5;
    int32_t BounceSpeed = 5;
    int32_t FollowSpeed = 5;
    int32_t StepX = 0, StepY = 0;
    bool MovementOff = false;
    std::string MoveVarX, MoveVarY;
    int32_t MoveKey = 0;
    // Standing on other windows.
    int32_t PerchPhase = 0; // 0 start, 1 falling or bouncing, 2 pacing
    uintptr_t PerchWindow = 0;
    int32_t BounceFactor = 0, PeakFallSpeed = 0;
    // Gliding after a throw, pixels per tick.
    double ThrowVX = 0, ThrowVY = 0;
};

// The state a project starts with.
MovementState InitialMovement(const ProjectSettings& settings);

// The first visible window under `p` that is not a popup menu, searching
// the windows from index `from` down the z-order; nothing when none.
std::optional<size_t> TopLevelWindowAt(const std::vector<DesktopWindow>& windows, Point p, size_t from = 0);
// True when the window found from `window` down holds `p` within `tolerance`
// rows under its top edge.
bool IsOnTopEdge(const std::vector<DesktopWindow>& windows, size_t window, Point p, int32_t tolerance);
// Moves `p` down, row by row for at most `rows` rows, to the first top edge
// of a window other than `exclude` that shows there; `p` ends `rows` rows
// lower when there is none. Reads each window once, then only the few that
// cross `p`'s column.
void FindLandingEdge(const std::vector<DesktopWindow>& windows, uintptr_t exclude, Point& p, int32_t rows);

class MovementEngine {
public:
    explicit MovementEngine(MovementState& state) : s_(state) {}

    // One tick: nothing while a drag moves the window or movement is off.
    void Tick(DesktopView& desktop, CharacterWindow& window, bool dragMoving);

private:
    void AnnounceAndMove(CharacterWindow& window, int32_t dx, int32_t dy, int32_t left, int32_t top);
    void Random(const Rect& work, CharacterWindow& window);
    void OnTopOfWindows(DesktopView& desktop, CharacterWindow& window);
    void Bouncing(const Rect& work, CharacterWindow& window);
    void FollowCursor(DesktopView& desktop, CharacterWindow& window);
    void Throwing(const Rect& work, CharacterWindow& window);

    MovementState& s_;
};

} // namespace ax
