#pragma once
// Plays generated movies for the ActionScript tests and collects what their
// scripts trace and report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/player_diagnostics.h"
#include "test_support.h"

namespace axplayer::test {

using Lines = std::vector<std::string>;

// A movie being played on a clock of its own, with what it traced.
struct Played {
    std::unique_ptr<MoviePlayer> player;
    Lines traces;
    std::vector<std::pair<std::string, std::string>> urls;
    double clock = 0;

    explicit Played(const swfgen::Movie& movie) : player(Load(movie)) {
        player->OnTrace = [this](const std::string& t) { traces.push_back(t); };
        player->OnGetUrl = [this](const std::string& u, const std::string& t) { urls.emplace_back(u, t); };
        player->Clock = [this] { return clock; };
    }
    // Plays `frames` frames at `periodMs` each (the first starts the movie).
    Played& Frames(int frames, double periodMs = 100) {
        for (int i = 0; i < frames; ++i) {
            player->Tick();
            clock += periodMs;
        }
        return *this;
    }
    std::string Problems() const {
        std::string all;
        for (const auto& p : Diagnose(*player).problems) all += p + "\n";
        return all;
    }
};

inline swfgen::Movie OneScript(const std::string& script, int version = 8) {
    swfgen::Movie m(200, 200, 10, version);
    m.Script(script);
    m.ShowFrame();
    return m;
}

inline Lines TraceOf(const std::string& script, int version = 8) {
    Played r(OneScript(script, version));
    r.Frames(1);
    EXPECT_EQ(r.Problems(), "") << script;
    return r.traces;
}

// A movie with an empty clip named "mc" on its first frame.
inline swfgen::Movie WithEmptyClip() {
    swfgen::Movie m(200, 200, 10, 8);
    swfgen::Timeline clip;
    clip.ShowFrame();
    m.Place(1, m.DefineSprite(clip), {}, "mc");
    return m;
}

inline uint16_t Box(swfgen::Movie& m, double size) {
    swfgen::Shape s;
    s.Rect(0, 0, size, size, s.SolidFill({200, 0, 0}));
    return m.DefineShape(s);
}

// The bytecode the compiler emits for small expressions, so that a test can
// state a script line by line. Each piece leaves one value on the stack,
// except the statements (SetVar, SetMem, Statement, Print).
namespace as {
inline std::string Lit(const std::string& pushItem) { return "Push " + pushItem + "\n"; }
inline std::string Str(const std::string& text) { return Lit("\"" + text + "\""); }
// a.b.c: the variable, then each member.
inline std::string Path(const std::string& dotted) {
    std::string code;
    size_t start = 0;
    for (bool first = true;; first = false) {
        size_t dot = dotted.find('.', start);
        code += Str(dotted.substr(start, dot - start)) + (first ? "GetVariable\n" : "GetMember\n");
        if (dot == std::string::npos) return code;
        start = dot + 1;
    }
}
// Arguments go last to first, then their count.
inline std::string Args(const std::vector<std::string>& args) {
    std::string code;
    for (auto it = args.rbegin(); it != args.rend(); ++it) code += *it;
    return code + Lit(std::to_string(args.size()));
}
inline std::string Call(const std::string& object, const std::string& method,
                        const std::vector<std::string>& args = {}) {
    return Args(args) + object + Str(method) + "CallMethod\n";
}
inline std::string New(const std::string& cls, const std::vector<std::string>& args = {}) {
    return Args(args) + Str(cls) + "NewObject\n";
}
inline std::string SetVar(const std::string& name, const std::string& value) {
    return Str(name) + value + "SetVariable\n";
}
inline std::string SetMem(const std::string& object, const std::string& name, const std::string& value) {
    return object + Str(name) + value + "SetMember\n";
}
inline std::string Statement(const std::string& expression) { return expression + "Pop\n"; }
inline std::string Print(const std::string& expression) { return expression + "Trace\n"; }
} // namespace as

} // namespace axplayer::test
