// The control's COM side against a fake engine with a known picture: what a
// container sees through the published interfaces.
#include <gtest/gtest.h>

#include <functional>

#include "fake_movie_player.h"
#include "flash_control.h"
#include "test_host.h"

namespace axplayer::testing {
namespace {

// The fake's Load looks only at the first three bytes and requires at least 8; this array has 16.
const uint8_t kSwf[] = {'F', 'W', 'S', 8, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// A fill the player never paints, used to tell which pixels a draw left alone.
constexpr uint32_t kUntouched = 0x00ABCDEF;

// Gives the text of a value converted to a string, or a marker if it cannot be converted. Both
// sides of each comparison go through this function, so a put and the get after it agree whatever
// the exact wording.
std::wstring Text(const VARIANT& value) {
    VARIANT text;
    ::VariantInit(&text);
    std::wstring result = L"<not convertible>";
    if (SUCCEEDED(::VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR)))
        result.assign(V_BSTR(&text), ::SysStringLen(V_BSTR(&text)));
    ::VariantClear(&text);
    return result;
}

class FlashControlTest : public HostedControlTest {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(::OleInitialize(nullptr));
        ASSERT_EQ(S_OK, CreateFlashControl(IID_IShockwaveFlash, flash.put_void()));
        QueryInterfaces();
    }
    void TearDown() override {
        HostedControlTest::TearDown();
        ::OleUninitialize();
    }

    // The stream wraps kSwf in a header; GetSizeMax later shows that header adds 8 bytes.
    void LoadMovie() { ASSERT_EQ(S_OK, persist->Load(MovieStream(kSwf).get())); }

    // Activates in place in the site, which offers or refuses windowless activation.
    void Activate(bool allowWindowless) {
        // Set before DoVerb so that the site's answer during activation reflects this case.
        site.allowWindowless = allowWindowless;
        ASSERT_EQ(S_OK, ole->SetClientSite(&site));
        RECT position = site.position;
        ASSERT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host.get(), &position));
    }

    // Connects the fixture's sink to the event connection point and returns the cookie Unadvise
    // needs. Failures are reported with EXPECT, so the test carries on with a cookie of 0.
    DWORD Advise() {
        auto container = flash.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
        ax::ComPtr<IConnectionPoint> point;
        EXPECT_EQ(S_OK, container->FindConnectionPoint(DIID_ShockwaveFlashEvents, point.put()));
        DWORD cookie = 0;
        EXPECT_EQ(S_OK, point->Advise(&sink, &cookie));
        return cookie;
    }

    HRESULT Draw(HDC dc, RECTL bounds) {
        // Draws the content aspect with lindex -1, meaning all of it, and with no target device,
        // into the given DC and bounds.
        return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    }

    HRESULT SetWMode(const wchar_t* mode) { return flash->put_WMode(Bstr(mode).value); }
};

TEST_F(FlashControlTest, FlashVersionIsEightUnlessTheEnvironmentAsksForAnother) {
    struct Case {
        const char* setting;
        long expected;
    };
    // A null value deletes the variable, so the first case checks the default. A lower version
    // such as 6 is honoured as well, but text that is not a number falls back to 8.
    for (Case c : {Case{nullptr, 0x00080000}, Case{"9", 0x00090000}, Case{"6", 0x00060000}, Case{"nine", 0x00080000}}) {
        ::SetEnvironmentVariableA("AX_FAKE_FLASH_VERSION", c.setting);
        long version = 0;
        EXPECT_EQ(S_OK, flash->FlashVersion(&version));
        EXPECT_EQ(c.expected, version) << (c.setting ? c.setting : "(unset)");
    }
    ::SetEnvironmentVariableA("AX_FAKE_FLASH_VERSION", nullptr);
}

