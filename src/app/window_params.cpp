#include "app/window_params.h"

namespace ax {

OsFlags DecideOsFlags(bool isNt, unsigned major, unsigned minor) {
    OsFlags f;
    f.win95 = !isNt && major == 4 && minor <= 9;
    f.win98 = !isNt && major == 4 && minor >= 10 && minor <= 89;
    f.otherWin9x = !isNt && !f.win95 && !f.win98;
    f.nt4 = isNt && major == 4;
    f.nt5 = isNt && major == 5;
    return f;
}

bool DecideLayeredAvailable(unsigned majorVersion, int bitsPerPixel) { return majorVersion >= 5 && bitsPerPixel >= 15; }

bool AnyDockFlag(const ProjectSettings& s) {
    return s.DockTop() == 1 || s.DockLeft() == 1 || s.DockBottom() == 1 || s.DockRight() == 1;
}

WindowStyles DecideWindowStyles(const ProjectSettings& s, bool& layeredAvailable) {
    WindowStyles w;
    if (s.UseLayeredWindow() == 0 || s.OpaqueWindow() != 0) layeredAvailable = false;
    if (layeredAvailable) w.exStyle |= style::kExLayered;
    if (s.Borderless() == 0 && s.HideCaption() == 1) w.style = style::kPopup;
    if (s.Borderless() != 1) {
        w.style |= s.Resizable() == 1 ? style::kThickFrame : style::kBorder;
        if (s.HideCaption() != 1) w.style |= style::kCaption | style::kMinimizeBox | style::kMaximizeBox;
        w.style |= style::kSysMenu;
    }
    if (AnyDockFlag(s)) w.exStyle |= style::kExToolWindow;
    return w;
}

} // namespace ax
