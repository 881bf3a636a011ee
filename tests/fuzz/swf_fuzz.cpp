// libFuzzer target: SWF parsing, a few frames of the timeline with their
// scripts (frame actions, clip events, intervals, handlers, loads), input
// events, rendering into small surfaces of two sizes, typing, mixing the
// sounds, and the script listing of the raw bytes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "avm1/decoder.h"
#include "engine/movie_player.h"
#include "engine/player_diagnostics.h"
#include "swf/swf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)axplayer::avm1::ListActions(std::span<const uint8_t>(data, size));
    } catch (const axplayer::SwfError&) {}
    std::unique_ptr<axplayer::MoviePlayer> player;
    try {
        player = axplayer::MoviePlayer::Load(std::span<const uint8_t>(data, size));
    } catch (const axplayer::SwfError&) {
        return 0;
    }
    player->OnGetUrl = [](const std::string&, const std::string&) {};
    // Loads answer with text both as variables and as XML.
    player->OnReadText = [](const std::string& url, std::string& text) {
        text = "v=1&<a b='2'>c&amp;<d/></a>";
        return url.size() % 2 == 0;
    };
    // A smaller budget keeps each input quick; the limits work the same.
    axplayer::SetActionBudget(*player, 20'000);
    double clock = 0;
    player->Clock = [&clock] { return clock; };
    std::vector<uint32_t> pixels(48 * 40, 0);
    axplayer::Surface s{pixels.data(), 48, 40, 48};
    player->Tick();
    player->Render(s, true, 1);
    player->Tick();
    player->Mouse(axplayer::MouseEvent::Move, 20, 20);
    player->Mouse(axplayer::MouseEvent::LeftDown, 20, 20);
    player->Mouse(axplayer::MouseEvent::LeftUp, 20, 20);
    player->KeyDown(0x0D, 13);
    player->KeyUp(0x0D);
    player->KeyDown('A', 'a');
    player->KeyDown(0x08, 0);
    std::vector<int16_t> audio(2 * 1024);
    player->MixAudio(audio.data(), 1024);
    for (int i = 0; i < 4; ++i) {
        clock += 500;
        player->Tick();
        // The control asks after every frame whether the movie is at rest.
        (void)player->Idle();
    }
    // Another size: a noScale movie hears onResize.
    player->Render({pixels.data(), 40, 40, 48}, false, 0);
    player->Tick();
    player->MixAudio(audio.data(), 1024);
    (void)player->GetVariable("/a:b");
    return 0;
}
