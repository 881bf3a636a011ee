#pragma once
// The movie's sounds: decodes each DefineSound once, plays StartSound,
// StartSound2 and button sounds into the mixer, feeds each timeline's
// stream sound to it block by block from the frame the stream started at,
// and reports once each sound it cannot play.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/movie_def.h"
#include "engine/sound_mixer.h"
#include "engine/stream_sync.h"

namespace axplayer {

class MovieSounds {
public:
    MovieSounds(const MovieDef& def, MemoryBudget& budget, std::function<void(const std::string&)> report)
        : def_(def), budget_(budget), report_(std::move(report)) {}

    // A StartSound(2) command for `owner`.
    void Play(const SoundCommand& c, const void* owner);
    // The owner's stream sound from the block of `timeline`'s `frame` on,
    // paced at `frameRate`; it ends at the first frame without a block.
    void StartStream(std::shared_ptr<const TimelineDef> timeline, uint32_t frame, const void* owner, double frameRate);
    void StopStream(const void* owner);
    // Whether the owner's stream, playing or played out, has already taken
    // the block of `timeline`'s `frame` (the timeline reaching it plays on).
    bool StreamCovers(const void* owner, const TimelineDef& timeline, uint32_t frame) const;
    // The owners of the streams started and not stopped.
    std::vector<const void*> StreamOwners() const;
    // A frame of the movie runs: every stream still playing counts it.
    void FrameRan();
    // The stream that paces the frames (the first started of those still
    // playing), with the samples of it heard when `heardFrames` of the mix
    // have been; null when none plays.
    StreamSync* PacingStream(uint64_t heardFrames, uint64_t& streamHeard);
    // The decoded sound of a DefineSound id, or null (reported).
    std::shared_ptr<const PcmSound> Decoded(uint16_t soundId);
    // The id a linkage name exports, if it is a sound.
    uint16_t SoundNamed(const std::string& linkage) const;

    SoundMixer mixer;

private:
    void ReportOnce(const std::string& problem);
    // The next block of the owner's stream into `out`; false at its end.
    bool NextBlock(const void* owner, const TimelineDef& timeline, PcmSound& out);

    struct Stream {
        const TimelineDef* timeline = nullptr;
        uint32_t firstFrame = 0, nextFrame = 0; // the blocks taken so far
        StreamSync sync;
        uint64_t serial = 0;
        std::shared_ptr<Mp3Stream> mp3; // the decoder of an MP3 stream's blocks
    };

    const MovieDef& def_;
    MemoryBudget& budget_;
    std::function<void(const std::string&)> report_;
    std::map<uint16_t, std::shared_ptr<const PcmSound>> decoded_;
    std::set<std::string> reported_;
    std::map<const void*, Stream> streams_;
    uint64_t nextSerial_ = 0;
};

} // namespace axplayer
