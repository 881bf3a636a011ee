/*
 * Hosts the Flash ActiveX control through COM. TShockwaveFlash creates the control and wires it to
 * a FlashSite and an event sink. Each wrapper call does nothing when no control exists, so callers
 * need no checks of their own. Destroy undoes Create in reverse and runs from Create and the
 * destructor too, so a second Create replaces the first control. FlashEventSink passes only the
 * FSCommand event on to OnFSCommand; its back pointer is cleared by Detach during Destroy, so
 * events that still arrive reach nothing.
 */
#include "flashhost/flash_control.h"

#include <cstring>

#include "base/error.h"
#include "base/unique_handle.h"
#include "base/win_text.h"

namespace ax {

// Receives the control's events; only FSCommand is handled.
class FlashEventSink final : public IDispatch {
public:
    // The owner is held by plain pointer, neither counted nor owned.
    explicit FlashEventSink(TShockwaveFlash& owner) : owner_(&owner) {}
    void Detach() { owner_ = nullptr; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // Besides IUnknown and IDispatch, the sink answers the control's event interface, which
        // the connection point can ask for when Advise is called.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == axplayer::DIID_ShockwaveFlashEvents) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    // The count starts at 1 for the creator, which ComPtr::Attach takes over in Create; the sink
    // is deleted once the ComPtr and the connection point have both released it.
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // No type information is offered; the control reaches Invoke by dispatch id alone.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        try {
            // Arguments arrive last first: args, then command.
            if (id == axplayer::dispid::FSCommand && owner_ && owner_->OnFSCommand && params && params->cArgs == 2 &&
                params->rgvarg[0].vt == VT_BSTR && params->rgvarg[1].vt == VT_BSTR) {
                // rgvarg holds the arguments in reverse, so index 1 is the command and index 0 its
                // arguments.
                BSTR command = params->rgvarg[1].bstrVal, args = params->rgvarg[0].bstrVal;
                // SysStringLen supplies the length, so embedded zero characters are kept and a
                // null BSTR gives empty text.
                owner_->OnFSCommand(WideToAnsi({command, ::SysStringLen(command)}),
                                    WideToAnsi({args, ::SysStringLen(args)}));
            }
        } catch (...) {
            // An event handler's failure must not travel back into the player.
        }
        // Every call reports success, whether or not the event was handled.
        return S_OK;
    }

private:
    // The private destructor leaves Release as the only way to delete the sink.
    ~FlashEventSink() = default;
    TShockwaveFlash* owner_;
    ULONG refs_ = 1;
};

// The site lives as long as this object, with or without a control, so Bounds, the repaint
// callback and the windowless switch can be set before Create.
TShockwaveFlash::TShockwaveFlash(HWND parent)
    : parent_(parent), site_(ComPtr<FlashSite>::Attach(new FlashSite(parent))) {}

TShockwaveFlash::~TShockwaveFlash() { Destroy(); }

bool TShockwaveFlash::Create() {
    // Running Destroy first lets Create be called again without leaking the earlier control.
    Destroy();
    if (FAILED(::CoCreateInstance(axplayer::CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  object_.put_void())))
        return false;
    // Without the Flash interface the object is dropped, so Exists stays false and every wrapper
    // call does nothing.
    if (FAILED(object_->QueryInterface(axplayer::IID_IShockwaveFlash, flash_.put_void()))) {
        object_.reset();
        return false;
    }
    site_->Control = object_.get();
    object_->SetClientSite(site_.get());
    // InitNew puts the fresh control into its initialised state ahead of any later Load; a failure
    // here is ignored.
    if (auto persist = object_.As<IPersistStreamInit>(IID_IPersistStreamInit)) persist->InitNew();
    // Events are optional: without a connection point Create still succeeds, but OnFSCommand is
    // never called.
    if (auto container = object_.As<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
        if (SUCCEEDED(container->FindConnectionPoint(axplayer::DIID_ShockwaveFlashEvents, eventPoint_.put()))) {
            events_ = ComPtr<FlashEventSink>::Attach(new FlashEventSink(*this));
            // On a failed Advise the point is dropped, so Destroy does not Unadvise a cookie that
            // was never issued; the sink is still detached there.
            if (FAILED(eventPoint_->Advise(events_.get(), &eventCookie_))) eventPoint_.reset();
        }
    }
    return true;
}