// Hosts that bind late reach the control by these published names and numbers.
TEST_F(FlashControlTest, DispatchPropertiesByPublishedDispid) {
    struct Case {
        const wchar_t* name;
        DISPID id;
        VARIANT value;
    };
    auto bstr = [](const wchar_t* text) {
        VARIANT v;
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = ::SysAllocString(text);
        return v;
    };
    auto i4 = [](long value) {
        VARIANT v;
        V_VT(&v) = VT_I4;
        V_I4(&v) = value;
        return v;
    };
    auto boolean = [](bool value) {
        VARIANT v;
        V_VT(&v) = VT_BOOL;
        V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
        return v;
    };
    // The numbers are written as literals, so a changed constant in dispid makes this test fail
    // instead of quietly following the change.
    Case cases[] = {
        {L"WMode", 133, bstr(L"Transparent")}, {L"Quality", 105, i4(0)},       {L"Quality2", 141, bstr(L"Medium")},
        {L"Loop", 106, boolean(false)},        {L"Menu", 135, boolean(false)}, {L"BackgroundColor", 123, i4(0x123456)},
        {L"Scale", 137, bstr(L"noScale")},     {L"ScaleMode", 120, i4(3)},     {L"Playing", 125, boolean(false)},
    };
    for (Case& c : cases) {
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        EXPECT_EQ(S_OK, flash->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
        EXPECT_EQ(c.id, id) << c.name;

        DISPID named = DISPID_PROPERTYPUT;
        // One argument, and that argument is named DISPID_PROPERTYPUT, as a property put requires.
        DISPPARAMS put = {&c.value, &named, 1, 1};
        EXPECT_EQ(S_OK, flash->Invoke(c.id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr))
            << c.name;
        VARIANT result;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        EXPECT_EQ(S_OK, flash->Invoke(c.id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
        EXPECT_EQ(Text(c.value), Text(result)) << c.name;
        ::VariantClear(&result);
        ::VariantClear(&c.value);
    }
    // Reading WMode through the vtable after all the dispatch puts shows that both paths reach one
    // stored value.
    Bstr mode;
    flash->get_WMode(&mode.value);
    EXPECT_EQ(L"Transparent", mode.str());
}

TEST_F(FlashControlTest, DispatchMethodsByPublishedDispid) {
    // SetVariable (151) then GetVariable (152), arguments last-first.
    VARIANT args[2];
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = ::SysAllocString(L"value");
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = ::SysAllocString(L"name");
    DISPPARAMS setParams = {args, nullptr, 2, 0};
    EXPECT_EQ(S_OK, flash->Invoke(151, IID_NULL, 0, DISPATCH_METHOD, &setParams, nullptr, nullptr, nullptr));
    // GetVariable reuses args[1], the name, as its only argument.
    DISPPARAMS getParams = {&args[1], nullptr, 1, 0};
    VARIANT result;
    EXPECT_EQ(S_OK, flash->Invoke(152, IID_NULL, 0, DISPATCH_METHOD, &getParams, &result, nullptr, nullptr));
    EXPECT_EQ(L"value", Text(result));
    ::VariantClear(&result);

    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // FlashVersion is a method, so it is invoked with DISPATCH_METHOD even though it only returns
    // a value.
    EXPECT_EQ(S_OK, flash->Invoke(132, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
    EXPECT_EQ(L"524288", Text(result)); // FlashVersion 0x80000
    // SetVariable given only the name must be rejected by its argument count.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT,
              flash->Invoke(151, IID_NULL, 0, DISPATCH_METHOD, &getParams, nullptr, nullptr, nullptr));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              flash->Invoke(9999, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
    ::VariantClear(&args[0]);
    ::VariantClear(&args[1]);
}

TEST_F(FlashControlTest, LoadRejectsMalformedStreams) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each stream begins with four leading bytes and a length before the movie bytes. The cases
    // break these in turn: the leading bytes, a length longer than the data, a header cut off, a
    // length of 0xFFFFFFFF, a body the fake's Load rejects, and no bytes at all.
    const Case cases[] = {
        {"wrong magic", {0x66, 0x55, 0x66, 0x56, 8, 0, 0, 0, 'F', 'W', 'S', 8, 8, 0, 0, 0}},
        {"length beyond the stream", {0x66, 0x55, 0x66, 0x55, 100, 0, 0, 0, 'F', 'W', 'S', 8, 100, 0, 0, 0}},
        {"header cut short", {0x66, 0x55, 0x66}},
        {"absurd length", {0x66, 0x55, 0x66, 0x55, 0xFF, 0xFF, 0xFF, 0xFF, 'F', 'W', 'S'}},
        {"not a movie", {0x66, 0x55, 0x66, 0x55, 8, 0, 0, 0, 'X', 'Y', 'Z', 8, 8, 0, 0, 0}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        // After a failed load the control reports 0 frames, so nothing from a bad stream is kept
        // as a movie.
        EXPECT_TRUE(FAILED(persist->Load(RawStream(c.bytes).get()))) << c.what;
        long frames = -1;
        flash->get_TotalFrames(&frames);
        EXPECT_EQ(0, frames) << c.what;
    }
}

TEST_F(FlashControlTest, LoadHandsEarlierSettingsToTheMovieAndRaisesReadyState) {
    Advise();
    // Both settings are made before a movie exists. After the load, the variable is in the fake's
    // map and Loop is still off in the fake.
    EXPECT_EQ(S_OK, flash->SetVariable(Bstr(L"ParamCount").value, Bstr(L"0").value));
    EXPECT_EQ(S_OK, flash->put_Loop(VARIANT_FALSE));
    Bstr early;
    EXPECT_EQ(S_OK, flash->GetVariable(Bstr(L"ParamCount").value, &early.value));
    EXPECT_EQ(L"0", early.str());
    LoadMovie();

    EXPECT_EQ("0", LastFake().variables["ParamCount"]);
    EXPECT_FALSE(LastFake().loop);
    // Loading starts playback without any call to Play.
    EXPECT_TRUE(LastFake().playing);
    long state = 0, frames = 0;
    flash->get_ReadyState(&state);
    flash->get_TotalFrames(&frames);
    // 4 is READYSTATE_COMPLETE, and the last OnReadyStateChange carries the same value.
    EXPECT_EQ(4, state);
    EXPECT_EQ(10, frames);
    auto readyStates = sink.Named(-609);
    ASSERT_FALSE(readyStates.empty());
    EXPECT_EQ(L"4", readyStates.back().args.at(0));
    ASSERT_EQ(1u, sink.Named(1958).size());
    EXPECT_EQ(L"100", sink.Named(1958)[0].args.at(0));

    // The persisted form is the stream it came from.
    ULARGE_INTEGER size;
    persist->GetSizeMax(&size);
    // The 8 header bytes plus the 16 bytes of kSwf make 24.
    EXPECT_EQ(8 + sizeof(kSwf), size.QuadPart);
}

TEST_F(FlashControlTest, DrawWritesPremultipliedPixelsIntoA32BitFrameBuffer) {
    LoadMovie();
    struct Case {
        const char* what;
        bool bottomUp;
        const wchar_t* wmode;
        long backgroundColor;
        uint32_t unpaintedInBounds;
    };
    // The fake paints columns 0 to 19 of rows 0 to 9. With bounds at (5, 5) these land at x 5 to
    // 24 and y 5 to 14: red up to x 14, green from x 15. With Transparent the rest of the bounds
    // keep the fill. Opaque and Window cover it with the host colour, or with the movie's 0x112233
    // at full alpha when the colour is -1.
    const Case cases[] = {
        {"transparent, bottom-up", true, L"Transparent", -1, kUntouched},
        {"transparent, top-down", false, L"Transparent", -1, kUntouched},
        {"opaque, movie background", true, L"Opaque", -1, 0xFF000000 | kFakeBackgroundRgb},
        {"opaque, host background", true, L"Opaque", 0x00FF00, 0xFF00FF00},
        {"window mode paints like opaque", true, L"Window", -1, 0xFF000000 | kFakeBackgroundRgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetWMode(c.wmode);
        flash->put_BackgroundColor(c.backgroundColor);
        Dib32 buffer(60, 40, c.bottomUp);
        buffer.Fill(kUntouched);
        ASSERT_EQ(S_OK, Draw(buffer.dc(), {5, 5, 55, 35}));
        EXPECT_EQ(kRed, buffer.At(5, 5));
        EXPECT_EQ(kRed, buffer.At(14, 14));
        EXPECT_EQ(kHalfGreen, buffer.At(15, 5));
        EXPECT_EQ(kHalfGreen, buffer.At(24, 14));
        // (25, 5) is just right of the green square and (54, 34) is the last pixel inside the
        // bounds. Right and bottom edges are exclusive, so (55, 34) and (30, 35) lie outside.
        EXPECT_EQ(c.unpaintedInBounds, buffer.At(25, 5));
        EXPECT_EQ(c.unpaintedInBounds, buffer.At(54, 34));
        // Outside the bounds nothing changes.
        EXPECT_EQ(kUntouched, buffer.At(4, 5));
        EXPECT_EQ(kUntouched, buffer.At(55, 34));
        EXPECT_EQ(kUntouched, buffer.At(30, 35));
    }
}

TEST_F(FlashControlTest, DrawClipsBoundsThatReachPastTheBuffer) {
    LoadMovie();
    SetWMode(L"Transparent");
    Dib32 buffer(30, 20);
    buffer.Fill(kUntouched);
    // Bounds starting at (-5, -5) shift the movie up and left by 5. Only the lower right 5 by 5 of
    // the red square lands in the buffer, the green square starts at x 0 + 5, and (0, 5) lies
    // below both squares.
    ASSERT_EQ(S_OK, Draw(buffer.dc(), {-5, -5, 45, 25}));
    EXPECT_EQ(kRed, buffer.At(0, 0));
    EXPECT_EQ(kRed, buffer.At(4, 4));
    EXPECT_EQ(kHalfGreen, buffer.At(5, 0));
    EXPECT_EQ(kUntouched, buffer.At(0, 5));
    EXPECT_EQ(kUntouched, buffer.At(29, 19));
}

TEST_F(FlashControlTest, DrawIntoAnyOtherDcGoesThroughATemporaryBitmap) {
    LoadMovie();
    SetWMode(L"Opaque");
    ax::WindowDC screen(nullptr);
    ax::UniqueDC dc(::CreateCompatibleDC(screen.get()));
    ax::UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen.get(), 40, 40));
    ax::ScopedSelectObject select(dc.get(), bitmap.get());
    ASSERT_EQ(S_OK, Draw(dc.get(), {0, 0, 40, 40}));
    // A compatible bitmap is read back with GetPixel as plain RGB. With no host colour set, Opaque
    // shows the movie background 0x112233 at (30, 30).
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(dc.get(), 3, 3));
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), ::GetPixel(dc.get(), 30, 30));
}

TEST_F(FlashControlTest, QualityReachesTheRenderer) {
    LoadMovie();
    struct Case {
        int quality; // -1: set Quality2 instead
        const wchar_t* quality2;
        int engineQuality;
    };
    // Quality 0 reaches the renderer as 0 and Quality 1 as 2; the names Medium, best and AutoLow
    // give 1, 3 and 0. Each case draws once, so the fake records the level passed to Render.
    const Case cases[] = {{0, nullptr, 0}, {1, nullptr, 2}, {-1, L"Medium", 1}, {-1, L"best", 3}, {-1, L"AutoLow", 0}};
    Dib32 buffer(20, 20);
    for (const Case& c : cases) {
        if (c.quality >= 0)
            EXPECT_EQ(S_OK, flash->put_Quality(c.quality));
        else
            EXPECT_EQ(S_OK, flash->put_Quality2(Bstr(c.quality2).value));
        Draw(buffer.dc(), {0, 0, 20, 20});
        EXPECT_EQ(c.engineQuality, LastFake().lastQuality) << c.quality << (c.quality2 ? " Quality2" : "");
    }
    // Unknown quality names and numbers outside the property's range are both refused.
    EXPECT_EQ(E_INVALIDARG, flash->put_Quality2(Bstr(L"Ultra").value));
    EXPECT_EQ(E_INVALIDARG, flash->put_Quality(7));
}

TEST_F(FlashControlTest, ActivatesWindowlessWhenTheSiteAgrees) {
    LoadMovie();
    Activate(true);
    EXPECT_TRUE(site.activatedWindowless);
    HWND window = nullptr;
    // A windowless control has no window of its own: GetWindow fails and leaves null. Activation
    // still asks the site to repaint.
    EXPECT_EQ(E_FAIL, windowless->GetWindow(&window));
    EXPECT_EQ(nullptr, window);
    EXPECT_GT(site.invalidations, 0);

    // A windowless container may leave the bounds to the control's position.
    SetWMode(L"Transparent");
    Dib32 buffer(200, 200);
    buffer.Fill(kUntouched);
    // With null bounds the control draws at its site position, so the red square's corner lands at
    // the position's top-left and the pixel to its left keeps the fill.
    EXPECT_EQ(S_OK,
              view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, buffer.dc(), nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(kRed, buffer.At(site.position.left, site.position.top));
    EXPECT_EQ(kUntouched, buffer.At(site.position.left - 1, site.position.top));
}

// Each frame of the fake moves one pixel: the site is asked to repaint the
// old and the new place of it, nothing else; a stopped movie asks for nothing.
TEST_F(FlashControlTest, FramesAskForTheChangedRectangleOnly) {
    Activate(true);
    LoadMovie();
    int before = site.invalidations;
    // At 20 frames a second, 300 ms gives several frames, and each one moves the marker pixel one
    // column along movie row 10. The last invalidation is therefore one row high, at position.top
    // + 10, and no wider than 10.
    PumpMessages(300);
    ASSERT_GT(site.invalidations, before);
    const RECT& r = site.lastInvalidated;
    EXPECT_EQ(site.position.top + kSquareSize, r.top);
    EXPECT_EQ(1, r.bottom - r.top);
    EXPECT_LE(r.right - r.left, kSquareSize);
    EXPECT_GE(r.left, site.position.left);

    // Stopped, and a variable set that the engine must assume may show.
    EXPECT_EQ(S_OK, flash->Stop());
    before = site.invalidations;
    EXPECT_EQ(S_OK, flash->SetVariable(Bstr(L"shown").value, Bstr(L"no").value));
    PumpMessages(300);
    EXPECT_EQ(before, site.invalidations);
}

TEST_F(FlashControlTest, ActivatesInAChildWindowWhenTheSiteRefusesWindowless) {
    LoadMovie();
    Activate(false);
    EXPECT_FALSE(site.activatedWindowless);
    HWND window = nullptr;
    // A refused windowless activation gives a child window of the host. Its screen rectangle is
    // mapped into host coordinates to compare it with the site position.
    ASSERT_EQ(S_OK, windowless->GetWindow(&window));
    EXPECT_TRUE(::IsChild(host.get(), window));
    RECT rect;
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, host.get(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_TRUE(::EqualRect(&rect, &site.position));

    // Closing drops the window but keeps the movie for the next activation.
    EXPECT_EQ(S_OK, ole->Close(OLECLOSE_NOSAVE));
    EXPECT_FALSE(::IsWindow(window));
    long frames = 0;
    flash->get_TotalFrames(&frames);
    EXPECT_EQ(10, frames);
}

// Stops the enumeration at the first window whose class name starts with "ATL:"; returning FALSE
// ends EnumThreadWindows.
BOOL CALLBACK FindAtlWindowProc(HWND window, LPARAM param) {
    // 64 characters are enough to compare the four-character prefix; longer names are truncated.
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (wcsncmp(name, L"ATL:", 4) != 0) return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

// The way hosts look for the player's frame timer: among the thread's windows.
HWND FindAtlWindow() {
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindAtlWindowProc, reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(FlashControlTest, FramesAdvanceOnTimerOneOfTheAtlWindow) {
    Activate(true);
    LoadMovie();
    // The frame timer lives on a hidden window of the thread. 500 ms at 20 frames a second would
    // be about 10 ticks, and the range 3 to 15 allows for timer slack.
    HWND atl = FindAtlWindow();
    ASSERT_NE(nullptr, atl);
    EXPECT_FALSE(::IsWindowVisible(atl));

    // The movie's 20 frames a second.
    int invalidationsBefore = site.invalidations;
    PumpMessages(500);
    int ticks = LastFake().ticks;
    EXPECT_GE(ticks, 3);
    EXPECT_LE(ticks, 15);
    EXPECT_GT(site.invalidations, invalidationsBefore);
    long frame = 0;
    flash->CurrentFrame(&frame);
    EXPECT_GT(frame, 0);

    // The host may set the timer to its own period.
    ASSERT_NE(0u, ::SetTimer(atl, 1, 5, nullptr));
    PumpMessages(500);
    EXPECT_GE(LastFake().ticks - ticks, 20);
}

// A movie at rest costs no frames: the control stops its frame timer and
// starts it again with whatever the host or the user does next; one frame
// runs then, and the timer rests again while the movie stays idle.
TEST_F(FlashControlTest, AnIdleMovieRestsTheFrameTimerUntilTheNextCallOrInput) {
    Activate(true);
    LoadMovie();
    // Once idle is set, the frame after it finds the movie at rest and the timer stops, so the
    // second pump adds no ticks.
    LastFake().idle = true;
    PumpMessages(300);
    const int rested = LastFake().ticks;
    EXPECT_GE(rested, 1);
    PumpMessages(300);
    EXPECT_EQ(rested, LastFake().ticks) << "no frames while the movie rests";

    LRESULT result = 0;
    Bstr value;
    // Each call or message must restart the timer for exactly one frame. GetVariable counts too,
    // even though it changes nothing.
    const std::function<void()> wakes[] = {
        [&] { flash->SetVariable(Bstr(L"v").value, Bstr(L"1").value); },
        [&] { flash->GetVariable(Bstr(L"v").value, &value.value); },
        [&] { flash->Play(); },
        [&] { windowless->OnWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), &result); },
        [&] { windowless->OnWindowMessage(WM_KEYDOWN, 'A', 1, &result); },
    };
    for (size_t i = 0; i < std::size(wakes); ++i) {
        const int before = LastFake().ticks;
        wakes[i]();
        PumpMessages(300);
        EXPECT_EQ(before + 1, LastFake().ticks) << "wake " << i;
    }

    // Once the movie has something to do, the frames run on.
    flash->Stop();
    LastFake().idle = false;
    // With idle cleared, Play restarts the timer and the frames keep running across both pumps.
    flash->Play();
    PumpMessages(300);
    const int running = LastFake().ticks;
    PumpMessages(300);
    EXPECT_GT(LastFake().ticks, running);
}

TEST_F(FlashControlTest, GetUrlToFSCommandRaisesTheEvent) {
    LoadMovie();
    DWORD cookie = Advise();
    struct Case {
        const wchar_t* url;
        const wchar_t* command;
    };
    // The prefix is matched in any letter case. The command is whatever follows the colon,
    // possibly empty, and the fake's GetURL target becomes the second argument.
    for (Case c : {Case{L"FSCommand:quit", L"quit"}, Case{L"fscommand:Setup", L"Setup"}, Case{L"FSCOMMAND:", L""}}) {
        sink.events.clear();
        flash->SetVariable(Bstr(L"geturl").value, Bstr(c.url).value);
        auto commands = sink.Named(150);
        ASSERT_EQ(1u, commands.size()) << c.url;
        EXPECT_EQ((std::vector<std::wstring>{c.command, L"target"}), commands[0].args);
    }

    auto container = flash.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ax::ComPtr<IConnectionPoint> point;
    container->FindConnectionPoint(DIID_ShockwaveFlashEvents, point.put());
    // After Unadvise the same GetURL raises nothing, which shows the sink is disconnected.
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
    sink.events.clear();
    flash->SetVariable(Bstr(L"geturl").value, Bstr(L"FSCommand:quit").value);
    EXPECT_TRUE(sink.events.empty());
}

// loadVariables, LoadVars.load and XML.load read through the control.
TEST_F(FlashControlTest, ScriptLoadsReadAFileBesideTheHost) {
    LoadMovie();
    // Relative urls are taken from the host program's folder.
    char exePath[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    std::string file(exePath);
    // Cuts after the last backslash, keeping the folder with its trailing separator.
    file.erase(file.find_last_of('\\') + 1);
    file += "load_variables_test.txt";
    {
        ax::UniqueFile out(::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        // The escapes in this text, valid and malformed, must come back byte for byte and
        // undecoded, together with the CR LF.
        const char text[] = "a=1&b=hello+world%21&c&%zz=%4\r\n";
        DWORD written = 0;
        // sizeof minus 1 leaves out the terminating null.
        ASSERT_TRUE(::WriteFile(out.get(), text, sizeof(text) - 1, &written, nullptr));
    }
    // The file is deleted however the test ends after this point.
    auto removeFile = ax::ScopeExit([&] { ::DeleteFileA(file.c_str()); });

    // Setting readtext makes the fake read the url through the control and store the text in read.
    flash->SetVariable(Bstr(L"readtext").value, Bstr(L"load_variables_test.txt").value);
    auto& variables = LastFake().variables;
    EXPECT_EQ("a=1&b=hello+world%21&c&%zz=%4\r\n", variables["read"]);

    // A file that does not exist makes the read fail, which the fake records as (unreadable).
    flash->SetVariable(Bstr(L"readtext").value, Bstr(L"no_such_file.txt").value);
    EXPECT_EQ("(unreadable)", variables["read"]);
}

// LoadMovie into a layer above 0 hands the url to the movie that plays,
// which reads it as a script's loadMovieNum does; it needs a movie to stack on.
TEST_F(FlashControlTest, LoadMovieIntoAHigherLayerStacksOnThePlayingMovie) {
    // Before any movie is loaded there is nothing to stack on, so a higher layer returns
    // E_UNEXPECTED.
    EXPECT_EQ(E_UNEXPECTED, flash->LoadMovie(2, Bstr(L"two.swf").value));
    LoadMovie();
    // A negative layer is refused even when a movie is loaded.
    EXPECT_EQ(E_INVALIDARG, flash->LoadMovie(-1, Bstr(L"two.swf").value));
    EXPECT_EQ(S_OK, flash->LoadMovie(2, Bstr(L"sub\\two.swf").value));
    // The url reaches the movie unchanged, backslash included.
    EXPECT_EQ("2:sub\\two.swf", LastFake().variables["loaded"]);
}

TEST_F(FlashControlTest, WindowlessInputReachesTheMovieInControlCoordinates) {
    Activate(true);
    LoadMovie();
    Advise();
    LRESULT result = 0;
    // Container client coordinates 3 and 4 pixels inside the site's top-left corner; the movie
    // must receive (3, 4).
    LPARAM point = MAKELPARAM(site.position.left + 3, site.position.top + 4);
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, point, &result));
    EXPECT_EQ(MouseEvent::LeftDown, LastFake().lastMouse);
    EXPECT_EQ(3, LastFake().mouseX);
    EXPECT_EQ(4, LastFake().mouseY);
    // A button press captures the mouse through the site, and the release gives it back.
    EXPECT_TRUE(site.hasCapture);
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_LBUTTONUP, 0, point, &result));
    EXPECT_FALSE(site.hasCapture);

    // The fake answers a 'q' key-press with FSCommand("quit", "bye").
    LPARAM keyData = 1 | (::MapVirtualKeyW('Q', MAPVK_VK_TO_VSC) << 16);
    // Bits 16 to 23 of the key data carry the scan code. From it the movie receives the character
    // q for an unshifted Q.
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_KEYDOWN, 'Q', keyData, &result));
    EXPECT_EQ('Q', LastFake().lastKey);
    EXPECT_EQ('q', LastFake().lastCharacter);
    auto commands = sink.Named(150);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ((std::vector<std::wstring>{L"quit", L"bye"}), commands[0].args);

    // Messages the movie has no use for go back to the container.
    EXPECT_EQ(S_FALSE, windowless->OnWindowMessage(WM_SIZE, 0, 0, &result));
}

TEST_F(FlashControlTest, ContextMenuCommandsDriveThePlayer) {
    LoadMovie();
    Activate(true);
    // 20039 is Play and 20043 is Loop from the menu commands. Each one toggles, so with the movie
    // playing after load, two Play commands end where they started.
    LRESULT result = 0;
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_COMMAND, 20039, 0, &result)); // Play toggles
    EXPECT_FALSE(LastFake().playing);
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_COMMAND, 20039, 0, &result));
    EXPECT_TRUE(LastFake().playing);
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_COMMAND, 20043, 0, &result)); // Loop toggles
    VARIANT_BOOL loop = VARIANT_TRUE;
    flash->get_Loop(&loop);
    EXPECT_EQ(VARIANT_FALSE, loop);
    EXPECT_FALSE(LastFake().loop);
    // A number outside the player's menu commands returns S_FALSE, so the container handles it.
    EXPECT_EQ(S_FALSE, windowless->OnWindowMessage(WM_COMMAND, 40006, 0, &result)); // the host's own
}

} // namespace
} // namespace axplayer::testing
