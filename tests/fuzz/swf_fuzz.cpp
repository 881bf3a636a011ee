// libFuzzer target: SWF parsing, a few frames of the timeline with their
// actions, input events, and rendering into a small surface.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/movie_player.h"
#include "swf/swf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<axplayer::MoviePlayer> player;
    try {
        player = axplayer::MoviePlayer::Load(std::span<const uint8_t>(data, size));
    } catch (const axplayer::SwfError&) {
        return 0;
    }
    player->OnGetUrl = [](const std::string&, const std::string&) {};
    std::vector<uint32_t> pixels(48 * 40, 0);
    axplayer::Surface s{pixels.data(), 48, 40, 48};
    player->Tick();
    player->Render(s, true, 1);
    player->Tick();
    player->Mouse(axplayer::MouseEvent::Move, 20, 20);
    player->Mouse(axplayer::MouseEvent::LeftDown, 20, 20);
    player->Mouse(axplayer::MouseEvent::LeftUp, 20, 20);
    player->KeyDown(0x0D, 13);
    player->Render(s, false, 0);
    (void)player->GetVariable("/a:b");
    return 0;
}