void TShockwaveFlash::Destroy() {
    // The event link is cut first so no event arrives during the rest of the teardown; Detach also
    // covers a sink the control may still hold.
    if (eventPoint_) eventPoint_->Unadvise(eventCookie_);
    eventPoint_.reset();
    if (events_) events_->Detach();
    events_.reset();
    view_.reset();
    if (object_) {
        // The control is closed before it loses its client site, and the site forgets the control
        // before the last references go.
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
    }
    site_->Control = nullptr;
    flash_.reset();
    object_.reset();
}

// 0 when there is no control or the call leaves the value untouched.
long TShockwaveFlash::FlashVersion() const {
    long version = 0;
    if (flash_) flash_->FlashVersion(&version);
    return version;
}

// Both names become temporary BSTRs that live until the call returns.
void TShockwaveFlash::SetVariable(const std::string& name, const std::string& value) {
    if (flash_) flash_->SetVariable(Bstr(name).get(), Bstr(value).get());
}

std::optional<std::string> TShockwaveFlash::GetVariable(const std::string& name) const {
    Bstr value;
    if (!flash_ || FAILED(flash_->GetVariable(Bstr(name).get(), value.put()))) return std::nullopt;
    return value.Ansi();
}

void TShockwaveFlash::SetScale(const wchar_t* scale) {
    if (flash_) flash_->put_Scale(Bstr(scale).get());
}

void TShockwaveFlash::TCallLabel(const std::string& target, const std::string& label) {
    if (flash_) flash_->TCallLabel(Bstr(target).get(), Bstr(label).get());
}

void TShockwaveFlash::Play() {
    if (flash_) flash_->Play();
}

void TShockwaveFlash::Stop() {
    if (flash_) flash_->Stop();
}

void TShockwaveFlash::Back() {
    if (flash_) flash_->Back();
}

void TShockwaveFlash::Forward() {
    if (flash_) flash_->Forward();
}

void TShockwaveFlash::Rewind() {
    if (flash_) flash_->Rewind();
}

bool TShockwaveFlash::Playing() const {
    VARIANT_BOOL playing = VARIANT_FALSE;
    if (flash_) flash_->get_Playing(&playing);
    return playing != VARIANT_FALSE;
}

void TShockwaveFlash::SetZoomRect(long left, long top, long right, long bottom) {
    if (flash_) flash_->SetZoomRect(left, top, right, bottom);
}

void TShockwaveFlash::SetWMode(const wchar_t* mode) {
    if (flash_) flash_->put_WMode(Bstr(mode).get());
}

void TShockwaveFlash::SetBackgroundColor(long rgb) {
    if (flash_) flash_->put_BackgroundColor(rgb);
}

void TShockwaveFlash::SetQuality(int quality) {
    if (flash_) flash_->put_Quality(quality);
}

void TShockwaveFlash::SetQuality2(const wchar_t* quality) {
    if (flash_) flash_->put_Quality2(Bstr(quality).get());
}

void TShockwaveFlash::SetLoop(bool loop) {
    if (flash_) flash_->put_Loop(loop ? VARIANT_TRUE : VARIANT_FALSE);
}

bool TShockwaveFlash::Loop() const {
    VARIANT_BOOL loop = VARIANT_FALSE;
    if (flash_) flash_->get_Loop(&loop);
    return loop != VARIANT_FALSE;
}

std::wstring TShockwaveFlash::Quality2() const {
    BSTR quality = nullptr;
    // get_Quality2 hands over a BSTR the caller must free, so it is copied into the result and
    // then released.
    if (!flash_ || FAILED(flash_->get_Quality2(&quality)) || !quality) return {};
    std::wstring text(quality, ::SysStringLen(quality));
    ::SysFreeString(quality);
    return text;
}

void TShockwaveFlash::Zoom(int factor) {
    if (flash_) flash_->Zoom(factor);
}

void TShockwaveFlash::SetMenu(bool menu) {
    if (flash_) flash_->put_Menu(menu ? VARIANT_TRUE : VARIANT_FALSE);
}

int TShockwaveFlash::ScaleMode() const {
    int mode = 0;
    if (flash_) flash_->get_ScaleMode(&mode);
    return mode;
}

