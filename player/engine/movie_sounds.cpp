#include "engine/movie_sounds.h"

namespace axplayer {

namespace {
constexpr size_t kMaxBlockBytes = size_t(8) << 20;
}

void MovieSounds::ReportOnce(const std::string& problem) {
    if (reported_.insert(problem).second && report_) report_(problem);
}

std::shared_ptr<const PcmSound> MovieSounds::Decoded(uint16_t soundId) {
    if (auto it = decoded_.find(soundId); it != decoded_.end()) return it->second;
    auto it = def_.dictionary.find(soundId);
    if (it == def_.dictionary.end() || it->second.kind != Character::Kind::Sound) {
        ReportOnce("sound: " + std::to_string(soundId) + " is not a sound");
        return decoded_[soundId] = nullptr;
    }
    try {
        return decoded_[soundId] = std::make_shared<PcmSound>(DecodeSound(*it->second.sound, budget_));
    } catch (const SwfError& e) {
        ReportOnce("sound " + std::to_string(soundId) + ": " + e.what());
        return decoded_[soundId] = nullptr;
    }
}

uint16_t MovieSounds::SoundNamed(const std::string& linkage) const {
    for (const auto& [name, id] : def_.exports) {
        if (AsciiLowerCase(name) != AsciiLowerCase(linkage)) continue;
        auto it = def_.dictionary.find(id);
        if (it != def_.dictionary.end() && it->second.kind == Character::Kind::Sound) return id;
    }
    return 0;
}

void MovieSounds::Play(const SoundCommand& c, const void* owner) {
    uint16_t id = c.className.empty() ? c.soundId : SoundNamed(c.className);
    if (!id || !c.info) return;
    if (c.info->syncStop) {
        mixer.StopSound(id);
        return;
    }
    if (c.info->noMultiple && mixer.IsPlaying(id)) return;
    if (auto pcm = Decoded(id)) mixer.Start(pcm, *c.info, owner, id);
}

void MovieSounds::StreamBlock(const TimelineDef& timeline, std::span<const uint8_t> block, const void* owner) {
    if (!timeline.streamHead) {
        ReportOnce("sound: a stream block without SoundStreamHead");
        return;
    }
    SoundDef format = timeline.streamHead->format;
    // MP3 blocks open with their sample count, then the seek field DecodeSound expects.
    if (format.format == SoundFormat::Mp3) block = block.size() >= 2 ? block.subspan(2) : block.subspan(0, 0);
    format.data = block;
    try {
        // Stream samples are played and dropped, not kept: each block has a budget of its own.
        MemoryBudget blockBudget(kMaxBlockBytes);
        mixer.Stream(owner, DecodeSound(format, blockBudget));
    } catch (const SwfError& e) {
        ReportOnce(std::string("sound stream: ") + e.what());
    }
}

} // namespace axplayer
