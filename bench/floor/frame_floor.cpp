// The platform's floor for a desktop character of 400 x 400 pixels at 24
// frames a second, for bench/frame_cpu_bench.sh: a frame computed once is
// published on every tick of a 41 ms timer, through UpdateLayeredWindow with
// per-pixel alpha ("layered"), or by setting a region computed once and
// copying the frame into the window ("colourkey"). Runs until closed.
// Two more figures of the platform's own, for comparison:
// - "changing" (colour key): the region set alternates between two outlines,
//   as an animated character's does;
// - "moving": the frame is published once, then the window moves 4 pixels on
//   every tick of a 40 ms timer and bounces inside the screen, as a
//   character that walks with an unchanged frame;
// - "waiting": the frame is published once, then only a 40 ms and a 20 ms
//   timer tick, doing nothing: the wake-ups that a character's window keeps
//   while it stands still.
// Usage: frame_floor layered|colourkey [changing|moving|waiting]
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 400;
constexpr UINT kFramePeriodMs = 41; // what the player's timer gets at 24 frames a second
constexpr UINT kMovePeriodMs = 40;  // a movement step
constexpr UINT kPollPeriodMs = 20;  // the window's polling

struct Floor {
    bool layered = true;
    HDC memory = nullptr;
    HRGN shape = nullptr;
    HRGN otherShape = nullptr; // "changing": set on every other frame
    bool moving = false;
    bool waiting = false;
    int frames = 0, stepX = 4, stepY = 4;
};

Floor floorState;

// A premultiplied ellipse with soft edges, like a character's body.
void PaintFrame(uint32_t* bits) {
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double dx = (x - 200) / 150.0, dy = (y - 210) / 180.0;
            double edge = (1.0 - (dx * dx + dy * dy)) * 150.0;
            uint32_t a = edge >= 1 ? 255 : edge <= 0 ? 0 : uint32_t(edge * 255);
            uint32_t g = 140 * a / 255, r = 30 * a / 255, b = 60 * a / 255;
            bits[y * kSize + x] = a << 24 | r << 16 | g << 8 | b;
        }
}

// One rectangle per run of painted pixels in each row.
HRGN ShapeOf(const uint32_t* bits) {
    std::vector<RECT> runs;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize;) {
            if (!(bits[y * kSize + x] >> 24)) {
                ++x;
                continue;
            }
            int start = x;
            while (x < kSize && (bits[y * kSize + x] >> 24)) ++x;
            runs.push_back({start, y, x, y + 1});
        }
    std::vector<uint8_t> block(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(block.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = DWORD(runs.size());
    header->rcBound = {0, 0, kSize, kSize};
    std::memcpy(block.data() + sizeof(RGNDATAHEADER), runs.data(), runs.size() * sizeof(RECT));
    return ::ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<RGNDATA*>(block.data()));
}

void Move(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    if (r.left + floorState.stepX < 0 || r.right + floorState.stepX > width) floorState.stepX = -floorState.stepX;
    if (r.top + floorState.stepY < 0 || r.bottom + floorState.stepY > height) floorState.stepY = -floorState.stepY;
    ::MoveWindow(window, r.left + floorState.stepX, r.top + floorState.stepY, kSize, kSize, TRUE);
}

void Publish(HWND window) {
    if (floorState.layered) {
        RECT r{};
        ::GetWindowRect(window, &r);
        POINT destination{r.left, r.top}, source{0, 0};
        SIZE size{kSize, kSize};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::UpdateLayeredWindow(window, nullptr, &destination, &size, floorState.memory, &source, 0, &blend, ULW_ALPHA);
        return;
    }
    // The window owns the region it is given: hand it a copy each frame.
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    const bool other = floorState.otherShape && (++floorState.frames & 1);
    ::CombineRgn(copy, other ? floorState.otherShape : floorState.shape, nullptr, RGN_COPY);
    ::SetWindowRgn(window, copy, TRUE);
    HDC dc = ::GetDC(window);
    ::BitBlt(dc, 0, 0, kSize, kSize, floorState.memory, 0, 0, SRCCOPY);
    ::ReleaseDC(window, dc);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (floorState.waiting) return 0;
        if (floorState.moving)
            Move(window);
        else
            Publish(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        ::BeginPaint(window, &ps);
        ::EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    floorState.layered = std::strstr(commandLine, "colourkey") == nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = "AxFrameFloor";
    ::RegisterClassA(&wc);
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - kSize) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - kSize) / 2;
    HWND window = ::CreateWindowExA(floorState.layered ? WS_EX_LAYERED : 0, wc.lpszClassName, "frame floor", WS_POPUP,
                                    x, y, kSize, kSize, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kSize;
    info.bmiHeader.biHeight = -kSize; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    floorState.memory = ::CreateCompatibleDC(nullptr);
    HBITMAP frame = ::CreateDIBSection(floorState.memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!frame || !bits) return 1;
    HGDIOBJ old = ::SelectObject(floorState.memory, frame);
    PaintFrame(static_cast<uint32_t*>(bits));
    if (!floorState.layered) floorState.shape = ShapeOf(static_cast<uint32_t*>(bits));
    floorState.moving = std::strstr(commandLine, "moving") != nullptr;
    floorState.waiting = std::strstr(commandLine, "waiting") != nullptr;
    if (!floorState.layered && std::strstr(commandLine, "changing")) {
        // The outline with a raised arm: a band across the top of the body.
        floorState.otherShape = ::CreateRectRgn(60, 40, 340, 70);
        ::CombineRgn(floorState.otherShape, floorState.otherShape, floorState.shape, RGN_OR);
    }

    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    Publish(window);
    if (floorState.waiting) {
        ::SetTimer(window, 1, kMovePeriodMs, nullptr);
        ::SetTimer(window, 2, kPollPeriodMs, nullptr);
    } else {
        ::SetTimer(window, 1, floorState.moving ? kMovePeriodMs : kFramePeriodMs, nullptr);
    }
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    ::SelectObject(floorState.memory, old);
    ::DeleteObject(frame);
    ::DeleteDC(floorState.memory);
    if (floorState.shape) ::DeleteObject(floorState.shape);
    if (floorState.otherShape) ::DeleteObject(floorState.otherShape);
    return 0;
}
