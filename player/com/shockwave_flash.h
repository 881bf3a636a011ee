/*
 * Declares the control's published COM contract: the class, interface and event GUIDs, the ProgID,
 * the dispatch numbers, the Quality property's values and the abstract IShockwaveFlash vtable.
 * Early-bound hosts call members through the slots of IShockwaveFlash in declaration order.
 * IDispatch callers reach the same members through the numbers in dispid. The two orders are
 * independent: TGetPropertyAsNumber sits in the vtable between TGetPropertyNum (158) and
 * get_SWRemote (159), yet its number is 172. Events leave through the DIID_ShockwaveFlashEvents
 * connection point with the numbers listed under Events.
 */
#pragma once
// The control's published COM identity: class and interface GUIDs, the dual
// interface IShockwaveFlash in its published vtable order, and the DISPIDs of
// its members and events. Hosts bind to these by slot and by number, so the
// order below must never change; members we do not support still hold a slot.
#include <windows.h>
#include <oaidl.h>

namespace axplayer {

// {D27CDB6E-AE6D-11CF-96B8-444553540000}
inline constexpr CLSID CLSID_ShockwaveFlash = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D27CDB6C-AE6D-11CF-96B8-444553540000}
inline constexpr IID IID_IShockwaveFlash = {
    0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D27CDB6D-AE6D-11CF-96B8-444553540000}: the outgoing event dispinterface.
inline constexpr IID DIID_ShockwaveFlashEvents = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The programmatic name that registry lookups turn into CLSID_ShockwaveFlash for hosts that create
// the control by name.
inline constexpr wchar_t kProgId[] = L"ShockwaveFlash.ShockwaveFlash";

