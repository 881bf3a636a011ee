// Flash.ocx as a container meets it: registered, created by its CLSID, fed
// generated movies through the persistence stream, drawn, driven and heard.
#include <gtest/gtest.h>

#include <string>

#include "base/unique_handle.h"
#include "shockwave_flash.h"
#include "swfgen/swfgen.h"
#include "test_host.h"

namespace axplayer::testing {
namespace {

using swfgen::Actions;
using swfgen::Button;
using swfgen::Movie;
using swfgen::Shape;

constexpr uint32_t kUntouched = 0x00ABCDEF;
constexpr uint32_t kOpaqueRed = 0xFFFF0000;

// The size is given in bytes, as RegGetValueW expects. Any failure returns "<missing>", so a
// mismatch shows up as a readable string in the expectation.
std::wstring RegistryText(const std::wstring& key, const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value);
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

// A 100 x 100 movie on a blue background with a red square at (10, 10, 30, 30).
Movie SquareMovie(double frameRate = 12) {
    // Rect takes x, y, width and height, so the square spans 10 to 30 on both axes. The draw tests
    // sample (20, 20) and (11, 28) inside it.
    Movie movie(100, 100, frameRate);
    movie.Background({0, 0, 255});
    Shape square;
    square.Rect(10, 10, 20, 20, square.SolidFill({255, 0, 0}));
    movie.Place(1, movie.DefineShape(square));
    return movie;
}

// A button over (50, 50, 90, 90) of the movie, to be given its actions.
Button ButtonOver(Movie& movie) {
    // The shape spans 50 to 90 and is recorded for every state at depth 1. The Hit state is what
    // lets a click at (70, 70) reach the button.
    Shape hit;
    hit.Rect(50, 50, 40, 40, hit.SolidFill({0, 255, 0}));
    Button button;
    button.Record(Button::Up | Button::Over | Button::Down | Button::Hit, movie.DefineShape(hit), 1);
    return button;
}

// Each test gets a freshly created control whose FSCommand events go to `sink`. The suite loads
// Flash.ocx once and registers it, so that CoCreateInstance in SetUp resolves the CLSID through
// the registry.
class FlashOcxTest : public HostedControlTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_HRESULT_SUCCEEDED(::OleInitialize(nullptr));
        // Flash.ocx is copied next to this program by the build.
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        modulePath = path;
        // Cutting after the last backslash keeps the program's directory with its trailing
        // separator.
        modulePath.erase(modulePath.find_last_of(L'\\') + 1);
        modulePath += L"Flash.ocx";
        // The module is a static member, so it stays loaded for the whole suite.
        module.reset(::LoadLibraryW(modulePath.c_str()));
        ASSERT_TRUE(module) << "cannot load Flash.ocx";
        auto registerServer =
            reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(::GetProcAddress(module.get(), "DllRegisterServer"));
        ASSERT_NE(nullptr, registerServer);
        ASSERT_EQ(S_OK, registerServer());
    }
    static void TearDownTestSuite() { ::OleUninitialize(); }

