/*
 * Draws device-font text and hairlines with GDI for the engine. When the surface is exactly the
 * frame registered by FrameScope, the calls go straight into that frame's DC. Otherwise they are
 * drawn black into a whitened box of a scratch DIB that only grows. The box's darkness is read
 * back as a coverage mask, which is passed to CompositeMask with the colour. Fonts are created on
 * first use and cached by face, pixel size and style for the canvas's life, and a separate memory
 * DC serves only for measuring.
 */
#include "gdi_canvas.h"

#include <algorithm>
#include <cmath>

namespace axplayer {

namespace {

// The generic device font names, as Windows font faces.
std::wstring FaceName(const std::string& face) {
    if (face == "_sans" || face.empty()) return L"Arial";
    if (face == "_serif") return L"Times New Roman";
    if (face == "_typewriter") return L"Courier New";
    // Other names convert from UTF-8; if the conversion fails, size is 0 and the name comes back
    // empty.
    int size = ::MultiByteToWideChar(CP_UTF8, 0, face.data(), int(face.size()), nullptr, 0);
    std::wstring wide(size_t(std::max(size, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, face.data(), int(face.size()), wide.data(), size);
    return wide;
}

std::wstring Utf16(std::u32string_view text) {
    std::wstring out;
    for (char32_t c : text) {
        // Code points at or above 0x10000 become a surrogate pair; e.g. U+1F600 minus 0x10000 is
        // 0xF600, giving 0xD83D then 0xDE00.
        if (c >= 0x10000) {
            out.push_back(wchar_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(wchar_t(c));
        }
    }
    return out;
}

// Alpha is dropped because GDI takes RGB only.
COLORREF Colour(Rgba c) { return RGB(c.r, c.g, c.b); }

} // namespace

GdiCanvas::GdiCanvas() : measureDc_(::CreateCompatibleDC(nullptr)) {}

// Our fonts and pens are selected only for the length of a call, so they
// are in no DC when they are deleted.
GdiCanvas::~GdiCanvas() = default;

HDC GdiCanvas::FrameDcFor(const Surface& surface) const {
    // Only an exact match of pixel pointer, size and packed stride counts, so any other surface
    // takes the scratch route.
    if (!frame_ || !frame_->Bits()) return nullptr;
    const bool same = surface.pixels == frame_->Bits() && surface.width == frame_->Width() &&
                      surface.height == frame_->Height() && surface.strideWords == frame_->Width();
    return same ? frame_->Dc() : nullptr;
}

bool GdiCanvas::ReserveScratch(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // Grows only; e.g. 100x50 followed by a request for 80x70 reallocates to 100x70, and the old
    // pixels are lost.
    if (scratch_.Bits() && width <= scratch_.Width() && height <= scratch_.Height()) return true;
    return scratch_.Reserve(std::max(width, scratch_.Width()), std::max(height, scratch_.Height()));
}

void GdiCanvas::ClearScratch(const RECT& box) {
    ::GdiFlush();
    // White is written only inside the box, so earlier drawing elsewhere in the scratch never
    // reaches the mask.
    for (LONG y = box.top; y < box.bottom; ++y) std::fill_n(scratch_.Row(y) + box.left, box.right - box.left, ~0u);
}

// What the calls covered: the darker, the more (black on white).
void GdiCanvas::CompositeScratch(const RECT& box, Rgba color, const Surface& surface) {
    ::GdiFlush();
    CoverageMask mask;
    mask.left = box.left;
    mask.top = box.top;
    mask.width = box.right - box.left;
    mask.height = box.bottom - box.top;
    mask.cover.resize(size_t(mask.width) * mask.height);
    for (int y = 0; y < mask.height; ++y) {
        const uint32_t* row = scratch_.Row(box.top + y) + box.left;
        // The uint8_t cast keeps bits 8 to 15 (green), so coverage is 255 minus green: 0 on white,
        // 255 on black.
        for (int x = 0; x < mask.width; ++x) mask.cover[size_t(y) * mask.width + x] = uint8_t(255 - (row[x] >> 8));
    }
    CompositeMask(mask, color, surface);
}

HFONT GdiCanvas::Font(const DeviceFont& font) {
    // The size is rounded and clamped to 1..2000, so CreateFontW and the key never see zero,
    // negative or huge sizes; e.g. 12.6 becomes 13.
    int pixels = std::clamp(int(std::lround(font.pixelSize)), 1, 2000);
    std::wstring face = FaceName(font.face);
    // For example, bold Arial at 13 pixels gives the key Arial/13b.
    std::wstring key = face + L"/" + std::to_wstring(pixels) + (font.bold ? L"b" : L"") + (font.italic ? L"i" : L"");
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        // A negative height asks for the em size, as the movie gives it.
        HFONT created =
            ::CreateFontW(-pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
        // A failed CreateFontW is cached as null as well, so later calls with that key return null
        // without retrying.
        it = fonts_.emplace(key, ax::UniqueGdiObject(created)).first;
    }
    return static_cast<HFONT>(it->second.get());
}

TextMetrics GdiCanvas::Measure(const DeviceFont& font, std::u32string_view text) {
    TextMetrics m;
    HFONT f = Font(font);
    // With no measuring DC or font, the metrics come back zero with no advances.
    if (!measureDc_ || !f) return m;
    ax::ScopedSelectObject selected(measureDc_.get(), f);
    TEXTMETRICW tm;
    if (::GetTextMetricsW(measureDc_.get(), &tm)) {
        m.ascent = tm.tmAscent;
        m.descent = tm.tmDescent;
    }
    std::wstring wide = Utf16(text);
    // ends gets one spare slot so data() is never null; GetTextExtentExPointW sets ends[i] to the
    // extent of the first i+1 UTF-16 units.
    std::vector<INT> ends(wide.size() + 1, 0);
    SIZE size;
    // If the measurement fails, ascent and descent are kept but no advances are returned.
    if (!wide.empty() &&
        !::GetTextExtentExPointW(measureDc_.get(), wide.c_str(), int(wide.size()), 0, nullptr, ends.data(), &size))
        return m;
    // One advance per character: a surrogate pair's second half carries it.
    size_t unit = 0;
    for (char32_t c : text) {
        // last is the index of the character's final unit; e.g. 'a' then U+1F600 with ends
        // {7,12,20} gives advances 7 and 13.
        size_t last = unit + (c >= 0x10000 ? 1 : 0);
        double before = unit ? ends[unit - 1] : 0;
        m.advances.push_back(ends[last] - before);
        unit = last + 1;
    }
    return m;
}

void GdiCanvas::DrawTextInto(HDC dc, HFONT font, const std::wstring& text, double x, double y, COLORREF colour,
                             const RECT* clip) {
    ax::ScopedSelectObject selected(dc, font);
    // Transparent background mode writes only glyph pixels; mode, colour and alignment are saved
    // here and restored after the draw, leaving the DC as it was found.
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF previous = ::SetTextColor(dc, colour);
    // Baseline alignment makes y the engine's baseline rather than the top of the character cell.
    const UINT align = ::SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    ::ExtTextOutW(dc, int(std::lround(x)), int(std::lround(y)), clip ? ETO_CLIPPED : 0, clip, text.c_str(),
                  UINT(text.size()), nullptr);
    ::SetTextAlign(dc, align);
    ::SetTextColor(dc, previous);
    ::SetBkMode(dc, mode);
    ::GdiFlush();
}

bool GdiCanvas::DrawText(const DeviceFont& font, std::u32string_view text, double x, double y, Rgba color,
                         const Surface& surface) {
    HFONT f = Font(font);
    if (!f || surface.width <= 0 || surface.height <= 0) return false;
    // A fully transparent colour draws nothing but still reports success.
    if (color.a == 0) return true;
    std::wstring wide = Utf16(text);
    if (HDC frame = FrameDcFor(surface)) {
        DrawTextInto(frame, f, wide, x, y, Colour(color), nullptr);
        return true;
    }
    // The scratch is at least the size of the surface, so the box, in surface pixels, indexes it
    // directly.
    if (!ReserveScratch(surface.width, surface.height)) return false;
    TEXTMETRICW tm = {};
    SIZE extent = {};
    {
        ax::ScopedSelectObject selected(measureDc_.get(), f);
        ::GetTextMetricsW(measureDc_.get(), &tm);
        ::GetTextExtentPoint32W(measureDc_.get(), wide.c_str(), int(wide.size()), &extent);
    }
    // Margins around ascent, extent and overhang, clamped to the surface; e.g. x 10.4, y 30,
    // ascent 12, height 15, extent 40 and no overhang give {8,16,54,35}.
    int left = int(std::floor(x)) - 2, top = int(std::floor(y)) - tm.tmAscent - 2;
    RECT box = {std::max(left, 0), std::max(top, 0),
                std::min<LONG>(left + extent.cx + tm.tmOverhang + 6, surface.width),
                std::min<LONG>(top + tm.tmHeight + 4, surface.height)};
    // Text lying wholly off the surface returns false.
    if (box.right <= box.left || box.bottom <= box.top) return false;
    ClearScratch(box);
    // Clipping to the box keeps the black text inside the whitened area that CompositeScratch
    // reads.
    DrawTextInto(scratch_.Dc(), f, wide, x, y, RGB(0, 0, 0), &box);
    CompositeScratch(box, color, surface);
    return true;
}

void GdiCanvas::DrawLinesInto(HDC dc, std::span<const Point> points, COLORREF colour) {
    // A one-pixel pen: a host that redraws hairlines looks for that width.
    ax::UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, colour));
    // If the pen cannot be created, nothing is drawn and no error is reported.
    if (!pen) return;
    ax::ScopedSelectObject selected(dc, pen.get());
    ::MoveToEx(dc, int(std::floor(points[0].x)), int(std::floor(points[0].y)), nullptr);
    // Points are floored to whole pixels, and each LineTo leaves out its own end point.
    for (size_t i = 1; i < points.size(); ++i) ::LineTo(dc, int(std::floor(points[i].x)), int(std::floor(points[i].y)));
    // LineTo leaves the last pixel out; the stroke includes it.
    const Point& last = points.back();
    ::LineTo(dc, int(std::floor(last.x)) + 1, int(std::floor(last.y)));
    ::GdiFlush();
}

bool GdiCanvas::DrawHairline(std::span<const Point> points, Rgba color, const Surface& surface) {
    // A hairline needs at least two points and a non-empty surface.
    if (points.size() < 2 || surface.width <= 0 || surface.height <= 0) return false;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        // GDI takes whole pixels in 32 bits: far outside, the rasterizer clips.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > 1e6 || std::abs(p.y) > 1e6) return false;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The box reaches one pixel left and above, and two right and below to cover the extra final
    // pixel; e.g. x from 3.5 to 10.2 gives left 2 and right 13.
    RECT box = {LONG(std::clamp(std::floor(minX) - 1, 0.0, double(surface.width))),
                LONG(std::clamp(std::floor(minY) - 1, 0.0, double(surface.height))),
                LONG(std::clamp(std::ceil(maxX) + 2, 0.0, double(surface.width))),
                LONG(std::clamp(std::ceil(maxY) + 2, 0.0, double(surface.height)))};
    // Lines wholly off the surface, or in a transparent colour, count as done.
    if (box.right <= box.left || box.bottom <= box.top || color.a == 0) return true; // nothing to draw
    if (HDC frame = FrameDcFor(surface)) {
        DrawLinesInto(frame, points, Colour(color));
        return true;
    }
    if (!ReserveScratch(surface.width, surface.height)) return false;
    ClearScratch(box);
    // The clip keeps the lines inside the whitened box; SelectClipRgn keeps its own copy, so the
    // region can be deleted at once.
    HRGN clip = ::CreateRectRgnIndirect(&box);
    ::SelectClipRgn(scratch_.Dc(), clip);
    ::DeleteObject(clip);
    DrawLinesInto(scratch_.Dc(), points, RGB(0, 0, 0));
    ::SelectClipRgn(scratch_.Dc(), nullptr);
    CompositeScratch(box, color, surface);
    return true;
}

} // namespace axplayer
