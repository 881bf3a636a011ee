#pragma once
// A stand-in engine with a fixed, known picture and behaviour, so the tests
// see exactly what the control does with it.
#include <map>
#include <string>

#include "engine/movie_player.h"

namespace axplayer::testing {

// Movie facts the fake reports.
inline constexpr uint32_t kFakeBackgroundRgb = 0x112233;
inline constexpr double kFakeFrameRate = 20;
// The picture: an opaque red square and a half-transparent green one beside
// it, and below the red one a red pixel in the column of the frame number.
inline constexpr int kSquareSize = 10;
inline constexpr uint32_t kRed = 0xFFFF0000;
inline constexpr uint32_t kHalfGreen = 0x80008000; // premultiplied

struct FakeState {
    int ticks = 0;
    int lastQuality = -1;
    bool playing = false;
    bool loop = false;
    bool idle = false; // what Idle answers
    int lastKey = 0;
    int lastCharacter = 0;
    MouseEvent lastMouse = MouseEvent::Leave;
    int mouseX = -1, mouseY = -1;
    std::map<std::string, std::string> variables;
};

// The state of the fake that the control loaded last.
FakeState& LastFake();

} // namespace axplayer::testing
