/*
 * Mirrors part of a source picture onto top-most popup windows, one per monitor that CloneMonitors
 * picks. Create makes the windows, and Feed copies the part into a shared 24-bit top-down DIB and
 * invalidates them. Each window's WM_PAINT stretches that DIB over its client area, or fills it
 * with the brush until a first picture exists. Create must run before Feed, and the destructor
 * destroys the windows.
 */
#include "windowstate/clone_windows.h"

#include "windowstate/window_states.h"

namespace ax {
namespace {

constexpr char kCloneClass[] = "TfrmClone";

// Clones stay top-most and are moved without taking activation.
void Place(HWND window, const Rect& r) {
    ::SetWindowPos(window, HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE);
}

} // namespace

CloneWindows::~CloneWindows() {
    for (const Clone& clone : clones_) ::DestroyWindow(clone.window);
}

void CloneWindows::Create(const std::vector<MonitorEntry>& monitors, int chosenIndex, COLORREF colour) {
    // chosenIndex must lie in 1 to the monitor count; otherwise no clones are made and Feed does
    // nothing.
    if (chosenIndex < 1 || chosenIndex > int(monitors.size())) return;
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    brush_.reset(::CreateSolidBrush(colour));
    WNDCLASSA type{};
    type.lpfnWndProc = &CloneWindows::Procedure;
    type.hInstance = instance;
    type.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    type.lpszClassName = kCloneClass;
    ::RegisterClassA(&type); // fails harmlessly when registered before
    for (int index : CloneMonitors(monitors, chosenIndex)) {
        const Rect& r = monitors[size_t(index)].screen;
        // Created without WS_VISIBLE, so a clone appears only at its first Feed; WS_EX_TOOLWINDOW
        // keeps it off the taskbar.
        HWND window = ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCloneClass, "Clone", WS_POPUP, r.left, r.top,
                                        r.Width(), r.Height(), nullptr, nullptr, instance, nullptr);
        if (!window) continue;
        ::SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(this));
        clones_.push_back({window, index});
    }
}

void CloneWindows::Feed(HDC source, const RECT& part, bool displayModeSwitched) {
    if (clones_.empty()) return;
    // Monitor positions are read again only when the switched flag changes between calls.
    if (displayModeSwitched != displayModeSwitched_) {
        displayModeSwitched_ = displayModeSwitched;
        Relayout(EnumerateMonitors());
    }
    const SIZE size{part.right - part.left, part.bottom - part.top};
    // An empty part leaves the clones with their last picture.
    if (size.cx <= 0 || size.cy <= 0) return;
    // The DIB is remade only when the part's size changes; the negative height makes it top-down.
    if (!picture_ || size.cx != pictureSize_.cx || size.cy != pictureSize_.cy) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size.cx;
        info.bmiHeader.biHeight = -size.cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        picture_.reset(::CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!picture_) return;
        pictureSize_ = size;
    }
    UniqueDC memory(::CreateCompatibleDC(source));
    if (!memory) return;
    {
        // The picture is selected only inside this scope, because a bitmap can be in one DC at a
        // time and Paint selects it into its own.
        ScopedSelectObject select(memory.get(), picture_.get());
        ::BitBlt(memory.get(), 0, 0, size.cx, size.cy, source, part.left, part.top, SRCCOPY);
    }
    for (const Clone& clone : clones_) {
        ::InvalidateRect(clone.window, nullptr, FALSE);
        // SW_SHOWNA shows the clone without activating it.
        if (!::IsWindowVisible(clone.window)) ::ShowWindow(clone.window, SW_SHOWNA);
    }
}

void CloneWindows::Relayout(const std::vector<MonitorEntry>& monitors) {
    // Clones whose monitor index is not in the new list stay where they were.
    for (const Clone& clone : clones_)
        if (clone.monitor < int(monitors.size())) Place(clone.window, monitors[size_t(clone.monitor)].screen);
}

void CloneWindows::Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window, &ps);
    RECT client{};
    ::GetClientRect(window, &client);
    // HALFTONE smooths the stretch when a clone's monitor differs in size from the part.
    if (picture_) {
        UniqueDC memory(::CreateCompatibleDC(dc));
        if (memory) {
            ScopedSelectObject select(memory.get(), picture_.get());
            ::SetStretchBltMode(dc, HALFTONE);
            ::StretchBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, pictureSize_.cx, pictureSize_.cy,
                         SRCCOPY);
        }
    } else {
        ::FillRect(dc, &client, HBRUSH(brush_.get()));
    }
    ::EndPaint(window, &ps);
}

LRESULT CALLBACK CloneWindows::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CloneWindows*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages before GWLP_USERDATA is set, or for windows without an owner, fall through to
    // DefWindowProcA.
    if (message == WM_PAINT && self) {
        self->Paint(window);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1; // painting fills it all
    return ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace ax
