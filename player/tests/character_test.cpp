// The example character plays in the engine: its labels, its keys, its
// FSCommands, and pixels painted only where the creature is.
#include <gtest/gtest.h>

#include "character_movie.h"
#include "engine/movie_player.h"
#include "engine/player_diagnostics.h"

namespace axplayer {
namespace {

struct Character {
    std::unique_ptr<MoviePlayer> player;
    std::vector<std::string> commands;
    Character() {
        auto bytes = axexamples::BuildCharacterMovie();
        player = MoviePlayer::Load(bytes);
        player->OnGetUrl = [this](const std::string& url, const std::string& args) {
            commands.push_back(url + "(" + args + ")");
        };
        player->Play(); // as the control starts a loaded movie
        player->Tick();
    }
    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> px(size_t(axexamples::kCharacterWidth) * axexamples::kCharacterHeight, 0);
        player->Render(
            {px.data(), axexamples::kCharacterWidth, axexamples::kCharacterHeight, axexamples::kCharacterWidth}, false,
            1);
        return px;
    }
};

TEST(Character, StartsWalkingAndPaintsOnlyTheCreature) {
    Character c;
    EXPECT_EQ(c.player->CurrentFrame(), 1u);
    EXPECT_EQ(c.commands, (std::vector<std::string>{"FSCommand:setmovenotificationhorizontal(stepx)",
                                                    "FSCommand:setmovement(bouncing,2)"}));
    auto px = c.Frame();
    size_t painted = 0;
    for (uint32_t p : px) painted += (p >> 24) != 0;
    EXPECT_EQ(px[80 * 160 + 80] >> 24, 255u); // the body
    EXPECT_EQ(px[0], 0u);                     // corners stay clear
    EXPECT_EQ(px[159 * 160 + 159], 0u);
    EXPECT_GT(painted, 4000u);
    EXPECT_LT(painted, 160u * 160u / 2);
    EXPECT_TRUE(Diagnose(*c.player).problems.empty());
}

TEST(Character, KeysChooseTheMoves) {
    Character c;
    MoviePlayer& p = *c.player;
    p.KeyDown('i', 'i'); // idle: it stands still
    EXPECT_EQ(p.CurrentFrame(), 2u);
    c.commands.clear();
    p.KeyDown(0x27, 0); // right: walk
    EXPECT_EQ(p.CurrentFrame(), 1u);
    EXPECT_EQ(c.commands, (std::vector<std::string>{"FSCommand:setmovenotificationhorizontal(stepx)",
                                                    "FSCommand:setmovement(bouncing,2)"}));
    auto a = c.Frame();
    p.Tick();
    p.Tick();
    EXPECT_NE(a, c.Frame()); // the legs move
    p.KeyDown(0x25, 0);      // left: walks mirrored
    EXPECT_EQ(p.GetVariable("creature._xscale"), "-100");
    p.SetVariable("stepx", "4"); // the runtime reports steps to the right
    for (int i = 0; i < 8; ++i) p.Tick();
    EXPECT_EQ(p.GetVariable("creature._xscale"), "100");
    p.KeyDown(' ', ' '); // jump, then idle again by itself
    EXPECT_EQ(p.CurrentFrame(), 3u);
    for (int i = 0; i < 12; ++i) p.Tick();
    EXPECT_EQ(p.CurrentFrame(), 2u);
    p.KeyDown('S', 's');
    EXPECT_EQ(p.CurrentFrame(), 4u);
    c.commands.clear();
    p.KeyDown(0x1B, 27);
    EXPECT_EQ(c.commands, std::vector<std::string>{"FSCommand:quit()"});
}

TEST(Character, AClickMakesItJump) {
    Character c;
    c.player->Mouse(MouseEvent::LeftDown, 80, 85);
    c.player->Mouse(MouseEvent::LeftUp, 80, 85);
    EXPECT_EQ(c.player->CurrentFrame(), 3u);
}

} // namespace
} // namespace axplayer
