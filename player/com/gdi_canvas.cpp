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
    int size = ::MultiByteToWideChar(CP_UTF8, 0, face.data(), int(face.size()), nullptr, 0);
    std::wstring wide(size_t(std::max(size, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, face.data(), int(face.size()), wide.data(), size);
    return wide;
}

std::wstring Utf16(std::u32string_view text) {
    std::wstring out;
    for (char32_t c : text) {
        if (c >= 0x10000) {
            out.push_back(wchar_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(wchar_t(c));
        }
    }
    return out;
}

} // namespace

GdiCanvas::GdiCanvas() : dc_(::CreateCompatibleDC(nullptr)) {
    if (!dc_) return;
    ::SetBkMode(dc_.get(), TRANSPARENT);
    ::SetTextColor(dc_.get(), RGB(255, 255, 255));
    ::SetTextAlign(dc_.get(), TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    ::SelectObject(dc_.get(), ::GetStockObject(WHITE_PEN));
}

GdiCanvas::~GdiCanvas() {
    // Our font and bitmap leave the DC before they are deleted.
    if (!dc_) return;
    ::SelectObject(dc_.get(), ::GetStockObject(SYSTEM_FONT));
    if (initialBitmap_) ::SelectObject(dc_.get(), initialBitmap_);
}

bool GdiCanvas::Reserve(int width, int height) {
    if (!dc_ || width <= 0 || height <= 0) return false;
    if (bits_ && width <= width_ && height <= height_) return true;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = std::max(width, width_);
    info.bmiHeader.biHeight = -std::max(height, height_);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ax::UniqueGdiObject bitmap(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return false;
    HGDIOBJ previous = ::SelectObject(dc_.get(), bitmap.get());
    if (!initialBitmap_) initialBitmap_ = previous;
    bitmap_ = std::move(bitmap);
    bits_ = static_cast<uint32_t*>(bits);
    width_ = info.bmiHeader.biWidth;
    height_ = -info.bmiHeader.biHeight;
    return true;
}

void GdiCanvas::Clear(const RECT& box) {
    ::GdiFlush();
    for (LONG y = box.top; y < box.bottom; ++y)
        std::fill_n(bits_ + size_t(y) * width_ + box.left, box.right - box.left, 0u);
}

void GdiCanvas::ReadCoverage(const RECT& box, CoverageMask& out) {
    ::GdiFlush();
    out.left = box.left;
    out.top = box.top;
    out.width = box.right - box.left;
    out.height = box.bottom - box.top;
    out.cover.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.cover[size_t(y) * out.width + x] = uint8_t(bits_[size_t(box.top + y) * width_ + box.left + x] >> 8);
}

HFONT GdiCanvas::Font(const DeviceFont& font) {
    int pixels = std::clamp(int(std::lround(font.pixelSize)), 1, 2000);
    std::wstring face = FaceName(font.face);
    std::wstring key = face + L"/" + std::to_wstring(pixels) + (font.bold ? L"b" : L"") + (font.italic ? L"i" : L"");
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        // A negative height asks for the em size, as the movie gives it.
        HFONT created =
            ::CreateFontW(-pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
        it = fonts_.emplace(key, ax::UniqueGdiObject(created)).first;
    }
    return static_cast<HFONT>(it->second.get());
}

TextMetrics GdiCanvas::Measure(const DeviceFont& font, std::u32string_view text) {
    TextMetrics m;
    HFONT f = Font(font);
    if (!dc_ || !f) return m;
    ::SelectObject(dc_.get(), f);
    TEXTMETRICW tm;
    if (::GetTextMetricsW(dc_.get(), &tm)) {
        m.ascent = tm.tmAscent;
        m.descent = tm.tmDescent;
    }
    std::wstring wide = Utf16(text);
    std::vector<INT> ends(wide.size() + 1, 0);
    SIZE size;
    if (!wide.empty() &&
        !::GetTextExtentExPointW(dc_.get(), wide.c_str(), int(wide.size()), 0, nullptr, ends.data(), &size))
        return m;
    // One advance per character: a surrogate pair's second half carries it.
    size_t unit = 0;
    for (char32_t c : text) {
        size_t last = unit + (c >= 0x10000 ? 1 : 0);
        double before = unit ? ends[unit - 1] : 0;
        m.advances.push_back(ends[last] - before);
        unit = last + 1;
    }
    return m;
}

bool GdiCanvas::DrawText(const DeviceFont& font, std::u32string_view text, double x, double y, int width, int height,
                         CoverageMask& out) {
    HFONT f = Font(font);
    if (!f || !Reserve(width, height)) return false;
    ::SelectObject(dc_.get(), f);
    std::wstring wide = Utf16(text);
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(dc_.get(), &tm);
    SIZE extent = {};
    ::GetTextExtentPoint32W(dc_.get(), wide.c_str(), int(wide.size()), &extent);
    int left = int(std::floor(x)) - 2, top = int(std::floor(y)) - tm.tmAscent - 2;
    RECT box = {std::max(left, 0), std::max(top, 0), std::min<LONG>(left + extent.cx + tm.tmOverhang + 6, width),
                std::min<LONG>(top + tm.tmHeight + 4, height)};
    if (box.right <= box.left || box.bottom <= box.top) return false;
    Clear(box);
    ::ExtTextOutW(dc_.get(), int(std::lround(x)), int(std::lround(y)), ETO_CLIPPED, &box, wide.c_str(),
                  UINT(wide.size()), nullptr);
    ReadCoverage(box, out);
    return true;
}

bool GdiCanvas::DrawHairline(std::span<const Point> points, int width, int height, CoverageMask& out) {
    if (points.size() < 2 || !Reserve(width, height)) return false;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    RECT box = {LONG(std::clamp(std::floor(minX) - 1, 0.0, double(width))),
                LONG(std::clamp(std::floor(minY) - 1, 0.0, double(height))),
                LONG(std::clamp(std::ceil(maxX) + 2, 0.0, double(width))),
                LONG(std::clamp(std::ceil(maxY) + 2, 0.0, double(height)))};
    if (box.right <= box.left || box.bottom <= box.top) return true; // off the frame: nothing to draw
    Clear(box);
    HRGN clip = ::CreateRectRgnIndirect(&box);
    ::SelectClipRgn(dc_.get(), clip);
    ::DeleteObject(clip);
    ::MoveToEx(dc_.get(), int(std::floor(points[0].x)), int(std::floor(points[0].y)), nullptr);
    for (size_t i = 1; i < points.size(); ++i)
        ::LineTo(dc_.get(), int(std::floor(points[i].x)), int(std::floor(points[i].y)));
    // LineTo leaves the last pixel out; the stroke includes it.
    const Point& last = points.back();
    ::SetPixelV(dc_.get(), int(std::floor(last.x)), int(std::floor(last.y)), RGB(255, 255, 255));
    ::SelectClipRgn(dc_.get(), nullptr);
    ReadCoverage(box, out);
    return true;
}

} // namespace axplayer
