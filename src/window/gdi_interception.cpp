/*
 * Redirects GDI and USER drawing calls made by the player module to replacements in this file.
 * PatchGdiImports looks up the real functions into realGdi, then scans the module's memory for
 * 4-byte words equal to those addresses and overwrites them with the replacements' addresses.
 * GetDeviceCaps reports a colour depth taken from the settings, CreateDIBSection records the row
 * order of each new DIB in dibOrientation, and text and 1-pixel lines on 32-bit DIBs are drawn so
 * that their pixels come out with alpha 255. The other replacements only call the real function,
 * so realGdi must be filled before any patched word is reached.
 */
#include "window/gdi_interception.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "flashhost/import_patching.h"

namespace ax {
namespace {

// Sign of the height of the last DIB made through the replacement: 1 for bottom-up rows, -1 for
// top-down; starts as bottom-up.
std::atomic<int32_t> dibOrientation{1};

// Filled by GetProcAddress in PatchGdiImports; a member stays null when its lookup fails, and that
// entry is then skipped in the scan.
struct RealGdi {
    decltype(&::GetDeviceCaps) GetDeviceCaps = nullptr;
    decltype(&::SetBkMode) SetBkMode = nullptr;
    decltype(&::SetTextColor) SetTextColor = nullptr;
    decltype(&::ExtTextOutA) ExtTextOutA = nullptr;
    decltype(&::ExtTextOutW) ExtTextOutW = nullptr;
    decltype(&::CreateCompatibleBitmap) CreateCompatibleBitmap = nullptr;
    decltype(&::Rectangle) Rectangle = nullptr;
    decltype(&::LineTo) LineTo = nullptr;
    decltype(&::CreateDIBSection) CreateDIBSection = nullptr;
    decltype(&::FillRect) FillRect = nullptr;
} realGdi;

// Only BITSPIXEL on a raster display DC is answered here. With no main form or settings it is 32;
// display mode -1 gives the custom mode's depth when positive, else 32; any other negative mode
// gives 16; zero or more gives 32.
int WINAPI ReplacedGetDeviceCaps(HDC dc, int index) {
    if (index == BITSPIXEL && realGdi.GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) {
        const GdiInterception& s = GdiState();
        if (!s.MainFormExists || !s.Settings) return 32;
        const int32_t mode = s.Settings->FullScreenDisplayMode();
        if (mode == -1) return s.CustomMode && s.CustomMode->depth > 0 ? s.CustomMode->depth : 32;
        return mode < 0 ? 16 : 32;
    }
    return realGdi.GetDeviceCaps(dc, index);
}

// Pass-through: these stay in the table so that their import words are matched, counted and, for a
// non-opaque window, rewritten.
int WINAPI ReplacedSetBkMode(HDC dc, int mode) { return realGdi.SetBkMode(dc, mode); }
COLORREF WINAPI ReplacedSetTextColor(HDC dc, COLORREF colour) { return realGdi.SetTextColor(dc, colour); }
HBITMAP WINAPI ReplacedCreateCompatibleBitmap(HDC dc, int width, int height) {
    return realGdi.CreateCompatibleBitmap(dc, width, height);
}
BOOL WINAPI ReplacedRectangle(HDC dc, int left, int top, int right, int bottom) {
    return realGdi.Rectangle(dc, left, top, right, bottom);
}
int WINAPI ReplacedFillRect(HDC dc, const RECT* rect, HBRUSH brush) { return realGdi.FillRect(dc, rect, brush); }

HBITMAP WINAPI ReplacedCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                        DWORD offset) {
    HBITMAP bitmap = realGdi.CreateDIBSection(dc, info, usage, bits, section, offset);
    // Recorded only when creation succeeded, so a failed call leaves the previous orientation.
    if (bitmap && info) dibOrientation = info->bmiHeader.biHeight > 0 ? 1 : -1;
    return bitmap;
}

// Text drawn into a white temporary copy of the DC's 32-bit DIB; every pixel
// the text changed is copied back with alpha 255.
class TextThroughTemporaryDib {
public:
    // Any early return leaves temporary_ null; the destructor then does nothing and the text goes
    // straight into the DC's own bitmap.
    explicit TextThroughTemporaryDib(HDC dc) : dc_(dc) {
        held_ = HBITMAP(::GetCurrentObject(dc, OBJ_BITMAP));
        if (!held_ || ::GetObjectA(held_, sizeof section_, &section_) != sizeof section_) return;
        BITMAPINFOHEADER header = section_.dsBmih;
        const int64_t height = header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight;
        pixels_ = size_t(height) * size_t(header.biWidth < 0 ? 0 : header.biWidth);
        // The copy takes its size from the held bitmap but its row order from the last DIB
        // created.
        header.biHeight = LONG(height * dibOrientation);
        if (header.biBitCount != 32 || section_.dsBm.bmBitsPixel != 32 || !section_.dsBm.bmBits || pixels_ == 0) return;
        BITMAPINFO info{};
        info.bmiHeader = header;
        info.bmiHeader.biCompression = BI_RGB;
        temporary_ = realGdi.CreateDIBSection(dc, &info, DIB_RGB_COLORS, &temporaryBits_, nullptr, 0);
        if (!temporary_) return;
        // All bytes 0xFF: an untouched pixel reads 0xFFFFFFFF, so any other value was written by
        // the text; 0x00202020 is copied back as 0xFF202020.
        std::memset(temporaryBits_, 0xFF, pixels_ * 4);
        previous_ = HBITMAP(::SelectObject(dc, temporary_));
    }
    // GdiFlush makes GDI finish drawing into the temporary bits before they are read; the
    // temporary is deselected before it is deleted.
    ~TextThroughTemporaryDib() {
        if (!temporary_) return;
        ::GdiFlush();
        const auto* from = static_cast<const uint32_t*>(temporaryBits_);
        auto* to = static_cast<uint32_t*>(section_.dsBm.bmBits);
        for (size_t i = 0; i < pixels_; ++i)
            if (from[i] != 0xFFFFFFFFu) to[i] = from[i] | 0xFF000000u;
        ::SelectObject(dc_, held_);
        ::DeleteObject(temporary_);
        ::SelectObject(dc_, previous_);
    }
    TextThroughTemporaryDib(const TextThroughTemporaryDib&) = delete;
    TextThroughTemporaryDib& operator=(const TextThroughTemporaryDib&) = delete;

private:
    HDC dc_;
    HBITMAP held_ = nullptr;
    DIBSECTION section_{};
    size_t pixels_ = 0;
    HBITMAP temporary_ = nullptr;
    void* temporaryBits_ = nullptr;
    HBITMAP previous_ = nullptr;
};

// The guard is built before the real call and destroyed after it returns, which is when the drawn
// text is copied back.
BOOL WINAPI ReplacedExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                                const INT* dx) {
    TextThroughTemporaryDib opaque(dc);
    return realGdi.ExtTextOutA(dc, x, y, options, rect, text, count, dx);
}