void TShockwaveFlash::LoadMovie(GlobalStream& movie) {
    // FreeBlock frees the block on every way out, the early returns included.
    struct FreeBlock {
        GlobalStream& movie;
        ~FreeBlock() { movie.Free(); }
    } freeAfterwards{movie};
    // The first 8 bytes are reserved for the header, so smaller blocks cannot be loaded.
    if (!object_ || !movie.Handle() || movie.Size() < 8) return;
    {
        GlobalLockGuard data(movie.Handle());
        // The header written over the reserved bytes is the marker value and then the length of
        // the data after them: a 1008-byte block gets 1000.
        const uint32_t magic = 0x55665566, length = uint32_t(movie.Size() - 8);
        std::memcpy(data.data(), &magic, 4);
        std::memcpy(data.data() + 4, &length, 4);
    }
    ComPtr<IStream> stream;
    // FALSE leaves the memory block to FreeBlock rather than to the stream.
    if (FAILED(::CreateStreamOnHGlobal(movie.Handle(), FALSE, stream.put()))) return;
    ULARGE_INTEGER size;
    size.QuadPart = movie.Size();
    stream->SetSize(size); // the block may be larger than what was written
    if (auto persist = object_.As<IPersistStreamInit>(IID_IPersistStreamInit)) persist->Load(stream.get());
}

void TShockwaveFlash::Activate(const RECT& bounds) {
    if (!object_) return;
    site_->Bounds = bounds;
    // The control is activated inside the parent window at the given rectangle, which the site
    // also keeps.
    object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, parent_, &bounds);
}

void TShockwaveFlash::DropWindow() {
    if (object_) object_->Close(OLECLOSE_NOSAVE);
}

void TShockwaveFlash::SetBounds(const RECT& bounds) {
    site_->Bounds = bounds;
    // The clip rectangle is wide enough that only the control's own bounds limit it.
    RECT clip{0, 0, 32767, 32767};
    // Without an in-place object the new bounds are only stored, and the next Activate uses them.
    if (IOleInPlaceObject* inPlace = site_->InPlaceObject()) inPlace->SetObjectRects(&bounds, &clip);
}

void TShockwaveFlash::UIDeactivate() {
    if (IOleInPlaceObject* inPlace = site_->InPlaceObject()) inPlace->UIDeactivate();
}

void TShockwaveFlash::UIActivate() {
    if (object_) object_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site_.get(), 0, parent_, &site_->Bounds);
}

void TShockwaveFlash::DocWindowActivate(bool active) {
    // Only a UI-active control is told; otherwise the call does nothing.
    if (site_->UIActive())
        if (IOleInPlaceActiveObject* object = site_->ActiveObject()) object->OnDocWindowActivate(active);
}

void TShockwaveFlash::FrameWindowActivate(bool active) {
    if (site_->UIActive())
        if (IOleInPlaceActiveObject* object = site_->ActiveObject()) object->OnFrameWindowActivate(active);
}

HWND TShockwaveFlash::Window() const {
    HWND window = nullptr;
    // The window stays null when the control is not in place or is windowless.
    if (IOleInPlaceObject* inPlace = site_->InPlaceObject()) inPlace->GetWindow(&window);
    return window;
}

IOleInPlaceObjectWindowless* TShockwaveFlash::WindowlessObject() const { return site_->WindowlessObject(); }

void TShockwaveFlash::Draw(HDC dc, const RECT& bounds) {
    if (!object_) return;
    // The drawing interface is asked for once and kept in view_ until Destroy; a control without
    // one makes Draw throw.
    if (!view_ && FAILED(object_->QueryInterface(IID_IViewObjectEx, view_.put_void())))
        throw Error("The Flash control offers no drawing interface");
    RECTL r{bounds.left, bounds.top, bounds.right, bounds.bottom};
    // Index -1 draws the whole content, stretched to the bounds given.
    view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &r, nullptr, nullptr, 0);
}

void TShockwaveFlash::OleDrawInto(HDC dc, const RECT& bounds) {
    // OleDraw looks up the object's view interface on each call, so nothing is cached here.
    if (object_) ::OleDraw(object_.get(), DVASPECT_CONTENT, dc, &bounds);
}

} // namespace ax
