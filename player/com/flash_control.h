/*
 * Declares the control object a container creates through the class factory: one C++ object
 * implements every interface it hands out, and QueryInterface returns the matching base pointer,
 * with IShockwaveFlash standing for IUnknown and IDispatch. Movie work runs on a frame timer owned
 * by a hidden window whose handler calls OnFrameTimer, which ticks player_, pumps audio_, redraws
 * through AfterPlayerCall and stops the timer once the movie is idle; WakeFrameTimer starts it
 * again. hostCommandDepth_ is the state those paths share: while the host handles an FSCommand
 * event, frames are skipped, redraws wait and a retired player stays alive.
 */
#pragma once
// The ShockwaveFlash ActiveX control: one COM object per control instance
// that owns a MoviePlayer and connects it to its container.
#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/com_ptr.h"
#include "base/unique_handle.h"
#include "wave_out_audio.h"
#include "engine/movie_player.h"
#include "flash_events.h"
#include "frame_picture.h"
#include "gdi_canvas.h"
#include "routed_window.h"
#include "shockwave_flash.h"

namespace axplayer {

// Creates a control and queries it for iid (the class factory's work).
HRESULT CreateFlashControl(REFIID iid, void** object);

// IOleWindow and IOleInPlaceObject are reached through IOleInPlaceObjectWindowless, and
// IViewObject and IViewObject2 through IViewObjectEx, since each derives from the other; IUnknown
// always comes back as the IShockwaveFlash pointer, so the object's identity is the same for every
// query.
class FlashControl final : public IShockwaveFlash,
                           public IOleObject,
                           public IOleInPlaceObjectWindowless,
                           public IOleInPlaceActiveObject,
                           public IOleControl,
                           public IViewObjectEx,
                           public IPersistStreamInit,
                           public IConnectionPointContainer {
public:
    // Takes a module lock for the object's whole life, so DllCanUnloadNow answers S_FALSE while
    // any control exists, and builds the two message handlers, which capture this.
    FlashControl();
    // Gives the module lock back.
    ~FlashControl();
    // Not copyable: the handlers capture this and frameTimerHandler_'s address is handed to
    // CreateRoutedWindow, so a copy would route messages to the original.
    FlashControl(const FlashControl&) = delete;
    FlashControl& operator=(const FlashControl&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    // Deletes the object when the count reaches zero and returns the count after the decrement;
    // after a zero the object must not be touched.
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch (flash_dispatch.cpp)
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override;

    // IShockwaveFlash (flash_properties.cpp)
    STDMETHODIMP get_ReadyState(long* state) override;
    STDMETHODIMP get_TotalFrames(long* frames) override;
    STDMETHODIMP get_Playing(VARIANT_BOOL* playing) override;
    STDMETHODIMP put_Playing(VARIANT_BOOL playing) override;
    STDMETHODIMP get_Quality(int* quality) override;
    STDMETHODIMP put_Quality(int quality) override;
    STDMETHODIMP get_ScaleMode(int* mode) override;
    STDMETHODIMP put_ScaleMode(int mode) override;
    STDMETHODIMP get_AlignMode(int* mode) override;
    STDMETHODIMP put_AlignMode(int mode) override;
    STDMETHODIMP get_BackgroundColor(long* color) override;
    STDMETHODIMP put_BackgroundColor(long color) override;
    STDMETHODIMP get_Loop(VARIANT_BOOL* loop) override;
    STDMETHODIMP put_Loop(VARIANT_BOOL loop) override;
    STDMETHODIMP get_Movie(BSTR* url) override;
    STDMETHODIMP put_Movie(BSTR url) override;
    STDMETHODIMP get_FrameNum(long* frame) override;
    STDMETHODIMP put_FrameNum(long frame) override;
    STDMETHODIMP SetZoomRect(long left, long top, long right, long bottom) override;
    STDMETHODIMP Zoom(int factor) override;
    STDMETHODIMP Pan(long x, long y, int mode) override;
    STDMETHODIMP Play() override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Back() override;
    STDMETHODIMP Forward() override;
    STDMETHODIMP Rewind() override;
    STDMETHODIMP StopPlay() override;
    STDMETHODIMP GotoFrame(long frame) override;
    STDMETHODIMP CurrentFrame(long* frame) override;
    STDMETHODIMP IsPlaying(VARIANT_BOOL* playing) override;
    STDMETHODIMP PercentLoaded(long* percent) override;
    STDMETHODIMP FrameLoaded(long frame, VARIANT_BOOL* loaded) override;
    STDMETHODIMP FlashVersion(long* version) override;
    STDMETHODIMP get_WMode(BSTR* mode) override;
    STDMETHODIMP put_WMode(BSTR mode) override;
    STDMETHODIMP get_SAlign(BSTR* align) override;
    STDMETHODIMP put_SAlign(BSTR align) override;
    STDMETHODIMP get_Menu(VARIANT_BOOL* menu) override;
    STDMETHODIMP put_Menu(VARIANT_BOOL menu) override;
    STDMETHODIMP get_Base(BSTR* base) override;
    STDMETHODIMP put_Base(BSTR base) override;
    STDMETHODIMP get_Scale(BSTR* scale) override;
    STDMETHODIMP put_Scale(BSTR scale) override;
    STDMETHODIMP get_DeviceFont(VARIANT_BOOL* deviceFont) override;
    STDMETHODIMP put_DeviceFont(VARIANT_BOOL deviceFont) override;
    STDMETHODIMP get_EmbedMovie(VARIANT_BOOL* embed) override;
    STDMETHODIMP put_EmbedMovie(VARIANT_BOOL embed) override;
    STDMETHODIMP get_BGColor(BSTR* color) override;
    STDMETHODIMP put_BGColor(BSTR color) override;
    STDMETHODIMP get_Quality2(BSTR* quality) override;
    STDMETHODIMP put_Quality2(BSTR quality) override;
    STDMETHODIMP LoadMovie(int layer, BSTR url) override;
    STDMETHODIMP TGotoFrame(BSTR target, long frame) override;
    STDMETHODIMP TGotoLabel(BSTR target, BSTR label) override;
    STDMETHODIMP TCurrentFrame(BSTR target, long* frame) override;
    STDMETHODIMP TCurrentLabel(BSTR target, BSTR* label) override;
    STDMETHODIMP TPlay(BSTR target) override;
    STDMETHODIMP TStopPlay(BSTR target) override;
    STDMETHODIMP SetVariable(BSTR name, BSTR value) override;
    STDMETHODIMP GetVariable(BSTR name, BSTR* value) override;
    STDMETHODIMP TSetProperty(BSTR target, int property, BSTR value) override;
    STDMETHODIMP TGetProperty(BSTR target, int property, BSTR* value) override;
    STDMETHODIMP TCallFrame(BSTR target, int frame) override;
    STDMETHODIMP TCallLabel(BSTR target, BSTR label) override;
    STDMETHODIMP TSetPropertyNum(BSTR target, int property, double value) override;
    STDMETHODIMP TGetPropertyNum(BSTR target, int property, double* value) override;
    STDMETHODIMP TGetPropertyAsNumber(BSTR target, int property, double* value) override;
    STDMETHODIMP get_SWRemote(BSTR* remote) override;
    STDMETHODIMP put_SWRemote(BSTR remote) override;
    STDMETHODIMP get_FlashVars(BSTR* vars) override;
    STDMETHODIMP put_FlashVars(BSTR vars) override;
    STDMETHODIMP get_AllowScriptAccess(BSTR* access) override;
    STDMETHODIMP put_AllowScriptAccess(BSTR access) override;
    STDMETHODIMP get_MovieData(BSTR* data) override;
    STDMETHODIMP put_MovieData(BSTR data) override;
    STDMETHODIMP get_InlineData(IUnknown** data) override;
    STDMETHODIMP put_InlineData(IUnknown* data) override;
    STDMETHODIMP get_SeamlessTabbing(VARIANT_BOOL* seamless) override;
    STDMETHODIMP put_SeamlessTabbing(VARIANT_BOOL seamless) override;
    STDMETHODIMP EnforceLocalSecurity() override;
    STDMETHODIMP get_Profile(VARIANT_BOOL* profile) override;
    STDMETHODIMP put_Profile(VARIANT_BOOL profile) override;
    STDMETHODIMP get_ProfileAddress(BSTR* address) override;
    STDMETHODIMP put_ProfileAddress(BSTR address) override;
    STDMETHODIMP get_ProfilePort(long* port) override;
    STDMETHODIMP put_ProfilePort(long port) override;
    STDMETHODIMP CallFunction(BSTR request, BSTR* response) override;
    STDMETHODIMP SetReturnValue(BSTR value) override;
    STDMETHODIMP DisableLocalSecurity() override;
    STDMETHODIMP get_AllowNetworking(BSTR* networking) override;
    STDMETHODIMP put_AllowNetworking(BSTR networking) override;
    STDMETHODIMP get_AllowFullScreen(BSTR* fullScreen) override;
    STDMETHODIMP put_AllowFullScreen(BSTR fullScreen) override;

    // IOleObject (flash_ole.cpp)
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD which, IMoniker* moniker) override;
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
    STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT posRect) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
    STDMETHODIMP Update() override;
    STDMETHODIMP IsUpToDate() override;
    STDMETHODIMP GetUserClassID(CLSID* clsid) override;
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* userType) override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    // IOleObject's GetExtent; IViewObject2's overload below takes an index and a device and is a
    // separate override.
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP Unadvise(DWORD connection) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceObjectWindowless (flash_ole.cpp)
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override;
    // Windowless containers pass the control's messages through here, since it then has no window_
    // of its own to receive them.
    STDMETHODIMP OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    STDMETHODIMP GetDropTarget(IDropTarget** target) override;

    // IOleInPlaceActiveObject (flash_ole.cpp)
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
    STDMETHODIMP EnableModeless(BOOL enable) override;

    // IOleControl (flash_ole.cpp)
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
    STDMETHODIMP OnMnemonic(MSG* msg) override;
    STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
    STDMETHODIMP FreezeEvents(BOOL freeze) override;

    // IViewObject, IViewObject2, IViewObjectEx (flash_view.cpp)
    STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDevice, HDC dc,
                      LPCRECTL bounds, LPCRECTL metafileBounds, BOOL(STDMETHODCALLTYPE* continueFn)(ULONG_PTR),
                      ULONG_PTR continueArg) override;
    STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDevice,
                             LOGPALETTE** colors) override;
    STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
    STDMETHODIMP Unfreeze(DWORD freeze) override;
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;
    STDMETHODIMP GetRect(DWORD aspect, LPRECTL rect) override;
    STDMETHODIMP GetViewStatus(DWORD* status) override;
    STDMETHODIMP QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT point, LONG closeHint, DWORD* hitResult) override;
    STDMETHODIMP QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT rect, LONG closeHint, DWORD* hitResult) override;
    STDMETHODIMP GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, HDC targetDevice,
                                  DVEXTENTINFO* extentInfo, LPSIZEL size) override;

    // IPersist, IPersistStreamInit (flash_persist.cpp)
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(LPSTREAM stream) override;
    STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override;

    // IConnectionPointContainer (flash_ole.cpp)
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

