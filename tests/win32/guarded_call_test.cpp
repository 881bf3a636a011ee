// Calls into outside code come back whatever that code does: a crash or a
// raised exception becomes a PluginFault, and a callee of either calling
// convention leaves the stack as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include "plugins/guarded_call.h"
#include "plugins/plugin_table.h"

namespace ax {
namespace {

int __stdcall SumStdcall(int a, int b, int c) { return a + 10 * b + 100 * c; }
int __cdecl SumCdecl(int a, int b, int c) { return a + 10 * b + 100 * c; }
int __stdcall Crash(int value) { return *reinterpret_cast<volatile int*>(uintptr_t(value)); }
void __stdcall Raise(DWORD code) { ::RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

// A structured exception the callee handles itself never reaches the guard.
int __stdcall HandlesItsOwn() {
    return ::IsBadReadPtr(reinterpret_cast<const void*>(16), 4) ? 7 : 0; // probes memory under its own handler
}

// A callback into the runtime, guarded again, from inside a guarded call.
int __stdcall Nested(int value) {
    try {
        CallGuarded(reinterpret_cast<const void*>(&Crash), {uintptr_t(value)});
    } catch (const PluginFault&) {
        return 1;
    }
    return 0;
}

const void* Entry(auto* function) { return reinterpret_cast<const void*>(function); }

TEST(GuardedCall, ResultsAndTheStackSurviveEitherConvention) {
    for (int round = 0; round < 1000; ++round) {
        EXPECT_EQ(CallGuarded(Entry(&SumStdcall), {1, 2, 3}), 321u);
        EXPECT_EQ(CallGuarded(Entry(&SumCdecl), {4, 5, 6}), 654u);
        // Too many arguments for the callee: the extra ones are dropped with the stack.
        EXPECT_EQ(CallGuarded(Entry(&SumStdcall), {1, 2, 3, 4, 5}), 321u);
    }
}

TEST(GuardedCall, FaultsBecomePluginFaultsAndTheProgramGoesOn) {
    for (int round = 0; round < 50; ++round) {
        EXPECT_THROW(CallGuarded(Entry(&Crash), {16}), PluginFault);
        EXPECT_THROW(CallGuarded(Entry(&Raise), {0x0EEDFADE}), PluginFault);
        EXPECT_THROW(CallGuarded(Entry(&Raise), {0xE06D7363}), PluginFault);
        EXPECT_EQ(CallGuarded(Entry(&Nested), {32}), 1u);
        EXPECT_EQ(CallGuarded(Entry(&HandlesItsOwn), {}), 7u);
    }
    try {
        CallGuarded(Entry(&Crash), {16});
    } catch (const PluginFault& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, 19), "Exception C0000005 ");
    }
    // The thread's own handlers still work afterwards.
    EXPECT_TRUE(::IsBadReadPtr(reinterpret_cast<const void*>(16), 4));
}

TEST(GuardedCall, OutsideTextsAreCopiedOrRefused) {
    EXPECT_EQ(CopyOutsideText("quit"), "quit");
    EXPECT_THROW(CopyOutsideText(reinterpret_cast<const char*>(16)), PluginFault);
}

} // namespace
} // namespace ax
