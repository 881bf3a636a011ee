/*
 * Each switch builds a fresh DirectDraw object, takes exclusive full-screen access with it and
 * keeps it only when some mode is accepted. RestoreDisplay gives the object up again, so its
 * presence marks a switch that holds.
 */
#include "devices/display_mode_switch.h"

#include <ddraw.h>

#include "base/unique_handle.h"

namespace ax {
namespace {

// Asks DirectDraw for one mode; a refusal is an answer, not an error.
class DirectDrawDisplay : public DisplayModeSetter {
public:
    explicit DirectDrawDisplay(TDirectDraw& directDraw) : directDraw_(directDraw) {}
    bool SetDisplayMode(int32_t width, int32_t height, int32_t depth) override {
        // Only EDirectDrawError becomes a refusal; any other exception leaves the mode search.
        try {
            directDraw_.SetDisplayMode(DWORD(width), DWORD(height), DWORD(depth));
            return true;
        } catch (const EDirectDrawError&) {
            return false;
        }
    }

private:
    TDirectDraw& directDraw_;
};

int32_t DesktopDepth() {
    WindowDC screen(nullptr);
    return ::GetDeviceCaps(screen.get(), BITSPIXEL);
}

} // namespace

void DisplayModeSwitch::SwitchDisplayMode() {
    const std::optional<DisplayModeChoice> choice = ChooseDisplayMode(settings_.FullScreenDisplayMode(), customMode_);
    if (!choice) return;
    DisplayMode mode = choice->mode;
    // The movie's custom mode is overwritten only when a mode was set.
    if (TryDisplayMode(mode, choice->sizeFallback)) customMode_ = mode;
}

bool DisplayModeSwitch::TryDisplayMode(DisplayMode& mode, bool sizeFallback) {
    // On refusal or a throw, the unique pointer destroys the object, which releases it.
    auto directDraw = std::make_unique<TDirectDraw>();
    directDraw->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    DirectDrawDisplay display(*directDraw);
    if (!ax::TryDisplayMode(display, mode, sizeFallback, DesktopDepth())) return false;
    fullScreenDirectDraw_ = std::move(directDraw);
    return true;
}

void DisplayModeSwitch::RestoreDisplay() {
    // Moved out first, so the switch counts as ended even when restoring throws.
    std::unique_ptr<TDirectDraw> directDraw = std::move(fullScreenDirectDraw_);
    if (!directDraw) return;
    try {
        directDraw->RestoreDisplayMode();
    } catch (const EDirectDrawError&) {}
}

} // namespace ax