BOOL WINAPI ReplacedExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                const INT* dx) {
    TextThroughTemporaryDib opaque(dc);
    return realGdi.ExtTextOutW(dc, x, y, options, rect, text, count, dx);
}

// Passed to PlotLinePoint through LineDDA's LPARAM.
struct LineInto {
    uint32_t* bits;
    int64_t width, height;
    uint32_t colour;
};

// Row for bottom-up bits: with height 100, y = 0 lands in row 99.
void CALLBACK PlotLinePoint(int x, int y, LPARAM data) {
    const LineInto& line = *reinterpret_cast<const LineInto*>(data);
    // Points outside the bitmap are GDI's to clip.
    if (x < 0 || y < 0 || x >= line.width || y >= line.height) return;
    const int64_t row = dibOrientation > 0 ? line.height - y - 1 : y;
    line.bits[row * line.width + x] = line.colour;
}

// The hand-drawn path runs only for a 1-wide pen on a DC holding a 32-bit DIB with bits; a wider
// pen or missing pen goes to the real LineTo. In both cases the current position ends at (x, y).
BOOL WINAPI ReplacedLineTo(HDC dc, int x, int y) {
    LOGPEN pen{};
    HGDIOBJ penObject = ::GetCurrentObject(dc, OBJ_PEN);
    if (!penObject || ::GetObjectA(penObject, sizeof pen, &pen) != sizeof pen || pen.lopnWidth.x != 1)
        return realGdi.LineTo(dc, x, y);
    // MoveToEx returns the old position, so the first call reads it and the second puts it back.
    POINT from{};
    ::MoveToEx(dc, 0, 0, &from);
    ::MoveToEx(dc, from.x, from.y, nullptr);
    DIBSECTION section{};
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    if (bitmap && ::GetObjectA(bitmap, sizeof section, &section) == sizeof section && section.dsBm.bmBits &&
        section.dsBm.bmBitsPixel == 32) {
        // COLORREF holds 0x00BBGGRR; repacked as opaque 0xFFRRGGBB, so RGB(255, 0, 0) = 0x000000FF
        // becomes 0xFFFF0000.
        const COLORREF c = pen.lopnColor;
        LineInto line{static_cast<uint32_t*>(section.dsBm.bmBits), section.dsBmih.biWidth,
                      section.dsBmih.biHeight < 0 ? -int64_t(section.dsBmih.biHeight) : section.dsBmih.biHeight,
                      0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c)};
        ::LineDDA(from.x, from.y, x, y, &PlotLinePoint, reinterpret_cast<LPARAM>(&line));
    }
    return ::MoveToEx(dc, x, y, nullptr);
}

