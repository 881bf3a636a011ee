/*
 * Prints every action block of a SWF as an assembler listing, and plays a movie for a number of
 * frames on a simulated clock, printing its trace output. PrintScripts walks the file's tags and
 * recurses into sprite bodies. RunAndTrace drives MoviePlayer::Tick, then reports the player's
 * diagnostics on stderr.
 */
#include "script_run.h"

#include <cstdio>

#include "avm1/decoder.h"
#include "engine/player_diagnostics.h"

namespace axplayer::swfdump {

namespace {

// Prints each line of the listing indented four spaces. A block that the lister rejects with
// SwfError gets one line naming the error instead.
void PrintBlock(const char* what, size_t offset, std::span<const uint8_t> code) {
    std::printf("%s at %zu:\n", what, offset);
    try {
        std::string listing = avm1::ListActions(code);
        size_t start = 0;
        while (start < listing.size()) {
            size_t end = listing.find('\n', start);
            std::printf("    %s\n", listing.substr(start, end - start).c_str());
            start = end + 1;
        }
    } catch (const SwfError& e) {
        std::printf("    (cannot be listed: %s)\n", e.what());
    }
}

void PrintTags(const SwfFile& file, const std::vector<Tag>& tags, int nesting) {
    for (const Tag& t : tags) {
        auto body = file.Body(t);
        if (t.code == tag::DoAction) {
            PrintBlock("DoAction", t.offset, body);
        } else if (t.code == tag::DoInitAction && body.size() >= 2) {
            // The first two body bytes are the sprite id, little-endian; bytes 05 01 give 261. The
            // actions follow them.
            std::string what = "DoInitAction for sprite " + std::to_string(body[0] | body[1] << 8);
            PrintBlock(what.c_str(), t.offset, body.subspan(2));
        } else if (t.code == tag::DefineSprite && t.length >= 4 && nesting < 8) {
            try {
                PrintTags(file, file.ReadTags(t.offset + 4, t.length - 4, "DefineSprite"), nesting + 1);
            } catch (const SwfError& e) {
                std::printf("(sprite tags unreadable: %s)\n", e.what());
            }
        }
    }
}

} // namespace

void PrintScripts(const SwfFile& file) { PrintTags(file, file.Tags(), 0); }

size_t RunAndTrace(MoviePlayer& player, uint32_t frames, bool calls) {
    if (calls) LogScriptCalls(player);
    // A frame rate of 0 falls back to 12 fps, a period of 83.3 ms.
    double periodMs = 1000.0 / (player.Info().frameRate > 0 ? player.Info().frameRate : 12);
    uint32_t frame = 0;
    // The clock reads `frame` by reference, so it advances with the loop. At 24 fps, the fourth
    // Tick sees 125 ms.
    player.Clock = [&] { return frame * periodMs; };
    player.OnTrace = [](const std::string& text) { std::printf("%s\n", text.c_str()); };
    for (; frame < frames; ++frame) player.Tick();
    PlayerDiagnostics d = Diagnose(player);
    for (const auto& p : d.problems) std::fprintf(stderr, "problem: %s\n", p.c_str());
    for (const auto& [name, n] : d.scriptCalls)
        std::fprintf(stderr, "called: %s x%llu\n", name.c_str(), static_cast<unsigned long long>(n));
    // Cleared before returning because the clock captures the local `frame`.
    player.Clock = nullptr;
    return d.problems.size();
}

} // namespace axplayer::swfdump
