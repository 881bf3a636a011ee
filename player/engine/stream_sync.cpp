#include "engine/stream_sync.h"

#include <algorithm>
#include <cmath>

#include "engine/sound_mixer.h"

namespace axplayer {

namespace {
// The frame timer may fire a little early: a frame counts as reached a
// quarter of a frame before its sound, so an early tick does not make the
// timeline wait a whole frame and then skip one.
constexpr double kEarlyFrame = 0.25;
} // namespace

uint64_t StreamSync::FrameAt(uint64_t heardSamples) const {
    return uint64_t(std::floor(double(heardSamples) * frameRate_ / SoundMixer::kRate + kEarlyFrame));
}

uint32_t StreamSync::Due(uint64_t heardSamples) const {
    uint64_t frame = FrameAt(heardSamples);
    if (frame <= framesRun_) return 0;
    return uint32_t(std::min<uint64_t>(frame - framesRun_, UINT32_MAX));
}

} // namespace axplayer
