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
    MovieSounds(MemoryBudget& budget, std::function<void(const std::string&)> report)
        : budget_(budget), report_(std::move(report)) {}

    // A StartSound(2) command of `movie` (the movie loaded where it plays) for `owner`.
    void Play(const MovieDef& movie, const SoundCommand& c, const void* owner);
    // The owner's stream sound from the block of `timeline`'s `frame` on,
    // paced at `frameRate`; it ends at the first frame without a block.
    void StartStream(std::shared_ptr<const TimelineDef> timeline, uint32_t frame, const void* owner, double frameRate);
    void StopStream(const void* owner);
    // Every sound of the owner, or of the whole movie. A stream stopped so
    // starts again with the next block its timeline reaches.
    void StopOwner(const void* owner);
    void StopAll();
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
    // The decoded sound of one of `movie`'s DefineSound ids, or null (reported).
    std::shared_ptr<const PcmSound> Decoded(const MovieDef& movie, uint16_t soundId);
    // The id a linkage name exports in `movie`, if it is a sound.
    static uint16_t SoundNamed(const MovieDef& movie, const std::string& linkage);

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

    MemoryBudget& budget_;
    std::function<void(const std::string&)> report_;
    // By the DefineSound, which the entry keeps: a movie loaded later
    // cannot reuse its address.
    struct DecodedSound {
        std::shared_ptr<const SoundDef> def;
        std::shared_ptr<const PcmSound> pcm;
    };
    std::map<const SoundDef*, DecodedSound> decoded_;
    std::set<std::string> reported_;
    std::map<const void*, Stream> streams_;
    uint64_t nextSerial_ = 0;
};

} // namespace axplayer
