#pragma once
// The decisions of the main window procedure that need no window: the answer
// to the registered message, sizing constraints, the movie's layout, and the
// rewriting of keys for the movie.
#include <cstdint>
#include <optional>

#include "app/window_placement.h"

namespace ax {

// The reply to the registered message with wParam 0: the letters "AXEN" in
// memory order, so that other programs can recognise a window of ours.
inline constexpr int32_t kIdentificationCode = 0x4E455841;

// wParam 0: the identification code; wParam 1: a corner coordinate of the
// movie area in screen coordinates (lParam bit 0 picks the corner, the rest
// X (0) or Y (2)); anything else -1.
int32_t RegisteredMessageAnswer(uintptr_t wParam, intptr_t lParam, const Rect& movieAreaOnScreen);

struct SizingInput {
    Rect proposed; // the rectangle being dragged
    int edge = 0;  // WMSZ_LEFT 1 .. WMSZ_BOTTOMRIGHT 8
    bool keepAspect = false;
    Size movie;      // the movie's own size in pixels
    Size frameExtra; // window size minus movie area
    Size maxWindow;  // the desktop's extent
    Rect current;    // the window's bounds before this drag step
    int32_t cursorX = 0, cursorY = 0;
    bool docked = false; // a desktop bar keeps its thickness
    Size dock;
};

// The main timer that drives movement and dragging.
inline constexpr uintptr_t kMoveTimerId = 1231;
inline constexpr uint32_t kMoveTimerMs = 40;

inline constexpr int32_t kMinWindowWidth = 70;
inline constexpr int32_t kMinWindowHeight = 40;

Rect ConstrainSizing(const SizingInput& in);

// The control's size in a movie area of W x H, keeping the movie's aspect
// ratio when asked (rounding halves to even).
Size MovieLayoutSize(int32_t width, int32_t height, bool keepAspect, Size movie);
// The control's top-left corner: centred in the area, never left of or above it.
int32_t CentredStart(int32_t areaStart, int32_t areaExtent, int32_t extent);

// System keys typed without Alt become ordinary keys for the movie: returns
// the message and lParam to use (WM_SYSKEYDOWN..WM_SYSDEADCHAR in).
struct KeyMessage {
    uint32_t message;
    intptr_t lParam;
};
KeyMessage RewriteSystemKey(uint32_t message, intptr_t lParam, bool altDown);

// The period of the player's frame timer: whole milliseconds of one frame.
uint32_t AtlTimerPeriodMs(float frameRate);

// The player command a Ctrl shortcut of the main form stands for (Enter
// 20039, Left 20041, Right 20040, A 20034, F 20048, H 20037, Q 20007, R
// 20025); nothing for other keys.
std::optional<int32_t> ShortcutCommand(uint32_t virtualKey);
// A shortcut works only when the project lists its command.
bool ShortcutAllowed(const ProjectSettings& settings, int32_t command);

// Ctrl+V, Ctrl+X, Ctrl+C and Ctrl+A as the edit commands the player knows.
std::optional<uint32_t> EditCommandForChar(uintptr_t character);

} // namespace ax
