#pragma once
// A minimal container for the control: a client site that can offer or refuse
// windowless activation, an event sink, a 32-bit frame buffer and the stream
// hosts hand to IPersistStreamInit::Load.
#include <windows.h>
#include <gtest/gtest.h>
#include <ocidl.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "base/unique_handle.h"
#include "shockwave_flash.h"

namespace axplayer::testing {

class TestSite final : public IOleClientSite, public IOleInPlaceSiteWindowless {
public:
    explicit TestSite(HWND window) : window_(window) {}

    bool allowWindowless = true;
    int invalidations = 0;
    RECT lastInvalidated = {};
    bool activatedWindowless = false;
    bool hasCapture = false;
    RECT position = {10, 20, 110, 120};

    // IUnknown; the test owns the site and keeps it beyond the control.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return S_OK; }
    STDMETHODIMP RequestUIActivate() override { return S_OK; }

    // IOleInPlaceSiteWindowless
    STDMETHODIMP CanWindowlessActivate() override { return allowWindowless ? S_OK : S_FALSE; }
    STDMETHODIMP GetCapture() override { return hasCapture ? S_OK : S_FALSE; }
    STDMETHODIMP SetCapture(BOOL capture) override {
        hasCapture = capture != FALSE;
        return S_OK;
    }
    STDMETHODIMP GetFocus() override { return S_OK; }
    STDMETHODIMP SetFocus(BOOL) override { return S_OK; }
    STDMETHODIMP GetDC(LPCRECT, DWORD, HDC* dc) override;
    STDMETHODIMP ReleaseDC(HDC dc) override;
    STDMETHODIMP InvalidateRect(LPCRECT rect, BOOL) override {
        ++invalidations;
        lastInvalidated = rect ? *rect : position;
        return S_OK;
    }
    STDMETHODIMP InvalidateRgn(HRGN, BOOL) override {
        ++invalidations;
        return S_OK;
    }
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return S_OK; }
    STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_OK; }

private:
    HWND window_;
};

// Records the events the control raises.
class EventSink final : public IDispatch {
public:
    struct Event {
        DISPID id;
        std::vector<std::wstring> args; // in declaration order, as text
    };
    std::vector<Event> events;
    // Called with each event as it arrives, while the control waits for it.
    std::function<void(const Event&)> onEvent;

    std::vector<Event> Named(DISPID id) const;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
};

// A DIB section selected into a memory DC, as hosts keep their frame buffer.
class Dib32 {
public:
    Dib32(int width, int height, bool bottomUp = true);
    HDC dc() const { return dc_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Pixel (x, y) of the image, y counted from the top.
    uint32_t& At(int x, int y);
    void Fill(uint32_t value);

private:
    int width_, height_;
    bool bottomUp_;
    uint32_t* bits_ = nullptr;
    // The DC goes first, releasing the bitmap it holds.
    ax::UniqueGdiObject bitmap_;
    ax::UniqueDC dc_;
};

// The stream a host hands to Load: 66 55 66 55, the SWF length, the SWF.
ax::ComPtr<IStream> MovieStream(std::span<const uint8_t> swf);
// Any bytes, for malformed streams.
ax::ComPtr<IStream> RawStream(std::span<const uint8_t> bytes);

// Runs the thread's messages for the given time.
void PumpMessages(DWORD milliseconds);

// A hidden top-level window to parent the control.
ax::UniqueWindow MakeHostWindow();

// A BSTR owned for the length of a call.
struct Bstr {
    BSTR value;
    explicit Bstr(const wchar_t* text = nullptr) : value(text ? ::SysAllocString(text) : nullptr) {}
    ~Bstr() { ::SysFreeString(value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    std::wstring str() const { return value ? std::wstring(value, ::SysStringLen(value)) : std::wstring(); }
};

// A container holding a control: its window, site and event sink, and the
// interfaces it uses. A fixture creates `flash`, then calls QueryInterfaces.
class HostedControlTest : public ::testing::Test {
protected:
    void QueryInterfaces() {
        persist = flash.As<IPersistStreamInit>(IID_IPersistStreamInit);
        ole = flash.As<IOleObject>(IID_IOleObject);
        view = flash.As<IViewObjectEx>(IID_IViewObjectEx);
        windowless = flash.As<IOleInPlaceObjectWindowless>(IID_IOleInPlaceObjectWindowless);
        ASSERT_TRUE(persist && ole && view && windowless);
    }
    void TearDown() override {
        if (ole) {
            ole->Close(OLECLOSE_NOSAVE);
            ole->SetClientSite(nullptr);
        }
        windowless.reset();
        view.reset();
        ole.reset();
        persist.reset();
        flash.reset();
    }

    // The container outlives the control, which holds on to site and sink.
    ax::UniqueWindow host = MakeHostWindow();
    TestSite site{host.get()};
    EventSink sink;
    ax::ComPtr<IShockwaveFlash> flash;
    ax::ComPtr<IPersistStreamInit> persist;
    ax::ComPtr<IOleObject> ole;
    ax::ComPtr<IViewObjectEx> view;
    ax::ComPtr<IOleInPlaceObjectWindowless> windowless;
};

} // namespace axplayer::testing
