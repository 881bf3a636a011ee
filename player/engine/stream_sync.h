#pragma once
// Keeps a timeline in step with the stream sound playing on it. The sound's
// clock counts the 44.1 kHz samples of the stream the listener has heard;
// `Ran` counts the frames the timeline has run since the one that started
// the stream. A frame is due once the sound has reached its start: when the
// timeline has fallen behind, every due frame runs and only the last is
// drawn; when it is ahead, it waits for the sound.
#include <cstdint>

namespace axplayer {

class StreamSync {
public:
    explicit StreamSync(double frameRate) : frameRate_(frameRate > 0 ? frameRate : 12) {}

    // The frames to run now, at `heardSamples` of the stream (the last of
    // them is drawn).
    uint32_t Due(uint64_t heardSamples) const;
    void Ran(uint32_t frames) { framesRun_ += frames; }

private:
    // The frame (counted from the stream's first) the sound is in.
    uint64_t FrameAt(uint64_t heardSamples) const;

    double frameRate_;
    uint64_t framesRun_ = 0;
};

} // namespace axplayer