private:
    // Quality names as Quality2 spells them.
    enum class QualityLevel { Low, Medium, High, Best, AutoLow, AutoHigh };

    // flash_persist.cpp: movie lifetime.
    HRESULT LoadMovieBytes(std::vector<uint8_t> bytes);
    HRESULT LoadMovieFile(const std::wstring& url);
    HRESULT ReadUrlFile(const std::wstring& url, std::vector<uint8_t>& bytes) const;
    static bool ReadMapped(HANDLE file, std::vector<uint8_t>& bytes);
    void HandleGetUrl(const std::string& url, const std::string& target);
    std::wstring ResolveUrl(const std::wstring& url) const;

    // flash_ole.cpp: activation and input.
    HRESULT InPlaceActivate(LONG verb, HWND parent, LPCRECT posRect);
    HRESULT UIActivate();
    std::optional<LRESULT> HandleInput(UINT message, WPARAM wParam, LPARAM lParam);
    // windowHandler_ forwards each message of the control's window here; an empty result means the
    // message was not handled.
    std::optional<LRESULT> HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ShowContextMenu(POINT screenPoint);
    bool RunMenuCommand(UINT command);
    void SetMouseCapture(bool capture);
    POINT ToControlPoint(LPARAM lParam) const;

    // Runs one frame on the frame timer and asks for a repaint when needed;
    // a movie at rest stops the timer until the next call or input.
    void OnFrameTimer();
    // Creates the hidden timer window on first use and sets the timer to the movie's period,
    // truncated: 24 frames a second give trunc(1000 / 24) = 41 ms, no player or a rate of 0 gives
    // 83 ms, and a rate above 1000 gives 0, raised to 1 ms. Calling it again replaces the running
    // timer's period; if the window cannot be created, no timer is set and the resting flag is
    // left as it was.
    void StartFrameTimer();
    // Restarts only a timer that OnFrameTimer stopped; a running timer keeps its period.
    void WakeFrameTimer();
    // Calls picture_.Forget and asks for the whole control to be repainted, trying the windowless
    // site, then window_, then the view advise sink. InvalidateChanged falls back to this with no
    // site or window, or with no area; for a site it shifts by position_: changed (10,10)-(20,20)
    // at position (100,50) becomes (110,60)-(120,70).
    void Invalidate();
    // Redraws the picture and asks the container to repaint what changed.
    void InvalidateChanged();
    // After each call into the movie: wakes the frame timer and redraws.
    void AfterPlayerCall();
    // Lets the movie go, or keeps it until the host has handled the command
    // it is sending and the movie's actions have returned.
    void RetirePlayer();

    // flash_view.cpp: drawing.
    void DrawInto(HDC dc, RECT bounds);
    // Draws the movie over the target's pixels.
    void RenderFrame(FrameDib& target);
    // Returns the changed area in picture pixels, relative to the control's top-left; an empty
    // result means nothing visible changed and no repaint is asked for.
    PixelRect RedrawPicture(int width, int height);
    // The part (in picture pixels) of the picture over the pixels at topLeft.
    void CompositePicture(uint32_t* topLeft, int rowStepWords, const RECT& part) const;
    bool Opaque() const;
    uint32_t BackgroundArgb() const;
    int EngineQuality() const;

    // The creation reference: CreateFlashControl queries for the caller's interface and then
    // releases this one, so a failed query deletes the new object.
    LONG refCount_ = 1;
    FlashEvents events_{this};

    // The movie and what the host asked of it before and after loading.
    WaveOutAudio audio_;
    // Null when no movie is loaded; OnFrameTimer then only clears retired players. RetirePlayer
    // may move it into retiredPlayers_.
    std::unique_ptr<MoviePlayer> player_;
    // Filled only while hostCommandDepth_ is above zero; emptied by the next RetirePlayer or frame
    // tick that runs outside a host command.
    std::vector<std::unique_ptr<MoviePlayer>> retiredPlayers_;
    // Any nonzero value makes OnFrameTimer return at once, AfterPlayerCall skip its redraw and
    // RetirePlayer keep the player.
    int hostCommandDepth_ = 0; // FSCommand events the host is handling
    FramePicture picture_; // the current frame at the control's size
    FrameDib scratch_;     // frames drawn at another size or for another DC
    std::shared_ptr<GdiCanvas> canvas_ = std::make_shared<GdiCanvas>();
    std::vector<uint8_t> movieBytes_;
    std::vector<std::pair<std::string, std::string>> pendingVariables_;
    long readyState_ = READYSTATE_COMPLETE;

    // Properties.
    bool playing_ = true;
    bool loop_ = true;
    bool menu_ = true;
    bool deviceFont_ = false;
    bool embedMovie_ = false;
    QualityLevel quality_ = QualityLevel::High;
    int scaleMode_ = 0;
    int alignMode_ = 0;
    long backgroundColor_ = -1;
    std::wstring wmode_ = L"Window";
    std::wstring movieUrl_, salign_, base_, scale_ = L"ShowAll", flashVars_, allowScriptAccess_ = L"sameDomain";

    // Container.
    ax::ComPtr<IOleClientSite> clientSite_;
    ax::ComPtr<IOleInPlaceSite> inPlaceSite_;
    // Used for repaint requests only when windowless_ is also set; its rectangles are in container
    // coordinates, hence the offset by position_.
    ax::ComPtr<IOleInPlaceSiteWindowless> windowlessSite_;
    ax::ComPtr<IOleInPlaceFrame> inPlaceFrame_;
    ax::ComPtr<IOleAdviseHolder> oleAdviseHolder_;
    // Last resort for Invalidate: gets OnViewChange for the content aspect when there is neither a
    // windowless site nor a window.
    ax::ComPtr<IAdviseSink> viewAdviseSink_;
    DWORD viewAdviseAspects_ = 0;
    DWORD viewAdviseFlags_ = 0;
    bool inPlaceActive_ = false;
    bool uiActive_ = false;
    bool windowless_ = false;
    bool mouseCaptured_ = false;
    int zoomDepth_ = 0; // zoom-in steps taken through the context menu
    // The control's rectangle in the container; its width and height size the picture, and a width
    // or height of zero or less sends InvalidateChanged to a full Invalidate.
    RECT position_ = {0, 0, 0, 0};
    SIZEL extent_ = {0, 0}; // HIMETRIC

    // Handlers come before their windows: a window is destroyed first.
    MessageHandler windowHandler_;
    // Answers only WM_TIMER with kFrameTimerId by running OnFrameTimer; any other message gets no
    // result. Its address is passed to CreateRoutedWindow, so it must not move while the window
    // lives.
    MessageHandler frameTimerHandler_;
    // The control's own window when not windowless; InvalidateChanged gives it client-relative
    // rectangles, unlike the site.
    ax::UniqueWindow window_;
    // Created by the first StartFrameTimer and never shown; every later call reuses it.
    ax::UniqueWindow frameTimerWindow_;
    // Set only by OnFrameTimer right after KillTimer and cleared by StartFrameTimer;
    // WakeFrameTimer reads it to decide whether to restart.
    bool frameTimerResting_ = false; // stopped while the movie is idle
};

} // namespace axplayer
