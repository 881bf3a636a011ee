/*
 * Implements MoviePlayer::Load for the tests with an engine that always reports a 10-frame, 100 by
 * 100 pixel movie and records what it is told in a FakeState. Each new player makes its state the
 * one lastFake points to, and LastFake hands that state to the tests. A test therefore reads and
 * changes the player the control loaded most recently. Movie variables live in the same map,
 * written both by the control's calls and by the fake's own reactions to geturl, readtext, loads
 * and key presses.
 */
#include "fake_movie_player.h"

#include <algorithm>
#include <stdexcept>

namespace axplayer {
namespace testing {
namespace {

// Points into the newest player's state. It is null before any player exists and becomes null
// again when the player it points into is destroyed.
FakeState* lastFake = nullptr;

// Accepts anything that starts like a SWF file. Setting the variable "geturl"
// makes the movie call GetURL with that url, "readtext" read that url as a
// script's load does (the text, or "(unreadable)", lands in "read"); a key-press of 'q' calls GetURL with
// "FSCommand:quit". A movie stacked on a level is noted in "loaded" as "level:url".
class FakeMoviePlayer final : public MoviePlayer {
public:
    FakeMoviePlayer() {
        info_.version = 8;
        // Sizes are in twips, 20 to a pixel, so 2000 twips gives 100 pixels.
        info_.xMaxTwips = 100 * 20;
        info_.yMaxTwips = 100 * 20;
        info_.frameRate = kFakeFrameRate;
        info_.frameCount = 10;
        info_.backgroundRgb = kFakeBackgroundRgb;
        lastFake = &state_;
    }
    // Resets lastFake only if it still points here. Destroying an older player after a newer one
    // exists leaves the newer one reachable.
    ~FakeMoviePlayer() override {
        if (lastFake == &state_) lastFake = nullptr;
    }

    const MovieInfo& Info() const override { return info_; }
    void Tick() override {
        ++state_.ticks;
        if (state_.playing) {
            // The frame advances whether or not Loop is set and wraps at the end: frame 9 of 10
            // goes to 0. Only a playing movie asks for a redraw.
            frame_ = (frame_ + 1) % info_.frameCount;
            NeedsRedraw = true;
        }
    }
    bool IsPlaying() const override { return state_.playing; }
    bool Idle() override { return state_.idle; }
    void Play() override { state_.playing = true; }
    void Stop() override { state_.playing = false; }
    void Rewind() override { frame_ = 0; }
    void Forward() override { frame_ = std::min(frame_ + 1, info_.frameCount - 1); }
    void Back() override { frame_ = frame_ > 0 ? frame_ - 1 : 0; }
    // Out-of-range frames clamp to the last one, so GotoFrame(50) lands on frame 9.
    void GotoFrame(uint32_t frame) override { frame_ = std::min(frame, info_.frameCount - 1); }
    uint32_t CurrentFrame() const override { return frame_; }
    bool Loop() const override { return state_.loop; }
    void SetLoop(bool loop) override { state_.loop = loop; }

    void SetVariable(const std::string& path, const std::string& value) override {
        state_.variables[path] = value;
        NeedsRedraw = true; // the engine cannot tell whether a variable shows
        if (path == "geturl" && OnGetUrl) OnGetUrl(value, "target");
        if (path == "readtext" && OnReadText) {
            std::string text;
            state_.variables["read"] = OnReadText(value, text) ? text : "(unreadable)";
        }
    }
    std::string GetVariable(const std::string& path) const override {
        auto it = state_.variables.find(path);
        return it == state_.variables.end() ? std::string() : it->second;
    }
    void CallLabel(const std::string& target, const std::string& label) override {
        state_.variables["called"] = target + ":" + label;
    }
    void LoadMovieNum(const std::string& url, int level) override {
        state_.variables["loaded"] = std::to_string(level) + ":" + url;
    }

    void Mouse(MouseEvent event, int x, int y) override {
        state_.lastMouse = event;
        state_.mouseX = x;
        state_.mouseY = y;
    }
    void KeyDown(int virtualKey, int character) override {
        state_.lastKey = virtualKey;
        state_.lastCharacter = character;
        if (character == 'q' && OnGetUrl) OnGetUrl("FSCommand:quit", "bye");
    }
    void KeyUp(int) override {}
    void Zoom(int) override {}
    void SetZoomRect(int32_t, int32_t, int32_t, int32_t) override {}

    void Render(const Surface& target, bool, int quality) override {
        state_.lastQuality = quality;
        for (int y = 0; y < std::min(kSquareSize, target.height); ++y) {
            uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.strideWords;
            for (int x = 0; x < std::min(2 * kSquareSize, target.width); ++x)
                row[x] = x < kSquareSize ? kRed : kHalfGreen;
        }
        // The marker pixel sits in row 10, just below the red square, in the column equal to the
        // current frame. At frame 3 it is pixel (3, 10), and it is drawn only if the target is
        // large enough to hold it.
        if (kSquareSize < target.height && int(frame_) < target.width)
            target.pixels[static_cast<ptrdiff_t>(kSquareSize) * target.strideWords + frame_] = kRed;
    }
    bool MixAudio(int16_t* out, size_t frames) override {
        // Writes frames * 2 zero samples, one for each of the two channels in every frame.
        std::fill_n(out, frames * 2, int16_t(0));
        return false;
    }

private:
    MovieInfo info_;
    FakeState state_;
    uint32_t frame_ = 0;
};

} // namespace

FakeState& LastFake() {
    // Throws instead of handing back a reference to nothing, so a test that reads the state before
    // any load fails at once.
    if (!lastFake) throw std::logic_error("no fake movie is loaded");
    return *lastFake;
}

} // namespace testing

std::unique_ptr<MoviePlayer> MoviePlayer::Load(std::span<const uint8_t> swf) {
    // Only the first three bytes of the header are checked, for the signature FWS or CWS, and
    // anything shorter than 8 bytes is refused. Every accepted file gets the same movie.
    if (swf.size() < 8 || (swf[0] != 'F' && swf[0] != 'C') || swf[1] != 'W' || swf[2] != 'S')
        throw std::runtime_error("not a SWF file");
    return std::make_unique<testing::FakeMoviePlayer>();
}

} // namespace axplayer