namespace dispid {
// ReadyState here and OnReadyStateChange below use the standard OLE stock numbers
// DISPID_READYSTATE and DISPID_READYSTATECHANGE, not numbers from the control's own range.
inline constexpr DISPID ReadyState = -525;
// A property's get_ and put_ share one number, and the caller picks between them with
// DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT. Methods such as Play or GotoFrame are invoked with
// DISPATCH_METHOD.
inline constexpr DISPID TotalFrames = 124;
inline constexpr DISPID Playing = 125;
// Quality takes a number from QualityValue; Quality2 (141) takes a quality name as a string.
inline constexpr DISPID Quality = 105;
inline constexpr DISPID ScaleMode = 120;
inline constexpr DISPID AlignMode = 121;
// BackgroundColor is a number property, while BGColor (140) is a separate string property with its
// own number.
inline constexpr DISPID BackgroundColor = 123;
inline constexpr DISPID Loop = 106;
inline constexpr DISPID Movie = 102;
inline constexpr DISPID FrameNum = 107;
// SetZoomRect, Zoom and Pan are methods, so each has a single number and no put_ counterpart.
inline constexpr DISPID SetZoomRect = 109;
inline constexpr DISPID Zoom = 118;
inline constexpr DISPID Pan = 119;
inline constexpr DISPID Play = 112;
inline constexpr DISPID Stop = 113;
inline constexpr DISPID Back = 114;
inline constexpr DISPID Forward = 115;
inline constexpr DISPID Rewind = 116;
inline constexpr DISPID StopPlay = 126;
inline constexpr DISPID GotoFrame = 127;
inline constexpr DISPID CurrentFrame = 128;
// CurrentFrame, IsPlaying, PercentLoaded, FrameLoaded and FlashVersion are methods that return
// through an out pointer, not read-only properties. A dispatch caller therefore uses
// DISPATCH_METHOD for them.
inline constexpr DISPID IsPlaying = 129;
inline constexpr DISPID PercentLoaded = 130;
inline constexpr DISPID FrameLoaded = 131;
inline constexpr DISPID FlashVersion = 132;
inline constexpr DISPID WMode = 133;
inline constexpr DISPID SAlign = 134;
inline constexpr DISPID Menu = 135;
inline constexpr DISPID Base = 136;
inline constexpr DISPID Scale = 137;
inline constexpr DISPID DeviceFont = 138;
inline constexpr DISPID EmbedMovie = 139;
inline constexpr DISPID BGColor = 140;
inline constexpr DISPID Quality2 = 141;
inline constexpr DISPID LoadMovie = 142;
inline constexpr DISPID TGotoFrame = 143;
inline constexpr DISPID TGotoLabel = 144;
inline constexpr DISPID TCurrentFrame = 145;
inline constexpr DISPID TCurrentLabel = 146;
inline constexpr DISPID TPlay = 147;
inline constexpr DISPID TStopPlay = 148;
// Event numbers share this range without reusing a member's number: FSCommand takes 150, between
// TStopPlay and SetVariable, and FlashCall takes 197, between ProfilePort and CallFunction.
inline constexpr DISPID SetVariable = 151;
inline constexpr DISPID GetVariable = 152;
inline constexpr DISPID TSetProperty = 153;
inline constexpr DISPID TGetProperty = 154;
inline constexpr DISPID TCallFrame = 155;
inline constexpr DISPID TCallLabel = 156;
inline constexpr DISPID TSetPropertyNum = 157;
inline constexpr DISPID TGetPropertyNum = 158;
inline constexpr DISPID SWRemote = 159;
inline constexpr DISPID FlashVars = 170;
inline constexpr DISPID AllowScriptAccess = 171;
inline constexpr DISPID TGetPropertyAsNumber = 172;
// From MovieData on, EnforceLocalSecurity, CallFunction, SetReturnValue and DisableLocalSecurity
// are methods. The rest are get_/put_ property pairs.
inline constexpr DISPID MovieData = 190;
inline constexpr DISPID InlineData = 191;
inline constexpr DISPID SeamlessTabbing = 192;
inline constexpr DISPID EnforceLocalSecurity = 193;
inline constexpr DISPID Profile = 194;
inline constexpr DISPID ProfileAddress = 195;
inline constexpr DISPID ProfilePort = 196;
inline constexpr DISPID CallFunction = 198;
inline constexpr DISPID SetReturnValue = 199;
inline constexpr DISPID DisableLocalSecurity = 200;
inline constexpr DISPID AllowNetworking = 201;
inline constexpr DISPID AllowFullScreen = 202;

// Events.
inline constexpr DISPID OnReadyStateChange = -609;
// OnProgress carries a percentage; a load from a stream produces a single OnProgress of 100.
inline constexpr DISPID OnProgress = 1958;
// FSCommand carries two strings, the command and its argument. A movie's GetURL to a url beginning
// with FSCommand: arrives here with that prefix removed.
inline constexpr DISPID FSCommand = 150;
inline constexpr DISPID FlashCall = 197;
} // namespace dispid

// The real control's Quality property values.
enum QualityValue : int { QualityLow = 0, QualityHigh = 1, QualityAutoLow = 2, QualityAutoHigh = 3 };

