#pragma once
// The movie's sounds: decodes each DefineSound once, plays StartSound,
// StartSound2, button sounds and stream blocks into the mixer, and
// reports once each sound it cannot play.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/movie_def.h"
#include "engine/sound_mixer.h"

namespace axplayer {

class MovieSounds {
public:
    MovieSounds(const MovieDef& def, MemoryBudget& budget, std::function<void(const std::string&)> report)
        : def_(def), budget_(budget), report_(std::move(report)) {}

    // A StartSound(2) command or a stream block of `timeline` for `owner`.
    void Play(const SoundCommand& c, const void* owner);
    void StreamBlock(const TimelineDef& timeline, std::span<const uint8_t> block, const void* owner);
    // The decoded sound of a DefineSound id, or null (reported).
    std::shared_ptr<const PcmSound> Decoded(uint16_t soundId);
    // The id a linkage name exports, if it is a sound.
    uint16_t SoundNamed(const std::string& linkage) const;

    SoundMixer mixer;

private:
    void ReportOnce(const std::string& problem);

    const MovieDef& def_;
    MemoryBudget& budget_;
    std::function<void(const std::string&)> report_;
    std::map<uint16_t, std::shared_ptr<const PcmSound>> decoded_;
    std::set<std::string> reported_;
};

} // namespace axplayer
