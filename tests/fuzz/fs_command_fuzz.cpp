// FSCommands as a movie may send them: each line of the input is one
// command, a tab, its argument. The dispatcher runs them against a recording
// host, then the movement runs a few ticks with whatever they set.
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/drag.h"
#include "desktop/movement_engine.h"
#include "fake_command_host.h"

namespace {

// A fixed desktop for the movement engine. Its work area stops 40 pixels above the virtual
// desktop's bottom, and it has two windows with different flags.
struct Desk : ax::DesktopView {
    std::vector<ax::DesktopWindow> windows{{1, {0, 300, 500, 400}, true, false}, {2, {100, 200, 300, 250}, true, true}};
    ax::Rect WorkArea() override { return {0, 0, 1024, 728}; }
    ax::Rect VirtualDesktop() override { return {0, 0, 1024, 768}; }
    ax::Point Cursor() override { return {512, 384}; }
    const std::vector<ax::DesktopWindow>& Windows() override { return windows; }
};

struct Me : ax::CharacterWindow, ax::DragHost {
    explicit Me(ax::test::FakeCommandHost& h) : host(h) {}
    ax::test::FakeCommandHost& host;
    uint32_t seed = 1;
    ax::Rect Bounds() override { return host.bounds; }
    void MoveTo(int32_t left, int32_t top) override {
        const ax::Rect b = host.bounds;
        // Each right and bottom edge is added in 64 bits, then narrowed, so large fuzzed positions
        // do not overflow in int32_t arithmetic.
        host.SetWindowBounds({left, top, int32_t(int64_t(left) + b.Width()), int32_t(int64_t(top) + b.Height())});
    }
    void SetBounds(const ax::Rect& r) override { host.SetWindowBounds(r); }
    void MoveWithNextFrame(int32_t left, int32_t top) override { MoveTo(left, top); }
    void SetVariable(const std::string& n, const std::string& v) override { host.SetVariable(n, v); }
    void SendKey(bool, int32_t) override {}
    // A linear congruential step that gives the same sequence on every run. Any n of 0 or less
    // returns 0 before the modulo.
    int32_t Random(int32_t n) override {
        return n <= 0 ? 0 : int32_t((seed = seed * 1103515245 + 12345) % uint32_t(n));
    }
    void Reseed() override {}
    ax::Point Cursor() override { return {300, 300}; }
    // Follows the seed's low bit, so the button state changes as Random is called.
    bool PrimaryButtonDown() override { return seed & 1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ax::test::FakeCommandHost host;
    ax::ProjectSettings settings;
    ax::UserSwitches switches;
    ax::MovementState movement;
    ax::DragState drag;
    ax::DesktopBarState bar;
    ax::FSCommandDispatcher dispatcher(host, settings, switches, movement, drag, bar);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        // With no newline left, find returns npos and the line runs to the end of the input.
        const size_t end = std::min(input.find('\n'), input.size());
        const std::string_view line = input.substr(0, end);
        const size_t tab = line.find('\t');
        // A line without a tab is used whole as the command, with an empty argument.
        dispatcher.OnFSCommand(std::string(line.substr(0, tab)),
                               tab == std::string_view::npos ? std::string() : std::string(line.substr(tab + 1)));
        // The min keeps the last line, which has no newline after it, from removing past the end.
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    Desk desk;
    Me me(host);
    ax::MovementEngine engine(movement);
    ax::WindowDrag windowDrag(drag, movement);
    // The drag is armed at 0,0 before the ticks, so Step also runs with whatever drag state the
    // commands left.
    windowDrag.Arm({0, 0});
    for (int i = 0; i < 8; ++i) {
        engine.Tick(desk, me, drag.DragMoved);
        if (drag.DragArmed) windowDrag.Step(me);
    }
    return 0;
}
