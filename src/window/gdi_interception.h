#pragma once
// In the transparent window modes a pixel belongs to the character only when
// its alpha is not 0, but GDI writes 0 into the alpha of 32-bit pixels: the
// player's device text and one-pixel lines would vanish. The player module's
// GDI imports are replaced so that such pixels come out opaque, and the
// module is told of a 32-bit display.
#include <windows.h>

#include <atomic>
#include <functional>

#include "devices/display_mode.h"
#include "payload/settings_record.h"

namespace ax {

struct GdiInterception {
    // What the replacements read, set before the scan. The full-screen
    // display mode and the custom mode's depth are read at each colour-depth
    // query, so that a mode the movie chooses later counts.
    std::atomic<bool> MainFormExists{false};
    const ProjectSettings* Settings = nullptr;
    const DisplayMode* CustomMode = nullptr;
};
GdiInterception& GdiState();

// Scans the player module; returns true when its GetDeviceCaps entry was
// replaced (`GdiPatched`). The nine other entries are replaced only when
// `opaqueWindow` is false.
bool PatchGdiImports(bool opaqueWindow);

// +1 when the module's last DIB section is bottom-up, -1 when top-down.
int32_t LastDibOrientation();

} // namespace ax
