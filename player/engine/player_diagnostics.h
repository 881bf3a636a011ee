#pragma once
// What a loaded movie did not play, for tools (swfdump) and tests. Not part
// of the control's interface.
#include <map>
#include <string>
#include <vector>

#include "engine/movie_def.h"
#include "engine/movie_player.h"

namespace axplayer {

struct PlayerDiagnostics {
    std::map<uint16_t, int> skippedTags; // by tag code
    std::vector<std::string> problems;   // damaged tags, abandoned scripts, limits hit
    size_t displayObjects = 0;
    uint64_t actionsRun = 0; // by all scripts so far
    // Native functions scripts called, by name, once LogScriptCalls is on.
    std::map<std::string, uint64_t> scriptCalls;
};

// For a player made by MoviePlayer::Load.
PlayerDiagnostics Diagnose(const MoviePlayer& player);
const MovieDef& DefinitionOf(const MoviePlayer& player);
// Starts counting the native functions scripts call (for swfdump --calls).
void LogScriptCalls(MoviePlayer& player);
// Actions one step may run before its script is abandoned (fuzzing keeps
// it small).
void SetActionBudget(MoviePlayer& player, uint64_t actionsPerStep);

} // namespace axplayer
