// The routing of the main window procedure on a real window, with a recording
// stand-in for the player's windowless entry.
#include <gtest/gtest.h>

#include <vector>

#include "window/message_router.h"

namespace ax {
namespace {

// One message as the movie received it. menuUp holds the router's flag as it was during delivery,
// so a test can tell what the movie saw from what the flag became afterwards.
struct Delivered {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool menuUp;
};

// Implements the windowless in-place interface so the router can deliver messages to it. Only
// OnWindowMessage does any work; the other methods return fixed results. AddRef and Release return
// 1 because the fixture owns the object as a plain member and nothing frees it through its count.
class RecordingMovie final : public IOleInPlaceObjectWindowless {
public:
    std::vector<Delivered> seen;
    // Set in SetUp so each recorded message can capture the router's MenuUp at the moment of
    // delivery. While it is null the flag is recorded as false.
    const MessageRouter* router = nullptr;

    // Refuses every interface and clears the out pointer, so a caller never holds a dangling
    // pointer from it.
    STDMETHODIMP QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetWindow(HWND*) override { return E_FAIL; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
    STDMETHODIMP InPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT, LPCRECT) override { return S_OK; }
    STDMETHODIMP ReactivateAndUndo() override { return S_OK; }
    // Records from WM_KEYFIRST up to WM_MOUSEWHEEL, plus WM_CONTEXTMENU. WM_COMMAND falls inside
    // that range, which is why the copy command the router turns Ctrl+C into is recorded. Every
    // message, recorded or not, gets S_OK with a result of 0.
    STDMETHODIMP OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // Input only: the window also gets focus and capture notices.
        const bool input = (message >= WM_KEYFIRST && message <= WM_MOUSEWHEEL) || message == WM_CONTEXTMENU;
        if (input) seen.push_back({message, wParam, lParam, router && router->MenuUp});
        *result = 0;
        return S_OK;
    }
    STDMETHODIMP GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }
};

// A window procedure has no context pointer, so the router is reached through this global. It is
// null while CreateWindowExA runs and again before DestroyWindow, so creation and destruction
// messages fall to DefWindowProcA.
MessageRouter* current = nullptr;

LRESULT CALLBACK RoutedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (current) return current->Route(message, wParam, lParam);
    return ::DefWindowProcA(window, message, wParam, lParam);
}

class MessageRouterTest : public testing::Test {
protected:
    // After the first test, RegisterClassA fails because the class already exists. Its result is
    // ignored, and the earlier class with the same procedure is used.
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = RoutedProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "AxRoutedTestWindow";
        ::RegisterClassA(&wc);
        window_ = ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance,
                                    nullptr);
        ASSERT_TRUE(window_);
        // The router holds references to switches_ and settings_. The tests change them after
        // construction and expect it to follow.
        router_ = std::make_unique<MessageRouter>(window_, switches_, settings_);
        router_->Movie = [this] { return &movie_; };
        router_->OnMovieRightButtonDown = [this] { ++menuRequests_; };
        movie_.router = router_.get();
        current = router_.get();
    }
    void TearDown() override {
        current = nullptr;
        ::DestroyWindow(window_);
    }
    // SendMessageA calls the procedure on this thread before it returns, so the recording is
    // complete once Send has returned.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageA(window_, message, wParam, lParam);
    }
    std::vector<UINT> SeenMessages() const {
        std::vector<UINT> messages;
        for (const auto& d : movie_.seen) messages.push_back(d.message);
        return messages;
    }

    HWND window_ = nullptr;
    UserSwitches switches_;
    ProjectSettings settings_;
    RecordingMovie movie_;
    // Declared after the members it refers to, so it is destroyed first and never outlives
    // switches_, settings_ or movie_.
    std::unique_ptr<MessageRouter> router_;
    int menuRequests_ = 0;
};

