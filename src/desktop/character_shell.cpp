/*
 * Implements the character's command, desktop, window and drag interfaces. It uses direct Win32
 * calls on the main window and calls into the Flash control, renderer and window states held in
 * the context. Window listings are gathered through EnumWindows callbacks, and the full listing is
 * taken at most once per tick until BeginTick clears windowsTaken_. Registry and memory-file
 * requests pass through to free functions of the same names.
 */
#include "desktop/character_shell.h"

#include "app/process_state.h"
#include "base/unique_handle.h"
#include "base/win_text.h"
#include "commands/registry_commands.h"
#include "flashhost/memory_file_store.h"

namespace ax {
namespace {

Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

struct WindowListing {
    HWND self;
    std::vector<DesktopWindow>* windows;
};

// Skips the character's own window and any window whose rectangle cannot be read. For the rest it
// records the handle, the rectangle, the visibility and whether the class name equals "#32768";
// returning TRUE keeps the enumeration going.
BOOL CALLBACK ListWindow(HWND window, LPARAM param) {
    auto* listing = reinterpret_cast<WindowListing*>(param);
    if (window == listing->self) return TRUE; // the character never stands on itself
    RECT r{};
    if (!::GetWindowRect(window, &r)) return TRUE;
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof name);
    listing->windows->push_back({reinterpret_cast<uintptr_t>(window), ToRect(r), ::IsWindowVisible(window) != FALSE,
                                 std::string_view(name) == "#32768"});
    return TRUE;
}

// Keeps only the rectangles of visible windows, in enumeration order.
BOOL CALLBACK ListVisibleRect(HWND window, LPARAM param) {
    RECT r{};
    if (::IsWindowVisible(window) && ::GetWindowRect(window, &r))
        reinterpret_cast<std::vector<Rect>*>(param)->push_back(ToRect(r));
    return TRUE;
}

// Uses the low 32 bits of the performance counter as a seed, or the tick count when the counter is
// unavailable.
uint32_t PerformanceCounterLow() {
    LARGE_INTEGER counter{};
    return ::QueryPerformanceCounter(&counter) ? counter.LowPart : ::GetTickCount();
}

} // namespace

// OR-ing in 1 keeps the seed non-zero.
CharacterShell::CharacterShell(CharacterShellContext context)
    : c_(std::move(context)), random_(PerformanceCounterLow() | 1) {}

// SendMessageA returns only once the window has handled the key, so the forced switch stays in
// place for the whole delivery. ScopeExit restores the user's value afterwards, even if the call
// throws.
void CharacterShell::SendKeyToMovie(UINT message, WPARAM key, LPARAM lParam) {
    const int32_t saved = c_.switches.KeyboardInteraction;
    c_.switches.KeyboardInteraction = 1;
    ScopeExit restore([&] { c_.switches.KeyboardInteraction = saved; });
    ::SendMessageA(c_.window, message, key, lParam);
}

std::optional<std::string> CharacterShell::GetVariable(const std::string& name) { return c_.flash.GetVariable(name); }

void CharacterShell::SetVariable(const std::string& name, const std::string& value) {
    c_.flash.SetVariable(name, value);
}

void CharacterShell::SetWindowBounds(const Rect& b) {
    ::SetWindowPos(c_.window, nullptr, b.left, b.top, b.Width(), b.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CharacterShell::SetStayOnTop(bool onTop) { c_.states.SetStayOnTop(onTop); }

void CharacterShell::PlaceInZOrder(ZPlace place) {
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // Bottom also passes SWP_NOSENDCHANGING, so the window receives no WM_WINDOWPOSCHANGING for
    // this move.
    if (place == ZPlace::Bottom)
        ::SetWindowPos(c_.window, HWND_BOTTOM, 0, 0, 0, 0, flags | SWP_NOSENDCHANGING);
    else
        ::SetWindowPos(c_.window, place == ZPlace::Topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, flags);
}

void CharacterShell::SetCaption(const std::string& caption) {
    ApplicationTitle = caption;
    ::SetWindowTextA(c_.window, caption.c_str());
}

void CharacterShell::SetScale(const std::string& scale) { c_.flash.SetScale(AnsiToWide(scale).c_str()); }

// The position waits in the renderer and is applied with the next frame; whether the window is
// opaque goes along with the request.
void CharacterShell::MoveWithNextFrame(int32_t left, int32_t top) {
    c_.renderer.PendingMove().PendingLeft = left;
    c_.renderer.PendingMove().PendingTop = top;
    c_.renderer.RequestMove(true, c_.settings.OpaqueWindow() != 0);
}

std::optional<std::vector<Rect>> CharacterShell::VisibleWindowRects() {
    std::vector<Rect> rects;
    // Returning nullopt tells a failed enumeration apart from an empty desktop.
    if (!::EnumWindows(ListVisibleRect, reinterpret_cast<LPARAM>(&rects))) return std::nullopt;
    return rects;
}

void CharacterShell::Minimize() { ::PostMessageA(c_.window, WM_COMMAND, 142, 0); }

void CharacterShell::RunCommandLine(const std::string& commandLine) {
    // Starting what the movie names is what "exec" is for.
    ::WinExec(commandLine.c_str(), SW_SHOWNORMAL);
}

std::string CharacterShell::WideToAnsi(const std::u16string& text) {
    return ax::WideToAnsi({reinterpret_cast<const wchar_t*>(text.data()), text.size()});
}

Rect CharacterShell::WorkArea() {
    RECT r{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return ToRect(r);
}

Rect CharacterShell::VirtualDesktop() {
    const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

Point CharacterShell::Cursor() {
    POINT p{};
    ::GetCursorPos(&p);
    return {p.x, p.y};
}

// Repeated calls within one tick return the same list; BeginTick makes the next call enumerate
// again.
const std::vector<DesktopWindow>& CharacterShell::Windows() {
    if (!windowsTaken_) {
        windows_.clear();
        WindowListing listing{c_.window, &windows_};
        ::EnumWindows(ListWindow, reinterpret_cast<LPARAM>(&listing));
        windowsTaken_ = true;
    }
    return windows_;
}

Rect CharacterShell::Bounds() {
    RECT r{};
    ::GetWindowRect(c_.window, &r);
    return ToRect(r);
}

// Keeps the current size and repaints.
void CharacterShell::MoveTo(int32_t left, int32_t top) {
    const Rect b = Bounds();
    ::MoveWindow(c_.window, left, top, b.Width(), b.Height(), TRUE);
}

// The result lies in [0, n): a draw of 12345 with n = 10 gives 5. An n of zero or less gives 0.
int32_t CharacterShell::Random(int32_t n) {
    if (n <= 0) return 0;
    return int32_t(random_() % uint32_t(n));
}

void CharacterShell::Reseed() { random_.seed(PerformanceCounterLow() | 1); }

// With swapped buttons the primary button is the right one. A negative GetAsyncKeyState result
// means the button is down now, not as of the last message.
bool CharacterShell::PrimaryButtonDown() {
    const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return ::GetAsyncKeyState(button) < 0;
}

void CharacterShell::WriteRegistryValue(const std::string& spec, bool lazyWrite) {
    ax::WriteRegistryValue(spec, lazyWrite);
}

std::string CharacterShell::ReadRegistryValue(const std::string& spec) { return ax::ReadRegistryValue(spec); }

void CharacterShell::AddMemoryFile(const std::string& name, const std::string& content) {
    ax::AddMemoryFile(name, content);
}

} // namespace ax