    void SetUp() override {
        // Creation goes through the registry entries that DllRegisterServer wrote, not through the
        // module handle.
        ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IShockwaveFlash,
                                           flash.put_void()));
        QueryInterfaces();
        auto container = flash.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
        ax::ComPtr<IConnectionPoint> point;
        // The sink is advised before any movie loads, so commands raised by a first frame are
        // recorded.
        ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID_ShockwaveFlashEvents, point.put()));
        DWORD cookie = 0;
        ASSERT_EQ(S_OK, point->Advise(&sink, &cookie));
    }
    // Calling this again on a loaded control replaces the movie; the replacement test relies on
    // this from inside an event handler.
    void Load(const Movie& movie) { ASSERT_EQ(S_OK, persist->Load(MovieStream(movie.Bytes()).get())); }

    void ActivateWindowless() {
        // The 100 x 100 site matches the generated movies, so window pixels map one to one onto
        // movie pixels.
        site.position = {0, 0, 100, 100};
        // The client site is set before in-place activation, which is given the same site and
        // rectangle.
        ASSERT_EQ(S_OK, ole->SetClientSite(&site));
        ASSERT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host.get(), &site.position));
    }

    HRESULT Draw(Dib32& buffer) {
        // The bounds cover the whole buffer, so the movie is scaled to the buffer's size.
        RECTL bounds = {0, 0, buffer.width(), buffer.height()};
        return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, buffer.dc(), &bounds, nullptr, nullptr, 0);
    }

    std::wstring Variable(const wchar_t* name) {
        // The HRESULT is ignored; callers poll until the returned string is no longer empty.
        Bstr value;
        flash->GetVariable(Bstr(name).value, &value.value);
        return value.str();
    }

    // Loads the movie windowless and draws it once, which fixes the mapping
    // from window pixels to the movie.
    void LoadAndShow(const Movie& movie) {
        Load(movie);
        ActivateWindowless();
        Dib32 buffer(100, 100);
        Draw(buffer);
    }

    // A click at a point of the control, as the host hands it in.
    void Click(int x, int y) {
        // The move comes first so the button sees the pointer over it before the press, then the
        // release.
        LRESULT result = 0;
        const LPARAM at = MAKELPARAM(x, y);
        windowless->OnWindowMessage(WM_MOUSEMOVE, 0, at, &result);
        windowless->OnWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, at, &result);
        windowless->OnWindowMessage(WM_LBUTTONUP, 0, at, &result);
    }

    // Runs frames until the movie raised FSCommand `command`, or a second passed.
    bool WaitForCommand(const std::wstring& command) {
        // The loop runs 100 rounds of 10 ms, about a second. The sink is checked before each pump,
        // so a command already raised returns at once. Only the first event argument is compared.
        for (int i = 0; i < 100; ++i) {
            for (const auto& event : sink.Named(dispid::FSCommand))
                if (!event.args.empty() && event.args[0] == command) return true;
            PumpMessages(10);
        }
        return false;
    }

    static inline std::wstring modulePath;
    static inline ax::UniqueModule module;
};