// Every entry is pure virtual, so the control class supplies every slot. The first seven slots
// come from IUnknown and IDispatch, which makes get_ReadyState slot 7 counting from 0, and each
// declaration below is one slot further on. Inserting, removing or reordering an entry shifts
// every later slot that a compiled host calls.
struct IShockwaveFlash : public IDispatch {
    // Getters fill an out pointer and setters take the value. Under the usual COM rules a BSTR
    // returned through a getter belongs to the caller, who frees it with SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE get_ReadyState(long* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TotalFrames(long* frames) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Playing(VARIANT_BOOL* playing) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Playing(VARIANT_BOOL playing) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Quality(int* quality) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Quality(int quality) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ScaleMode(int* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ScaleMode(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AlignMode(int* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AlignMode(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BackgroundColor(long* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BackgroundColor(long color) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Loop(VARIANT_BOOL* loop) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Loop(VARIANT_BOOL loop) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Movie(BSTR* url) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Movie(BSTR url) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FrameNum(long* frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FrameNum(long frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetZoomRect(long left, long top, long right, long bottom) = 0;
    virtual HRESULT STDMETHODCALLTYPE Zoom(int factor) = 0;
    virtual HRESULT STDMETHODCALLTYPE Pan(long x, long y, int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE Play() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Back() = 0;
    virtual HRESULT STDMETHODCALLTYPE Forward() = 0;
    virtual HRESULT STDMETHODCALLTYPE Rewind() = 0;
    virtual HRESULT STDMETHODCALLTYPE StopPlay() = 0;
    virtual HRESULT STDMETHODCALLTYPE GotoFrame(long frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE CurrentFrame(long* frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsPlaying(VARIANT_BOOL* playing) = 0;
    virtual HRESULT STDMETHODCALLTYPE PercentLoaded(long* percent) = 0;
    virtual HRESULT STDMETHODCALLTYPE FrameLoaded(long frame, VARIANT_BOOL* loaded) = 0;
    // The major version sits in the upper 16 bits, so version 8 reads as 0x00080000, which is
    // 524288.
    virtual HRESULT STDMETHODCALLTYPE FlashVersion(long* version) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WMode(BSTR* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WMode(BSTR mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SAlign(BSTR* align) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SAlign(BSTR align) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Menu(VARIANT_BOOL* menu) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Menu(VARIANT_BOOL menu) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Base(BSTR* base) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Base(BSTR base) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Scale(BSTR* scale) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Scale(BSTR scale) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DeviceFont(VARIANT_BOOL* deviceFont) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DeviceFont(VARIANT_BOOL deviceFont) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_EmbedMovie(VARIANT_BOOL* embed) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_EmbedMovie(VARIANT_BOOL embed) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BGColor(BSTR* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BGColor(BSTR color) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Quality2(BSTR* quality) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Quality2(BSTR quality) = 0;
    // Layer -1 is refused with E_INVALIDARG. A layer above 0 returns E_UNEXPECTED until a movie is
    // already loaded.
    virtual HRESULT STDMETHODCALLTYPE LoadMovie(int layer, BSTR url) = 0;
    virtual HRESULT STDMETHODCALLTYPE TGotoFrame(BSTR target, long frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE TGotoLabel(BSTR target, BSTR label) = 0;
    virtual HRESULT STDMETHODCALLTYPE TCurrentFrame(BSTR target, long* frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE TCurrentLabel(BSTR target, BSTR* label) = 0;
    virtual HRESULT STDMETHODCALLTYPE TPlay(BSTR target) = 0;
    virtual HRESULT STDMETHODCALLTYPE TStopPlay(BSTR target) = 0;
    // Values go in and out as text. A variable set before any movie is loaded still reads back,
    // and it reaches the movie once one loads.
    virtual HRESULT STDMETHODCALLTYPE SetVariable(BSTR name, BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVariable(BSTR name, BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TSetProperty(BSTR target, int property, BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TGetProperty(BSTR target, int property, BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TCallFrame(BSTR target, int frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE TCallLabel(BSTR target, BSTR label) = 0;
    virtual HRESULT STDMETHODCALLTYPE TSetPropertyNum(BSTR target, int property, double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TGetPropertyNum(BSTR target, int property, double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TGetPropertyAsNumber(BSTR target, int property, double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SWRemote(BSTR* remote) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SWRemote(BSTR remote) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FlashVars(BSTR* vars) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FlashVars(BSTR vars) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowScriptAccess(BSTR* access) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowScriptAccess(BSTR access) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MovieData(BSTR* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MovieData(BSTR data) = 0;
    // InlineData is the only member that passes an interface pointer. Under COM rules, the pointer
    // get_ returns carries a reference the caller must release.
    virtual HRESULT STDMETHODCALLTYPE get_InlineData(IUnknown** data) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_InlineData(IUnknown* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SeamlessTabbing(VARIANT_BOOL* seamless) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SeamlessTabbing(VARIANT_BOOL seamless) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnforceLocalSecurity() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Profile(VARIANT_BOOL* profile) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Profile(VARIANT_BOOL profile) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ProfileAddress(BSTR* address) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ProfileAddress(BSTR address) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ProfilePort(long* port) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ProfilePort(long port) = 0;
    virtual HRESULT STDMETHODCALLTYPE CallFunction(BSTR request, BSTR* response) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetReturnValue(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE DisableLocalSecurity() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowNetworking(BSTR* networking) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowNetworking(BSTR networking) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowFullScreen(BSTR* fullScreen) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowFullScreen(BSTR fullScreen) = 0;
};

} // namespace axplayer
