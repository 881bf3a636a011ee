#pragma once
// The display mode that full screen switches to: which mode the project asks
// for, and the order of the modes tried until the display accepts one.
#include <cstdint>
#include <optional>

namespace ax {

struct DisplayMode {
    int32_t width = 0, height = 0, depth = 0; // depth 0: the desktop's own
    bool operator==(const DisplayMode&) const = default;
};

// `FullScreenDisplayMode`'s value that selects the custom mode (the sign bit
// may be set too: -1 is what the movie's command stores).
inline constexpr int32_t kCustomDisplayMode = 0x7FFFFFFF;

struct DisplayModeChoice {
    DisplayMode mode;
    bool sizeFallback = false; // a neighbouring size may be tried
    bool operator==(const DisplayModeChoice&) const = default;
};

// The mode `FullScreenDisplayMode` asks for; nothing when it asks for no
// switch. The low 31 bits select the size, the sign bit 16 bits per pixel
// and no size fallback; the custom mode takes its own depth.
std::optional<DisplayModeChoice> ChooseDisplayMode(int32_t fullScreenDisplayMode, const DisplayMode& custom);

// The display's answer to one mode: true when it is set.
class DisplayModeSetter {
public:
    virtual ~DisplayModeSetter() = default;
    virtual bool SetDisplayMode(int32_t width, int32_t height, int32_t depth) = 0;
};

// Tries the mode, its alternate depth and, with the fallback, a neighbouring
// size, in that order; on success `mode` holds what was set. A depth of 0
// stands for `desktopDepth`.
bool TryDisplayMode(DisplayModeSetter& display, DisplayMode& mode, bool sizeFallback, int32_t desktopDepth);

} // namespace ax