// With DisplayRight at 0, neither button message reaches the movie and no menu is requested; only
// the context-menu request made from the button-up is recorded. With DisplayRight at 1, both
// buttons are delivered and the right-button callback runs once.
TEST_F(MessageRouterTest, RightClicksReachTheMovieOnlyWhenTheProjectShowsThem) {
    switches_.DisplayRight = 0;
    Send(WM_RBUTTONDOWN);
    Send(WM_RBUTTONUP);
    // The standard handling turns the button-up into a context-menu request.
    EXPECT_EQ(SeenMessages(), (std::vector<UINT>{WM_CONTEXTMENU}));
    EXPECT_EQ(menuRequests_, 0);
    movie_.seen.clear();

    switches_.DisplayRight = 1;
    Send(WM_RBUTTONDOWN);
    Send(WM_RBUTTONUP);
    EXPECT_EQ(SeenMessages(), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
    EXPECT_EQ(menuRequests_, 1);
}

TEST_F(MessageRouterTest, KeysAreKeptFromTheMovieWhenTheKeyboardIsOff) {
    switches_.KeyboardInteraction = 0;
    // Each key message returns 1 without reaching the movie, and a key-down does not mark the key
    // as held either.
    for (UINT message : {UINT(WM_KEYDOWN), UINT(WM_CHAR), UINT(WM_KEYUP)}) EXPECT_EQ(Send(message, 'A'), 1);
    EXPECT_TRUE(movie_.seen.empty());
    EXPECT_FALSE(router_->KeyDownSet.test('A'));

    switches_.KeyboardInteraction = 1;
    Send(WM_KEYDOWN, 'A');
    EXPECT_TRUE(router_->KeyDownSet.test('A'));
    Send(WM_KEYUP, 'A');
    EXPECT_FALSE(router_->KeyDownSet.test('A'));
    EXPECT_EQ(SeenMessages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
}

TEST_F(MessageRouterTest, TabIsSwallowedWhenTheProjectSaysSoAndCtrlCBecomesCopy) {
    settings_.SetSwallowTabKey(1);
    // A swallowed Tab still answers 1 and is entered in KeyDownSet, but the movie gets nothing.
    EXPECT_EQ(Send(WM_KEYDOWN, VK_TAB), 1);
    EXPECT_TRUE(router_->KeyDownSet.test(VK_TAB)); // still counted as held
    EXPECT_TRUE(movie_.seen.empty());
    settings_.SetSwallowTabKey(0);
    Send(WM_KEYDOWN, VK_TAB);
    ASSERT_EQ(movie_.seen.size(), 1u);

    // A WM_CHAR of 3 is the control character that Ctrl+C types. In its place the movie receives
    // WM_COMMAND with the expected identifier and an lParam of 0.
    Send(WM_CHAR, 3, 0x2E0001); // Ctrl+C
    ASSERT_EQ(movie_.seen.size(), 2u);
    EXPECT_EQ(movie_.seen[1].message, UINT(WM_COMMAND));
    EXPECT_EQ(movie_.seen[1].wParam, WPARAM(0xE122));
    EXPECT_EQ(movie_.seen[1].lParam, 0);
}

TEST_F(MessageRouterTest, MouseGoesToTheMovieUnlessAnotherWindowHoldsTheCapture) {
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
    EXPECT_EQ(router_->LastMouseX, 12);
    EXPECT_EQ(router_->LastMouseY, 34);

    // A second window takes the capture, so the button-down that follows is kept from the movie.
    HWND other = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    ::SetCapture(other);
    ASSERT_EQ(::GetCapture(), other);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    ::ReleaseCapture();
    ::DestroyWindow(other);
    EXPECT_EQ(SeenMessages(), (std::vector<UINT>{WM_MOUSEMOVE}));

    ::SetCapture(window_);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(::GetCapture(), nullptr); // released after the movie had the button-up
    EXPECT_EQ(SeenMessages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
}

TEST_F(MessageRouterTest, WithTheMouseOffNothingHappensForMouseMessages) {
    // Even a button-up with the capture held is ignored: the capture stays, nothing is recorded,
    // and LastMouseX keeps the fresh router's 0.
    switches_.MouseInteraction = 0;
    ::SetCapture(window_);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(7, 8));
    EXPECT_EQ(::GetCapture(), window_);
    ::ReleaseCapture();
    EXPECT_TRUE(movie_.seen.empty());
    EXPECT_EQ(router_->LastMouseX, 0);
}

TEST_F(MessageRouterTest, ContextMenuIsRoutedWithMenuUpAndLeavesItClear) {
    Send(WM_CONTEXTMENU, WPARAM(window_), MAKELPARAM(1, 1));
    ASSERT_EQ(movie_.seen.size(), 1u);
    // MenuUp is true while the context menu is delivered and is cleared once delivery returns.
    EXPECT_TRUE(movie_.seen[0].menuUp);
    EXPECT_FALSE(router_->MenuUp);
}

TEST_F(MessageRouterTest, ActivationAsksToRefocusTheMovieAndAMovedFullScreenWindowShiftsItsPoints) {
    MSG pending;
    // Drains any refocus request left in the queue, so the checks below see only what these
    // activations post.
    while (::PeekMessageA(&pending, window_, kRefocusMovie, kRefocusMovie, PM_REMOVE)) {
    }
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(::PeekMessageA(&pending, window_, kRefocusMovie, kRefocusMovie, PM_REMOVE));
    Send(WM_ACTIVATE, WA_CLICKACTIVE);
    EXPECT_TRUE(::PeekMessageA(&pending, window_, kRefocusMovie, kRefocusMovie, PM_REMOVE));

    // With the shift (-30, 40), the point (50, 60) reaches the movie as (20, 100), while
    // LastMouseX keeps the window's unshifted 50.
    router_->MouseShift = [] { return POINT{-30, 40}; };
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(50, 60));
    ASSERT_EQ(movie_.seen.size(), 1u);
    EXPECT_EQ(movie_.seen[0].lParam, MAKELPARAM(20, 100));
    EXPECT_EQ(router_->LastMouseX, 50); // the window's own point
}

} // namespace
} // namespace ax
