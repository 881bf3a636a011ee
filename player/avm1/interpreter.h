#pragma once
// The AVM1 interpreter: runs one action block against a clip.
#include <cstdint>
#include <span>

#include "avm1/script_target.h"

namespace axplayer::avm1 {

struct RunLimits {
    // A block that runs longer than this many actions is abandoned, as the
    // player abandons a script that hangs.
    uint32_t maxActions = 1'000'000;
    int maxCallDepth = 16;
};

class Interpreter {
public:
    Interpreter(ScriptHost& host, int swfVersion) : host_(host), version_(swfVersion) {}

    // Runs the block with `clip` as this and as the initial target.
    // Malformed actions end the block; they never throw.
    void Run(std::span<const uint8_t> code, ScriptTarget* clip, int depth = 0);
    // Actions all Runs may take until the next SetBudget: one step of the
    // player (a frame, an input event) is bounded however its blocks chain.
    void SetBudget(uint64_t actions) { budget_ = actions; }
    // Set when the last Run gave up (limit or malformed code), with the reason.
    const std::string& LastProblem() const { return problem_; }
    RunLimits limits;

private:
    ScriptHost& host_;
    int version_;
    Value registers_[4];
    std::string problem_;
    uint64_t budget_ = ~uint64_t(0);
};

} // namespace axplayer::avm1