TEST_F(FlashOcxTest, RegistersItsClassAndIsCreatedFromIt) {
    // The CLSID key must name the copied module as its in-process server, with apartment threading
    // and the ProgID that maps back to the same CLSID.
    const std::wstring key = L"CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
    EXPECT_EQ(modulePath, RegistryText(key + L"\\InprocServer32", nullptr));
    EXPECT_EQ(L"Apartment", RegistryText(key + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(L"ShockwaveFlash.ShockwaveFlash", RegistryText(key + L"\\ProgID", nullptr));
    CLSID fromProgId = {};
    EXPECT_EQ(S_OK, ::CLSIDFromProgID(L"ShockwaveFlash.ShockwaveFlash", &fromProgId));
    EXPECT_TRUE(fromProgId == CLSID_ShockwaveFlash);

    long version = 0;
    EXPECT_EQ(S_OK, flash->FlashVersion(&version));
    // The unmodified control reports 8 in the high word. With AX_FAKE_FLASH_VERSION set to 7 it
    // reports 0x00070000, and the variable is cleared before the check.
    EXPECT_EQ(0x00080000, version);
    ::SetEnvironmentVariableA("AX_FAKE_FLASH_VERSION", "7");
    EXPECT_EQ(S_OK, flash->FlashVersion(&version));
    ::SetEnvironmentVariableA("AX_FAKE_FLASH_VERSION", nullptr);
    EXPECT_EQ(0x00070000, version);
}

TEST_F(FlashOcxTest, DrawShowsTheMoviesPixelsAndLeavesTheRestAsItWas) {
    // The buffer is pre-filled with kUntouched, which has alpha 0. Transparent mode must leave
    // every pixel outside the movie's shapes as it was. Opaque mode with colour -1 paints the
    // movie's blue background, and an explicit 0x00FF00 replaces it with opaque green.
    Load(SquareMovie());
    struct Case {
        const wchar_t* wmode;
        long backgroundColor;
        uint32_t background;
    };
    for (Case c : {Case{L"Transparent", -1, kUntouched}, Case{L"Opaque", -1, 0xFF0000FF},
                   Case{L"Opaque", 0x00FF00, 0xFF00FF00}}) {
        // The trace labels each failure with the case's mode and colour.
        SCOPED_TRACE(::testing::Message()
                     << (c.wmode == std::wstring(L"Opaque") ? "opaque " : "transparent ") << c.backgroundColor);
        flash->put_WMode(Bstr(c.wmode).value);
        flash->put_BackgroundColor(c.backgroundColor);
        Dib32 buffer(100, 100);
        buffer.Fill(kUntouched);
        ASSERT_EQ(S_OK, Draw(buffer));
        // Sampled pixels: (20, 20) and (11, 28) lie in the red square, while (60, 60), (5, 5) and
        // (99, 0) lie outside it.
        EXPECT_EQ(kOpaqueRed, buffer.At(20, 20));
        EXPECT_EQ(kOpaqueRed, buffer.At(11, 28));
        EXPECT_EQ(c.background, buffer.At(60, 60));
        EXPECT_EQ(c.background, buffer.At(5, 5));
        EXPECT_EQ(c.background, buffer.At(99, 0));
    }
}

TEST_F(FlashOcxTest, VariablesPassBothWays) {
    Movie movie = SquareMovie(30);
    movie.Action(Actions().Set("fromMovie", "hello"));
    movie.ShowFrame();
    // Hosts set their variables before they load the movie.
    flash->SetVariable(Bstr(L"Param1").value, Bstr(L"a b").value);
    Load(movie);
    ActivateWindowless();
    EXPECT_EQ(L"a b", Variable(L"Param1"));
    // Polls for up to about a second until the frame action has set the variable.
    for (int i = 0; i < 100 && Variable(L"fromMovie").empty(); ++i) PumpMessages(10);
    EXPECT_EQ(L"hello", Variable(L"fromMovie"));
    flash->SetVariable(Bstr(L"_root.count").value, Bstr(L"5").value);
    // A variable set under the path "_root.count" is read back under the plain name.
    EXPECT_EQ(L"5", Variable(L"count"));
}

// LoadMovie into layer 2 reads the file beside the host through the
// control's file calls and stacks the movie: it draws above the base movie,
// and its script reaches the base as _level0.
TEST_F(FlashOcxTest, LoadMovieStacksAFileOnAHigherLayer) {
    Movie base = SquareMovie(30);
    base.ShowFrame();
    Load(base);
    ActivateWindowless();
    Movie layer(100, 100, 30);
    Shape square;
    square.Rect(50, 50, 20, 20, square.SolidFill({0, 255, 0}));
    layer.Place(1, layer.DefineShape(square));
    layer.Action(Actions().Set("_level0:fromLayer", "two"));
    layer.ShowFrame();
    // The layer file is written beside the program, so the relative name handed to LoadMovie finds
    // it.
    char exePath[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    std::string file(exePath);
    file.erase(file.find_last_of('\\') + 1);
    file += "layer_two_test.swf";
    {
        ax::UniqueFile out(::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const std::vector<uint8_t> bytes = layer.Bytes();
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(out.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
    }
    // The file is deleted when the test returns, including after a failed assertion below.
    auto removeFile = ax::ScopeExit([&] { ::DeleteFileA(file.c_str()); });

    ASSERT_EQ(S_OK, flash->LoadMovie(2, Bstr(L"layer_two_test.swf").value));
    for (int i = 0; i < 100 && Variable(L"fromLayer").empty(); ++i) PumpMessages(10);
    EXPECT_EQ(L"two", Variable(L"fromLayer"));
    flash->put_WMode(Bstr(L"Transparent").value);
    Dib32 buffer(100, 100);
    buffer.Fill(kUntouched);
    ASSERT_EQ(S_OK, Draw(buffer));
    // Red comes from the base at (20, 20) and green from layer 2's square (50 to 70) at (60, 60).
    // (90, 90) is covered by neither and keeps the fill.
    EXPECT_EQ(kOpaqueRed, buffer.At(20, 20));
    EXPECT_EQ(0xFF00FF00u, buffer.At(60, 60));
    EXPECT_EQ(kUntouched, buffer.At(90, 90));
}

TEST_F(FlashOcxTest, GetUrlToFSCommandRaisesTheEvent) {
    Movie movie = SquareMovie(30);
    // Stop keeps the one-frame movie from looping and raising the command again.
    movie.Action(Actions().FSCommand("quit", "now").Stop());
    movie.ShowFrame();
    Load(movie);
    ActivateWindowless();
    ASSERT_TRUE(WaitForCommand(L"quit"));
    auto commands = sink.Named(dispid::FSCommand);
    EXPECT_EQ((std::vector<std::wstring>{L"quit", L"now"}), commands[0].args);
}

// A host answers the first frame's command by calling back into the control:
// the variable it sets is there for the frame's next action, and the movie
// goes on past frame 1. Variables set before the load are there for frame 1.
TEST_F(FlashOcxTest, TheHostCallsBackWhileTheFirstFrameRuns) {
    Movie movie = SquareMovie(30);
    // Frame 1 copies "preset" into "copied" and raises "ask". It then copies "fromHost" into
    // "answered"; this only reads "yes" if the handler ran during the FSCommand action.
    movie.Action(Actions()
                     .Push("copied").Push("preset").GetVariable().SetVariable()
                     .FSCommand("ask", "")
                     .Push("answered").Push("fromHost").GetVariable().SetVariable());
    movie.ShowFrame();
    movie.Action(Actions().Set("second", "yes").Stop());
    movie.ShowFrame();
    // Runs inside the event dispatch, while frame 1's actions are still executing.
    sink.onEvent = [&](const EventSink::Event& event) {
        if (event.args.at(0) == L"ask") {
            flash->SetVariable(Bstr(L"fromHost").value, Bstr(L"yes").value);
            flash->Play();
        }
    };
    flash->SetVariable(Bstr(L"preset").value, Bstr(L"early").value);
    Load(movie);
    ActivateWindowless();
    for (int i = 0; i < 100 && Variable(L"second").empty(); ++i) PumpMessages(10);
    EXPECT_EQ(L"yes", Variable(L"second"));
    EXPECT_EQ(L"early", Variable(L"copied"));
    EXPECT_EQ(L"yes", Variable(L"answered"));
}

// A host that loads another movie while it handles a command: the first
// movie finishes its actions unheard, the second one plays.
TEST_F(FlashOcxTest, AMovieReplacedFromItsOwnCommandFinishesQuietly) {
    Movie second = SquareMovie(30);
    second.Action(Actions().Set("which", "second").FSCommand("second", "").Stop());
    second.ShowFrame();
    Movie first = SquareMovie(30);
    first.Action(Actions().FSCommand("swap", "").Set("which", "first").FSCommand("after", "").Stop());
    first.ShowFrame();
    sink.onEvent = [&](const EventSink::Event& event) {
        // Replacing the movie from inside its own command: the expected name list shows that
        // "after" is never raised.
        if (event.args.at(0) == L"swap") Load(second);
    };
    Load(first);
    ActivateWindowless();
    ASSERT_TRUE(WaitForCommand(L"second"));
    // The extra pump gives any late event from the first movie time to appear before the names are
    // compared.
    PumpMessages(100);
    EXPECT_EQ(L"second", Variable(L"which"));
    std::vector<std::wstring> names;
    for (const auto& event : sink.Named(dispid::FSCommand)) names.push_back(event.args.at(0));
    EXPECT_EQ((std::vector<std::wstring>{L"swap", L"second"}), names);
    Dib32 buffer(100, 100);
    ASSERT_EQ(S_OK, Draw(buffer));
    // The second movie is what gets drawn.
    EXPECT_EQ(kOpaqueRed, buffer.At(20, 20));
}

// Walker.prototype.step = function (dir) { fscommand("walk", dir); };
// onEnterFrame = function () { if (Key.isDown(Key.LEFT)) new Walker().step("left"); };
TEST_F(FlashOcxTest, MethodsRaiseFsCommandAndKeysComeFromTheSystem) {
    Movie movie = SquareMovie(30);
    movie.Script(R"(
        Push "Walker"
        DefineFunction "" () {
        }
        SetVariable
        Push "Walker"
        GetVariable
        Push "prototype"
        GetMember
        Push "step"
        DefineFunction "" ("dir") {
          Push "FSCommand:walk", "dir"
          GetVariable
          GetURL2 0
        }
        SetMember
        Push "onEnterFrame"
        DefineFunction "" () {
          Push "Key"
          GetVariable
          Push "LEFT"
          GetMember
          Push 1, "Key"
          GetVariable
          Push "isDown"
          CallMethod
          Not
          If up
          Push "left", 1, 0, "Walker"
          NewObject
          Push "step"
          CallMethod
          Pop
        up:
        }
        SetVariable
        Stop
    )");
    movie.ShowFrame();
    Load(movie);
    ActivateWindowless();
    PumpMessages(200);
    // With no key held, 200 ms of frames must raise nothing.
    EXPECT_TRUE(sink.Named(dispid::FSCommand).empty());
    BYTE keys[256] = {};
    ASSERT_TRUE(::GetKeyboardState(keys));
    // SetKeyboardState changes the calling thread's key state, which the movie reads through
    // Key.isDown. The high bit 0x80 marks the key as down.
    keys[VK_LEFT] = 0x80;
    ASSERT_TRUE(::SetKeyboardState(keys));
    // The left key is released again when the test returns, so later tests see it up.
    auto release = ax::ScopeExit([&] {
        keys[VK_LEFT] = 0;
        ::SetKeyboardState(keys);
    });
    ASSERT_TRUE(WaitForCommand(L"walk"));
    EXPECT_EQ((std::vector<std::wstring>{L"walk", L"left"}), sink.Named(dispid::FSCommand)[0].args);
}

// Stores the first thread window whose class name starts with "ATL:" and returns FALSE to stop the
// enumeration there.
BOOL CALLBACK FindAtlWindowProc(HWND window, LPARAM param) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (wcsncmp(name, L"ATL:", 4) != 0) return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

TEST_F(FlashOcxTest, FramesAdvanceOnTheAtlWindowTimerAndAskForRepaints) {
    Movie movie = SquareMovie(20);
    for (int i = 0; i < 5; ++i) movie.ShowFrame();
    Load(movie);
    ActivateWindowless();
    HWND atl = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindAtlWindowProc, reinterpret_cast<LPARAM>(&atl));
    ASSERT_NE(nullptr, atl);

    // A host that sets timer 1 itself keeps its period.
    ASSERT_NE(0u, ::SetTimer(atl, 1, 10, nullptr));
    int invalidations = site.invalidations;
    long first = -1, frame = -1;
    flash->CurrentFrame(&first);
    // Loops until a frame differs from the first one read, for at most about a second. The -1
    // check forces at least one read.
    for (int i = 0; i < 100 && (frame == first || frame == -1); ++i) {
        PumpMessages(10);
        flash->CurrentFrame(&frame);
    }
    EXPECT_NE(first, frame);
    EXPECT_GT(site.invalidations, invalidations);
}

TEST_F(FlashOcxTest, ButtonConditionsRunOnInputTheHostHandsIn) {
    Movie movie = SquareMovie(30);
    Button button = ButtonOver(movie);
    button.OnKey('k', Actions().FSCommand("key", "k"));
    button.OnMouse(swfgen::cond::Press, Actions().FSCommand("press", ""));
    movie.Place(2, movie.DefineButton2(button));
    movie.Action(Actions().Stop());
    movie.ShowFrame();
    LoadAndShow(movie);
    // Lets the first frame run, so Stop has taken effect and the button is live before input
    // arrives.
    PumpMessages(100);

    LRESULT result = 0;
    // The low word holds a repeat count of 1 and bits 16 to 23 hold the scan code. On key up, bits
    // 30 and 31 mark the key as previously down and now released.
    LPARAM keyData = 1 | (::MapVirtualKeyW('K', MAPVK_VK_TO_VSC) << 16);
    windowless->OnWindowMessage(WM_KEYDOWN, 'K', keyData, &result);
    windowless->OnWindowMessage(WM_KEYUP, 'K', keyData | 0xC0000000, &result);
    EXPECT_TRUE(WaitForCommand(L"key"));

    // (70, 70) lies inside the button's 50 to 90 hit area.
    Click(70, 70);
    EXPECT_TRUE(WaitForCommand(L"press"));
}

// A movie stopped with nothing to run rests the frame timer (KillTimer
// finds none to kill); a press on its button wakes it, and the frames it
// then plays run on the timer again.
TEST_F(FlashOcxTest, AStoppedMovieRestsUntilItsButtonIsPressed) {
    Movie movie = SquareMovie(30);
    Button button = ButtonOver(movie);
    button.OnMouse(swfgen::cond::Press, Actions().Play());
    movie.Place(2, movie.DefineButton2(button));
    // Frame 1 stops, frame 2 is empty, and frame 3 raises "played" and stops. After the press, the
    // timer must carry the movie through frames 2 and 3.
    movie.Action(Actions().Stop());
    movie.ShowFrame();
    movie.ShowFrame();
    movie.Action(Actions().FSCommand("played", "").Stop());
    movie.ShowFrame();
    LoadAndShow(movie);
    PumpMessages(200);
    HWND atl = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindAtlWindowProc, reinterpret_cast<LPARAM>(&atl));
    ASSERT_NE(nullptr, atl);
    // KillTimer returns FALSE only when the ATL window has no timer 1. If the timer still runs,
    // this call kills it and the failure message says so.
    EXPECT_FALSE(::KillTimer(atl, 1)) << "the frame timer still runs";

    Click(70, 70);
    EXPECT_TRUE(WaitForCommand(L"played"));
}

} // namespace
} // namespace axplayer::testing
