/*
 * Gives the control's tests a small in-process container. TestSite answers the control's site
 * queries from the host window and its public fields, and records invalidations, capture and
 * whether activation was windowless. EventSink stores each dispatched event with its arguments as
 * text. Dib32 is a 32-bit frame buffer that can be drawn through its DC or written pixel by pixel.
 * RawStream and MovieStream build memory streams rewound for Load, and PumpMessages and
 * MakeHostWindow supply the thread's message loop and parent window.
 */
#include "test_host.h"

#include <stdexcept>

namespace axplayer::testing {

STDMETHODIMP TestSite::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // Both IUnknown and IOleClientSite resolve to the IOleClientSite base, so every IUnknown query
    // yields the same pointer; the whole in-place site chain shares the windowless vtable.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite || iid == IID_IOleInPlaceSiteEx ||
             iid == IID_IOleInPlaceSiteWindowless)
        *object = static_cast<IOleInPlaceSiteWindowless*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

STDMETHODIMP TestSite::GetWindow(HWND* window) {
    *window = window_;
    // A null window is still written out before E_FAIL is returned.
    return window_ ? S_OK : E_FAIL;
}

STDMETHODIMP TestSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT rect,
                                        LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    *frame = nullptr;
    *document = nullptr;
    *rect = position;
    *clip = {0, 0, 32767, 32767};
    // The frame info names the host window as frame and carries no accelerator table.
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP TestSite::OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) {
    if (noRedraw) *noRedraw = FALSE;
    // Tests read this to check whether the control chose windowless activation.
    activatedWindowless = (flags & ACTIVATE_WINDOWLESS) != 0;
    return S_OK;
}

STDMETHODIMP TestSite::GetDC(LPCRECT, DWORD, HDC* dc) {
    *dc = ::GetDC(window_);
    return S_OK;
}

STDMETHODIMP TestSite::ReleaseDC(HDC dc) {
    ::ReleaseDC(window_, dc);
    return S_OK;
}

std::vector<EventSink::Event> EventSink::Named(DISPID id) const {
    std::vector<Event> result;
    for (const Event& event : events)
        if (event.id == id) result.push_back(event);
    return result;
}

STDMETHODIMP EventSink::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP EventSink::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

STDMETHODIMP EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    Event event{id, {}};
    // DISPPARAMS stores arguments last-first, so counting down restores declaration order: with
    // cArgs 2, rgvarg[1] is taken first. An argument that cannot become a BSTR is dropped,
    // shifting the later ones.
    for (UINT i = params->cArgs; i-- > 0;) {
        VARIANT text;
        ::VariantInit(&text);
        if (SUCCEEDED(::VariantChangeType(&text, &params->rgvarg[i], 0, VT_BSTR)))
            event.args.emplace_back(V_BSTR(&text), ::SysStringLen(V_BSTR(&text)));
        ::VariantClear(&text);
    }
    // The event is stored before onEvent runs, so the callback already finds it in events.
    events.push_back(event);
    if (onEvent) onEvent(event);
    return S_OK;
}

Dib32::Dib32(int width, int height, bool bottomUp) : width_(width), height_(height), bottomUp_(bottomUp) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down DIB, whose first row in memory is the top.
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_.reset(::CreateCompatibleDC(nullptr));
    bitmap_.reset(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc_ || !bitmap_ || !bits) throw std::runtime_error("CreateDIBSection failed");
    bits_ = static_cast<uint32_t*>(bits);
    ::SelectObject(dc_.get(), bitmap_.get());
}

uint32_t& Dib32::At(int x, int y) {
    // Bottom-up rows are stored last-first: with height 4, y 0 maps to row 3.
    int row = bottomUp_ ? height_ - 1 - y : y;
    return bits_[row * width_ + x];
}

void Dib32::Fill(uint32_t value) {
    ::GdiFlush();
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = value;
}

ax::ComPtr<IStream> RawStream(std::span<const uint8_t> bytes) {
    ax::ComPtr<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) throw std::runtime_error("CreateStreamOnHGlobal");
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    LARGE_INTEGER start = {};
    // Rewinds so the reader starts at the first byte instead of the end just written.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

ax::ComPtr<IStream> MovieStream(std::span<const uint8_t> swf) {
    std::vector<uint8_t> bytes = {0x66, 0x55, 0x66, 0x55};
    uint32_t length = static_cast<uint32_t>(swf.size());
    // The length is written little-endian: 0x1234 becomes 34 12 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), swf.begin(), swf.end());
    return RawStream(bytes);
}

void PumpMessages(DWORD milliseconds) {
    DWORD end = ::GetTickCount() + milliseconds;
    // The signed difference still ends the loop correctly when GetTickCount wraps past zero.
    while (static_cast<LONG>(end - ::GetTickCount()) > 0) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

ax::UniqueWindow MakeHostWindow() {
    // Without WS_VISIBLE the popup is never shown.
    return ax::UniqueWindow(::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 300, 300,
                                              nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
}

} // namespace axplayer::testing
