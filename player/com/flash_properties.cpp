// IShockwaveFlash: properties and the host's calls into the movie.
#include <cstdlib>
#include <cwchar>

#include "com_guard.h"
#include "flash_control.h"
#include "wide_text.h"

namespace axplayer {
namespace {

// The major version sits in the upper 16 bits and the minor in the lower, the same layout
// FlashVersion builds from the environment, so major 9 becomes 0x00090000.
constexpr long kDefaultFlashVersion = 0x00080000; // 8.0
// The order must match the QualityLevel values: get_Quality2 indexes this table by the enum value
// and put_Quality2 casts a matched index back to the enum.
constexpr const wchar_t* kQualityNames[] = {L"Low", L"Medium", L"High", L"Best", L"AutoLow", L"AutoHigh"};

VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// On a null out pointer nothing is written and E_POINTER is returned; otherwise the value is
// copied out with S_OK.
template <typename T> HRESULT ReturnValue(T value, T* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// A null BSTR reads as an empty string; SysStringLen takes the stored length, so embedded null
// characters are kept.
std::wstring FromBstr(BSTR text) { return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring(); }

} // namespace

STDMETHODIMP FlashControl::get_ReadyState(long* state) { return ReturnValue(readyState_, state); }

STDMETHODIMP FlashControl::get_TotalFrames(long* frames) {
    // Without a movie the host sees zero frames.
    return ReturnValue(player_ ? static_cast<long>(player_->Info().frameCount) : 0L, frames);
}

STDMETHODIMP FlashControl::get_Playing(VARIANT_BOOL* playing) {
    // Without a movie this reports playing_, the request that Play and Stop record and that
    // LoadMovieBytes applies to the next movie.
    return ReturnValue(ToVariantBool(player_ ? player_->IsPlaying() : playing_), playing);
}

// Any nonzero value, not only VARIANT_TRUE, starts playback.
STDMETHODIMP FlashControl::put_Playing(VARIANT_BOOL playing) { return playing ? Play() : Stop(); }

STDMETHODIMP FlashControl::get_Quality(int* quality) {
    // Only four numeric values come back: Medium and Best, which put_Quality2 can set, fall
    // through to QualityHigh along with High.
    switch (quality_) {
    case QualityLevel::Low:
        return ReturnValue(int{QualityLow}, quality);
    case QualityLevel::AutoLow:
        return ReturnValue(int{QualityAutoLow}, quality);
    case QualityLevel::AutoHigh:
        return ReturnValue(int{QualityAutoHigh}, quality);
    default:
        return ReturnValue(int{QualityHigh}, quality);
    }
}

STDMETHODIMP FlashControl::put_Quality(int quality) {
    // Only these four values are accepted; any other leaves quality_ unchanged, skips the redraw
    // and returns E_INVALIDARG.
    switch (quality) {
    case QualityLow:
        quality_ = QualityLevel::Low;
        break;
    case QualityHigh:
        quality_ = QualityLevel::High;
        break;
    case QualityAutoLow:
        quality_ = QualityLevel::AutoLow;
        break;
    case QualityAutoHigh:
        quality_ = QualityLevel::AutoHigh;
        break;
    default:
        return E_INVALIDARG;
    }
    // The new quality shows at the next paint, without waiting for a frame.
    Invalidate();
    return S_OK;
}

STDMETHODIMP FlashControl::get_Quality2(BSTR* quality) {
    // The name is looked up by the enum value, so a level set as "Best" through put_Quality2 reads
    // back as "Best" here.
    return ReturnBstr(kQualityNames[static_cast<int>(quality_)], quality);
}

STDMETHODIMP FlashControl::put_Quality2(BSTR quality) {
    for (int i = 0; i < static_cast<int>(std::size(kQualityNames)); ++i) {
        // The match ignores case, so "autohigh" selects AutoHigh; a null BSTR matches nothing and
        // ends in E_INVALIDARG.
        if (quality && _wcsicmp(quality, kQualityNames[i]) == 0) {
            quality_ = static_cast<QualityLevel>(i);
            Invalidate();
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

STDMETHODIMP FlashControl::get_ScaleMode(int* mode) { return ReturnValue(scaleMode_, mode); }
STDMETHODIMP FlashControl::put_ScaleMode(int mode) {
    // Stored only: no redraw is requested here.
    scaleMode_ = mode;
    return S_OK;
}
STDMETHODIMP FlashControl::get_AlignMode(int* mode) { return ReturnValue(alignMode_, mode); }
STDMETHODIMP FlashControl::put_AlignMode(int mode) {
    alignMode_ = mode;
    return S_OK;
}

STDMETHODIMP FlashControl::get_BackgroundColor(long* color) { return ReturnValue(backgroundColor_, color); }
STDMETHODIMP FlashControl::put_BackgroundColor(long color) {
    // A negative value means no color: get_BGColor then returns an empty string.
    backgroundColor_ = color;
    Invalidate();
    return S_OK;
}

STDMETHODIMP FlashControl::get_BGColor(BSTR* color) {
    // A negative background has no hex form and reads as an empty string.
    if (backgroundColor_ < 0) return ReturnBstr(L"", color);
    wchar_t text[8];
    // Only the low 24 bits are written, as '#' and six uppercase hex digits: 0x00FF8000 gives
    // "#FF8000", which with the terminator fills the eight characters.
    swprintf(text, std::size(text), L"#%06lX", static_cast<unsigned long>(backgroundColor_ & 0xFFFFFF));
    return ReturnBstr(text, color);
}

STDMETHODIMP FlashControl::put_BGColor(BSTR color) {
    std::wstring text = FromBstr(color);
    // The leading '#' is optional: "#ff8000" and "ff8000" both give 0xFF8000.
    if (!text.empty() && text[0] == L'#') text.erase(0, 1);
    wchar_t* end = nullptr;
    unsigned long value = std::wcstoul(text.c_str(), &end, 16);
    // Rejected are an empty text (so "#" alone), any trailing non-hex character such as in "12g",
    // and values above 24 bits such as "1000000"; quality of input is checked before the value is
    // passed on.
    if (text.empty() || *end != L'\0' || value > 0xFFFFFF) return E_INVALIDARG;
    return put_BackgroundColor(static_cast<long>(value));
}

STDMETHODIMP FlashControl::get_Loop(VARIANT_BOOL* loop) { return ReturnValue(ToVariantBool(loop_), loop); }
STDMETHODIMP FlashControl::put_Loop(VARIANT_BOOL loop) {
    return Guarded([&] {
        // loop_ is kept even without a movie; LoadMovieBytes passes it to each movie it loads.
        loop_ = loop != VARIANT_FALSE;
        if (player_) player_->SetLoop(loop_);
        return S_OK;
    });
}

STDMETHODIMP FlashControl::get_Menu(VARIANT_BOOL* menu) { return ReturnValue(ToVariantBool(menu_), menu); }
STDMETHODIMP FlashControl::put_Menu(VARIANT_BOOL menu) {
    // Stored only; nothing shown here reads it back but get_Menu.
    menu_ = menu != VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP FlashControl::get_WMode(BSTR* mode) { return ReturnBstr(wmode_, mode); }
STDMETHODIMP FlashControl::put_WMode(BSTR mode) {
    return Guarded([&] {
        // A null BSTR clears the mode; the redraw follows so the next paint uses it.
        wmode_ = FromBstr(mode);
        Invalidate();
        return S_OK;
    });
}

STDMETHODIMP FlashControl::get_Movie(BSTR* url) { return ReturnBstr(movieUrl_, url); }
// Setting Movie is a layer-0 LoadMovie.
STDMETHODIMP FlashControl::put_Movie(BSTR url) { return LoadMovie(0, url); }

STDMETHODIMP FlashControl::LoadMovie(int layer, BSTR url) {
    // A negative layer is refused before any state changes.
    if (layer < 0) return E_INVALIDARG;
    return Guarded([&] {
        if (layer == 0) {
            // The base layer: a movie replaces the one that plays.
            movieUrl_ = FromBstr(url);
            // The URL is stored before the load, so get_Movie reports it even when the file then
            // fails to load; an empty URL clears it but leaves the playing movie as it is.
            return movieUrl_.empty() ? S_OK : LoadMovieFile(movieUrl_);
        }
        // A higher layer stacks on the movie that plays, read on its next
        // frame through the same file calls as a script's loadMovieNum.
        if (!player_) return E_UNEXPECTED;
        player_->LoadMovieNum(BstrToUtf8(url), layer);
        AfterPlayerCall();
        return S_OK;
    });
}

STDMETHODIMP FlashControl::get_SAlign(BSTR* align) { return ReturnBstr(salign_, align); }
STDMETHODIMP FlashControl::put_SAlign(BSTR align) {
    return Guarded([&] {
        salign_ = FromBstr(align);
        return S_OK;
    });
}
STDMETHODIMP FlashControl::get_Base(BSTR* base) { return ReturnBstr(base_, base); }
STDMETHODIMP FlashControl::put_Base(BSTR base) {
    return Guarded([&] {
        // ResolveUrl joins later relative URLs to this base; an empty base falls back to the
        // directory of the host program.
        base_ = FromBstr(base);
        return S_OK;
    });
}
STDMETHODIMP FlashControl::get_Scale(BSTR* scale) { return ReturnBstr(scale_, scale); }
STDMETHODIMP FlashControl::put_Scale(BSTR scale) {
    return Guarded([&] {
        scale_ = FromBstr(scale);
        return S_OK;
    });
}
STDMETHODIMP FlashControl::get_FlashVars(BSTR* vars) { return ReturnBstr(flashVars_, vars); }
STDMETHODIMP FlashControl::put_FlashVars(BSTR vars) {
    return Guarded([&] {
        // Stored as given; get_FlashVars returns the same text.
        flashVars_ = FromBstr(vars);
        return S_OK;
    });
}
STDMETHODIMP FlashControl::get_AllowScriptAccess(BSTR* access) { return ReturnBstr(allowScriptAccess_, access); }
STDMETHODIMP FlashControl::put_AllowScriptAccess(BSTR access) {
    return Guarded([&] {
        allowScriptAccess_ = FromBstr(access);
        return S_OK;
    });
}
STDMETHODIMP FlashControl::get_DeviceFont(VARIANT_BOOL* deviceFont) {
    return ReturnValue(ToVariantBool(deviceFont_), deviceFont);
}
STDMETHODIMP FlashControl::put_DeviceFont(VARIANT_BOOL deviceFont) {
    deviceFont_ = deviceFont != VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP FlashControl::get_EmbedMovie(VARIANT_BOOL* embed) {
    return ReturnValue(ToVariantBool(embedMovie_), embed);
}
STDMETHODIMP FlashControl::put_EmbedMovie(VARIANT_BOOL embed) {
    embedMovie_ = embed != VARIANT_FALSE;
    return S_OK;
}

// Only a bare positive decimal major is taken: "9" gives 0x00090000, while "9.1", "0", an empty
// value or one too long for the buffer leave the default.
STDMETHODIMP FlashControl::FlashVersion(long* version) {
    // Tests pose as other player versions through the environment.
    // The process environment, not the C runtime's copy: the DLL has its own runtime.
    long result = kDefaultFlashVersion;
    char fake[16] = {};
    DWORD length = ::GetEnvironmentVariableA("AX_FAKE_FLASH_VERSION", fake, sizeof(fake));
    // The API returns the needed size, not a count read, when the value does not fit, so length
    // must stay below sizeof(fake).
    if (length > 0 && length < sizeof(fake)) {
        char* end = nullptr;
        long major = std::strtol(fake, &end, 10);
        // major below 0x8000 keeps the shifted value within a positive 32-bit long.
        if (end != fake && *end == '\0' && major > 0 && major < 0x8000) result = major << 16;
    }
    return ReturnValue(result, version);
}

// Timeline control.

STDMETHODIMP FlashControl::Play() {
    return Guarded([&] {
        // playing_ is set even without a movie, so the next loaded movie starts playing.
        playing_ = true;
        if (player_) player_->Play();
        AfterPlayerCall();
        return S_OK;
    });
}

STDMETHODIMP FlashControl::Stop() {
    return Guarded([&] {
        // Cleared even without a movie, so the next loaded movie starts stopped.
        playing_ = false;
        if (player_) player_->Stop();
        AfterPlayerCall();
        return S_OK;
    });
}

// An alias of Stop, with the same effect on playing_.
STDMETHODIMP FlashControl::StopPlay() { return Stop(); }

STDMETHODIMP FlashControl::Back() {
    return Guarded([&] {
        // Without a movie these timeline calls do nothing and still return S_OK.
        if (player_) player_->Back();
        AfterPlayerCall();
        return S_OK;
    });
}

STDMETHODIMP FlashControl::Forward() {
    return Guarded([&] {
        if (player_) player_->Forward();
        AfterPlayerCall();
        return S_OK;
    });
}

STDMETHODIMP FlashControl::Rewind() {
    return Guarded([&] {
        if (player_) player_->Rewind();
        AfterPlayerCall();
        return S_OK;
    });
}

STDMETHODIMP FlashControl::GotoFrame(long frame) {
    // Frames are counted from 0; a negative frame is refused before the cast to uint32_t.
    if (frame < 0) return E_INVALIDARG;
    return Guarded([&] {
        if (player_) player_->GotoFrame(static_cast<uint32_t>(frame));
        AfterPlayerCall();
        return S_OK;
    });
}

// FrameNum is CurrentFrame and GotoFrame under one property name.
STDMETHODIMP FlashControl::get_FrameNum(long* frame) { return CurrentFrame(frame); }
STDMETHODIMP FlashControl::put_FrameNum(long frame) { return GotoFrame(frame); }

STDMETHODIMP FlashControl::CurrentFrame(long* frame) {
    // Without a movie the current frame reads as 0.
    return ReturnValue(player_ ? static_cast<long>(player_->CurrentFrame()) : 0L, frame);
}

STDMETHODIMP FlashControl::IsPlaying(VARIANT_BOOL* playing) { return get_Playing(playing); }

// A movie is always read whole before it plays, so the percent is 100 once one exists and 0
// before.
STDMETHODIMP FlashControl::PercentLoaded(long* percent) { return ReturnValue(player_ ? 100L : 0L, percent); }

STDMETHODIMP FlashControl::FrameLoaded(long frame, VARIANT_BOOL* loaded) {
    // True only for a frame in [0, frameCount): in a 10-frame movie, frame 9 is loaded and frame
    // 10 is not.
    bool inMovie = player_ && frame >= 0 && static_cast<uint32_t>(frame) < player_->Info().frameCount;
    return ReturnValue(ToVariantBool(inMovie), loaded);
}

STDMETHODIMP FlashControl::Zoom(int factor) {
    return Guarded([&] {
        if (player_) player_->Zoom(factor);
        AfterPlayerCall();
        return S_OK;
    });
}

// The rectangle goes to the player unchanged; without a movie it is dropped.
STDMETHODIMP FlashControl::SetZoomRect(long left, long top, long right, long bottom) {
    return Guarded([&] {
        if (player_) player_->SetZoomRect(left, top, right, bottom);
        AfterPlayerCall();
        return S_OK;
    });
}

// Variables and labels. Variables set before a movie is loaded wait for it,
// as hosts set their start-up variables first and load afterwards.

STDMETHODIMP FlashControl::SetVariable(BSTR name, BSTR value) {
    return Guarded([&] {
        std::string path = BstrToUtf8(name);
        std::string text = BstrToUtf8(value);
        // With a movie the variable is set at once; without one it joins pendingVariables_ in call
        // order, which LoadMovieBytes replays, so a later set of the same name wins.
        if (player_) {
            player_->SetVariable(path, text);
            AfterPlayerCall();
        } else {
            pendingVariables_.emplace_back(std::move(path), std::move(text));
        }
        return S_OK;
    });
}

STDMETHODIMP FlashControl::GetVariable(BSTR name, BSTR* value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    return Guarded([&] {
        std::string path = BstrToUtf8(name);
        if (player_) {
            // A getter may have run a script.
            WakeFrameTimer();
            return ReturnBstr(FromUtf8(player_->GetVariable(path)), value);
        }
        // Searched from the newest entry, matching the replay order: after setting x to "1" then
        // "2", x reads "2".
        for (auto it = pendingVariables_.rbegin(); it != pendingVariables_.rend(); ++it)
            if (it->first == path) return ReturnBstr(FromUtf8(it->second), value);
        // An unknown name reads as an empty string, not an error.
        return ReturnBstr(L"", value);
    });
}

STDMETHODIMP FlashControl::TCallLabel(BSTR target, BSTR label) {
    return Guarded([&] {
        // Unlike the other timeline calls, a label call without a movie is an error rather than a
        // silent S_OK.
        if (!player_) return E_UNEXPECTED;
        player_->CallLabel(BstrToUtf8(target), BstrToUtf8(label));
        AfterPlayerCall();
        return S_OK;
    });
}

// Members the runtime never calls; their slots keep the published layout.

STDMETHODIMP FlashControl::Pan(long, long, int) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TGotoFrame(BSTR, long) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TGotoLabel(BSTR, BSTR) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TCurrentFrame(BSTR, long*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TCurrentLabel(BSTR, BSTR*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TPlay(BSTR) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TStopPlay(BSTR) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TSetProperty(BSTR, int, BSTR) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TGetProperty(BSTR, int, BSTR*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TCallFrame(BSTR, int) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TSetPropertyNum(BSTR, int, double) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TGetPropertyNum(BSTR, int, double*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::TGetPropertyAsNumber(BSTR, int, double*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::get_SWRemote(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::put_SWRemote(BSTR) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::get_MovieData(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::put_MovieData(BSTR) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::get_InlineData(IUnknown**) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::put_InlineData(IUnknown*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::get_SeamlessTabbing(VARIANT_BOOL*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::put_SeamlessTabbing(VARIANT_BOOL) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::EnforceLocalSecurity() { return E_NOTIMPL; }
STDMETHODIMP FlashControl::get_Profile(VARIANT_BOOL*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::put_Profile(VARIANT_BOOL) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::get_ProfileAddress(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::put_ProfileAddress(BSTR) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::get_ProfilePort(long*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::put_ProfilePort(long) { return E_NOTIMPL; }
// Calls from the host into movie functions fail with E_NOTIMPL; SetVariable, GetVariable and
// TCallLabel are the shown ways into a running movie.
STDMETHODIMP FlashControl::CallFunction(BSTR, BSTR*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::SetReturnValue(BSTR) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::DisableLocalSecurity() { return E_NOTIMPL; }
STDMETHODIMP FlashControl::get_AllowNetworking(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::put_AllowNetworking(BSTR) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::get_AllowFullScreen(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::put_AllowFullScreen(BSTR) { return E_NOTIMPL; }

} // namespace axplayer
