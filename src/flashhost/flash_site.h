#pragma once
// The container side of the Flash control: client site, windowless in-place
// site, frame and control site. The player asks it for repaints, the mouse
// capture and device contexts; all of them lead to the main window.
#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <functional>

#include "base/com_ptr.h"

namespace ax {

class FlashSite final : public IOleClientSite,
                        public IOleInPlaceSiteWindowless,
                        public IOleInPlaceFrame,
                        public IOleControlSite {
public:
    explicit FlashSite(HWND parent) : parent_(parent) {}

    // Until set, the site refuses windowless activation and the player makes
    // a window of its own.
    bool WindowlessSwitch = false;
    // The control's rectangle in the parent's client area.
    RECT Bounds{0, 0, 0, 0};
    // Called after a repaint request, before the parent is invalidated.
    UINT InvalidateNotifyMessage = WM_USER + 1;
    // Told of every repaint request before the parent is invalidated, with
    // the rectangle asked for in the parent's client area (null: all of it):
    // the frame renderer draws the movie anew only then, and only there.
    std::function<void(const RECT* rect)> RepaintAsked;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override;

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override;
    STDMETHODIMP GetContainer(IOleContainer** out) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and the frame)
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override;
    STDMETHODIMP OnUIActivate() override;
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override;
    STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override;
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override;

    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return S_OK; }
    STDMETHODIMP RequestUIActivate() override { return S_OK; }

    // IOleInPlaceSiteWindowless
    STDMETHODIMP CanWindowlessActivate() override { return WindowlessSwitch ? S_OK : S_FALSE; }
    STDMETHODIMP GetCapture() override { return ::GetCapture() == parent_ ? S_OK : S_FALSE; }
    STDMETHODIMP SetCapture(BOOL capture) override;
    STDMETHODIMP GetFocus() override { return S_OK; }
    STDMETHODIMP SetFocus(BOOL) override;
    STDMETHODIMP GetDC(LPCRECT rect, DWORD flags, HDC* dc) override;
    STDMETHODIMP ReleaseDC(HDC dc) override;
    STDMETHODIMP InvalidateRect(LPCRECT rect, BOOL erase) override;
    STDMETHODIMP InvalidateRgn(HRGN region, BOOL erase) override;
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return S_OK; }
    STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch** out) override;
    STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

    // The in-place object of the player while it is active.
    IOleInPlaceObject* InPlaceObject() const { return inPlace_.get(); }
    // The same object's windowless entry, when it activated windowless.
    IOleInPlaceObjectWindowless* WindowlessObject() const { return windowless_.get(); }
    // The object's active side, for the frame's activation notices.
    IOleInPlaceActiveObject* ActiveObject() const { return active_.get(); }
    // The control is the form's active OLE control: its user interface is up.
    bool UIActive() const { return uiActive_; }
    // The control asked for the keyboard focus: the form's active control.
    bool HasFocus() const { return hasFocus_; }
    // The control this site serves; not owned, the control holds its site.
    IOleObject* Control = nullptr;

private:
    ~FlashSite() = default;
    void TakeInPlaceObject(bool windowless);

    HWND parent_;
    ULONG refs_ = 1;
    ComPtr<IOleInPlaceObject> inPlace_;
    ComPtr<IOleInPlaceObjectWindowless> windowless_;
    ComPtr<IOleInPlaceActiveObject> active_;
    bool uiActive_ = false;
    bool hasFocus_ = false;
};

} // namespace ax