// Truncated to 32 bits because the scan compares 4-byte words.
template <typename F> uint32_t Address(F f) { return uint32_t(reinterpret_cast<uintptr_t>(f)); }

template <typename F> bool Find(HMODULE module, const char* name, F& f) {
    f = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return f != nullptr;
}

} // namespace

GdiInterception& GdiState() {
    static GdiInterception state;
    return state;
}

int32_t LastDibOrientation() { return dibOrientation; }

// Returns true only when at least one GetDeviceCaps word was rewritten.
bool PatchGdiImports(bool opaqueWindow) {
    HMODULE module = PlayerModule();
    HMODULE gdi = ::GetModuleHandleA("GDI32.DLL");
    HMODULE user = ::GetModuleHandleA("USER32.DLL");
    if (!module || !gdi || !user) return false;
    Find(gdi, "GetDeviceCaps", realGdi.GetDeviceCaps);
    Find(gdi, "SetBkMode", realGdi.SetBkMode);
    Find(gdi, "SetTextColor", realGdi.SetTextColor);
    Find(gdi, "ExtTextOutA", realGdi.ExtTextOutA);
    Find(gdi, "ExtTextOutW", realGdi.ExtTextOutW);
    Find(gdi, "CreateCompatibleBitmap", realGdi.CreateCompatibleBitmap);
    Find(gdi, "Rectangle", realGdi.Rectangle);
    Find(gdi, "LineTo", realGdi.LineTo);
    Find(gdi, "CreateDIBSection", realGdi.CreateDIBSection);
    Find(user, "FillRect", realGdi.FillRect);
    struct Entry {
        uint32_t real, replacement;
    };
    const Entry entries[] = {
        {Address(realGdi.GetDeviceCaps), Address(&ReplacedGetDeviceCaps)},
        {Address(realGdi.SetBkMode), Address(&ReplacedSetBkMode)},
        {Address(realGdi.SetTextColor), Address(&ReplacedSetTextColor)},
        {Address(realGdi.ExtTextOutA), Address(&ReplacedExtTextOutA)},
        {Address(realGdi.ExtTextOutW), Address(&ReplacedExtTextOutW)},
        {Address(realGdi.CreateCompatibleBitmap), Address(&ReplacedCreateCompatibleBitmap)},
        {Address(realGdi.Rectangle), Address(&ReplacedRectangle)},
        {Address(realGdi.LineTo), Address(&ReplacedLineTo)},
        {Address(realGdi.CreateDIBSection), Address(&ReplacedCreateDIBSection)},
        {Address(realGdi.FillRect), Address(&ReplacedFillRect)},
    };
    // Aligned words only; every match counts toward the ten, replaced or not.
    ProcessMemory memory;
    const uintptr_t base = reinterpret_cast<uintptr_t>(module);
    // 500,001 words: the scan covers at most 2,000,004 bytes from the module base.
    const uintptr_t end = base + 500'001u * 4;
    bool patched = false;
    int matches = 0;
    // Stops at the end of the range, after ten matches, or when no readable memory is left.
    for (uintptr_t p = base; p < end && matches < 10;) {
        const ScanMemory::Run run = memory.NextReadableRun(p, end);
        if (run.begin >= run.end) break;
        for (uintptr_t q = run.begin; q + 4 <= run.end && q < end && matches < 10; q += 4) {
            const uint32_t word = memory.Read(q);
            for (size_t i = 0; i < std::size(entries); ++i) {
                if (!entries[i].real || word != entries[i].real) continue;
                ++matches;
                // GetDeviceCaps is rewritten in every mode; the other nine only when the window is
                // not opaque.
                if (i == 0 || !opaqueWindow) memory.Write(q, entries[i].replacement);
                if (i == 0) patched = true;
                break;
            }
        }
        p = run.end;
    }
    return patched;
}

} // namespace ax
