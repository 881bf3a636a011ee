// The cost of a typical character script: 200 clips, each with an
// onEnterFrame doing member reads and writes, arithmetic, Math calls and a
// method call. Prints the time per frame and per action, and the ratio of
// a scripted frame to the same frame with the handlers removed (the
// engine's own cost of 200 clips), both measured in this run.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/movie_player.h"
#include "engine/player_diagnostics.h"
#include "ratio_reporter.h"
#include "swfgen/swfgen.h"

namespace {

// MovieClip.prototype.step = function (n) { this.count += n; };
// f = function () {
//   this.vx = this.vx + Math.sin(this.t) * 0.5; this.t += 0.1;
//   this._x = this._x + this.vx; this._y = Math.max(0, this._y - 1);
//   this.step(2);
// };
// for (i = 0; i < 200; i++) { c = createEmptyMovieClip("c" + i, i); c.vx = 0; c.t = i; c.count = 0;
//   if (scripted) c.onEnterFrame = f; }
std::vector<uint8_t> Movie(bool scripted) {
    axplayer::swfgen::Movie m(400, 400, 30, 8);
    m.Script(std::string(R"(
        Push "MovieClip"
        GetVariable
        Push "prototype"
        GetMember
        Push "step"
        DefineFunction2 "" regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper ("n"=r2) {
          Push r1, "count", r1, "count"
          GetMember
          Push r2
          Add2
          SetMember
        }
        SetMember
        Push "f"
        DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
          Push r1, "vx", r1, "vx"
          GetMember
          Push r1, "t"
          GetMember
          Push 1, "Math"
          GetVariable
          Push "sin"
          CallMethod
          Push 0.5
          Multiply
          Add2
          SetMember
          Push r1, "t", r1, "t"
          GetMember
          Push 0.1
          Add2
          SetMember
          Push r1, "_x", r1, "_x"
          GetMember
          Push r1, "vx"
          GetMember
          Add2
          SetMember
          Push r1, "_y", r1, "_y"
          GetMember
          Push 1
          Subtract
          Push 0, 2, "Math"
          GetVariable
          Push "max"
          CallMethod
          SetMember
          Push 2, 1, r1, "step"
          CallMethod
          Pop
        }
        SetVariable
        Push "i", 0
        SetVariable
      loop:
        Push "c", "i"
        GetVariable
        Push "c", "i"
        GetVariable
        Add2
        Push 2, "this"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        SetVariable
        Push "c"
        GetVariable
        Push "vx", 0
        SetMember
        Push "c"
        GetVariable
        Push "t", "i"
        GetVariable
        SetMember
        Push "c"
        GetVariable
        Push "count", 0
        SetMember
    )") + (scripted ? "Push \"c\"\nGetVariable\nPush \"onEnterFrame\", \"f\"\nGetVariable\nSetMember\n" : "") +
             R"(
        Push "i", "i"
        GetVariable
        Increment
        SetVariable
        Push "i"
        GetVariable
        Push 200
        Less2
        If loop
        Stop
    )");
    m.ShowFrame();
    return m.Bytes();
}

void Frames(benchmark::State& state, bool scripted) {
    auto player = axplayer::MoviePlayer::Load(Movie(scripted));
    player->Tick();
    uint64_t before = axplayer::Diagnose(*player).actionsRun;
    for (auto _ : state) player->Tick();
    uint64_t actions = axplayer::Diagnose(*player).actionsRun - before;
    if (!axplayer::Diagnose(*player).problems.empty())
        state.SkipWithError(axplayer::Diagnose(*player).problems[0].c_str());
    state.counters["actions_per_frame"] = double(actions) / double(state.iterations());
    state.counters["ns_per_action"] =
        benchmark::Counter(double(actions), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ScriptedFrame(benchmark::State& state) { Frames(state, true); }
void PlainFrame(benchmark::State& state) { Frames(state, false); }

} // namespace

BENCHMARK(ScriptedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv, "scripted frame / plain frame of 200 clips", "ScriptedFrame", "PlainFrame");
}
