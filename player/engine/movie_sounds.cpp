/*
 * Turns a movie's sound definitions and timeline stream blocks into PCM for the mixer. Event
 * sounds are decoded once per SoundDef and cached in decoded_, then started or stopped as the
 * command's sound info says. A stream is kept in streams_ by owner, and the mixer pulls its blocks
 * through NextBlock, which moves nextFrame on one block per frame until a frame has none. FrameRan
 * and PacingStream let the timeline follow the earliest-started stream still playing, and
 * ReportOnce passes each distinct problem to the callback a single time.
 */
#include "engine/movie_sounds.h"

#include <algorithm>

namespace axplayer {

namespace {
// The memory budget each stream block decodes under: 8 << 20, that is 8388608.
constexpr size_t kMaxBlockBytes = size_t(8) << 20;
}

void MovieSounds::ReportOnce(const std::string& problem) {
    // The set keeps every message seen, so insert's second is false for a repeat and the repeat
    // stays silent; the message is recorded even when no report callback is set.
    if (reported_.insert(problem).second && report_) report_(problem);
}

std::shared_ptr<const PcmSound> MovieSounds::Decoded(const MovieDef& movie, uint16_t soundId) {
    auto it = movie.dictionary.find(soundId);
    if (it == movie.dictionary.end() || it->second.kind != Character::Kind::Sound || !it->second.sound) {
        ReportOnce("sound: " + std::to_string(soundId) + " is not a sound");
        return nullptr;
    }
    const std::shared_ptr<const SoundDef>& def = it->second.sound;
    // The cached entry may hold a null pcm after a failed decode, so a damaged sound is decoded
    // and reported only once.
    if (auto known = decoded_.find(def.get()); known != decoded_.end()) return known->second.pcm;
    // The entry exists before decoding, so a throw still leaves it cached; it also holds the
    // SoundDef so its address cannot be reused by another definition.
    DecodedSound& entry = decoded_[def.get()] = {def, nullptr};
    try {
        // Event sounds stay decoded, so they count against the shared budget_, unlike stream
        // blocks.
        entry.pcm = std::make_shared<PcmSound>(DecodeSound(*def, budget_));
    } catch (const SwfError& e) {
        ReportOnce("sound " + std::to_string(soundId) + ": " + e.what());
    }
    return entry.pcm;
}

uint16_t MovieSounds::SoundNamed(const MovieDef& movie, const std::string& linkage) {
    for (const auto& [name, id] : movie.exports) {
        // Linkage names match case-insensitively; an export naming a non-sound is skipped and the
        // search goes on, and 0 means none was found.
        if (AsciiLowerCase(name) != AsciiLowerCase(linkage)) continue;
        auto it = movie.dictionary.find(id);
        if (it != movie.dictionary.end() && it->second.kind == Character::Kind::Sound) return id;
    }
    return 0;
}

void MovieSounds::Play(const MovieDef& movie, const SoundCommand& c, const void* owner) {
    // A class name selects the sound by linkage instead of the id; id 0 or missing sound info
    // plays nothing.
    uint16_t id = c.className.empty() ? c.soundId : SoundNamed(movie, c.className);
    if (!id || !c.info) return;
    std::shared_ptr<const PcmSound> pcm = Decoded(movie, id);
    if (!pcm) return;
    // syncStop hands the sound to the mixer to stop; noMultiple starts it only when it is not
    // already playing; otherwise each command starts another instance.
    if (c.info->syncStop)
        mixer.StopSound(pcm.get());
    else if (!c.info->noMultiple || !mixer.IsPlaying(pcm.get()))
        mixer.Start(pcm, *c.info, owner);
}

void MovieSounds::StartStream(std::shared_ptr<const TimelineDef> timeline, uint32_t frame, const void* owner,
                              double frameRate) {
    if (!timeline->streamHead) {
        ReportOnce("sound: a stream block without SoundStreamHead");
        return;
    }
    std::shared_ptr<Mp3Stream> mp3;
    try {
        // Only MP3 streams get a decoder, which lasts across blocks; a throw from it abandons the
        // stream.
        if (timeline->streamHead->format.format == SoundFormat::Mp3) mp3 = std::make_shared<Mp3Stream>();
    } catch (const SwfError& e) {
        ReportOnce(std::string("sound stream: ") + e.what());
        return;
    }
    // Replaces any earlier stream of this owner; both frame bounds start at `frame`, and the
    // serial orders streams by start for PacingStream.
    streams_.insert_or_assign(
        owner, Stream{timeline.get(), frame, frame, StreamSync(frameRate), nextSerial_++, std::move(mp3)});
    // The lambda holds the timeline's shared_ptr so the TimelineDef outlives the mixer's pulls.
    mixer.StartStream(owner, [this, owner, timeline](PcmSound& block) { return NextBlock(owner, *timeline, block); });
}

void MovieSounds::StopStream(const void* owner) {
    streams_.erase(owner);
    // Erasing the entry first also makes any later NextBlock for this owner return false.
    mixer.StopStream(owner);
}

void MovieSounds::StopOwner(const void* owner) {
    streams_.erase(owner);
    mixer.StopOwner(owner);
}

void MovieSounds::StopAll() {
    streams_.clear();
    mixer.StopAll();
}

bool MovieSounds::StreamCovers(const void* owner, const TimelineDef& timeline, uint32_t frame) const {
    auto it = streams_.find(owner);
    return it != streams_.end() && it->second.timeline == &timeline && frame >= it->second.firstFrame &&
           frame < it->second.nextFrame;
}

std::vector<const void*> MovieSounds::StreamOwners() const {
    std::vector<const void*> owners;
    for (const auto& [owner, stream] : streams_) owners.push_back(owner);
    return owners;
}

void MovieSounds::FrameRan() {
    for (auto& [owner, stream] : streams_)
        if (mixer.StreamPlaying(owner)) stream.sync.Ran(1);
}

StreamSync* MovieSounds::PacingStream(uint64_t heardFrames, uint64_t& streamHeard) {
    Stream* first = nullptr;
    const void* firstOwner = nullptr;
    for (auto& [owner, stream] : streams_) {
        // Keeps the playing stream with the smallest serial, the earliest started.
        if (!mixer.StreamPlaying(owner) || (first && first->serial < stream.serial)) continue;
        first = &stream;
        firstOwner = owner;
    }
    if (!first) return nullptr;
    streamHeard = mixer.StreamHeard(firstOwner, heardFrames);
    return &first->sync;
}

bool MovieSounds::NextBlock(const void* owner, const TimelineDef& timeline, PcmSound& out) {
    auto it = streams_.find(owner);
    if (it == streams_.end() || it->second.timeline != &timeline) return false;
    uint32_t& frame = it->second.nextFrame;
    // Past the timeline's last frame, or at a frame without a StreamBlock, the stream ends;
    // nextFrame advances only when a block is taken.
    if (frame >= timeline.frames.size()) return false;
    const auto& commands = timeline.frames[frame];
    auto block = std::find_if(commands.begin(), commands.end(),
                              [](const FrameCommand& c) { return c.kind == FrameCommand::Kind::StreamBlock; });
    if (block == commands.end()) return false;
    ++frame;
    // A copy of the head's format pointed at this block, so the block decodes in the stream's
    // format.
    SoundDef format = timeline.streamHead->format;
    format.data = block->sound.block;
    try {
        // Stream samples are played and dropped, not kept: each block has a budget of its own.
        MemoryBudget blockBudget(kMaxBlockBytes);
        if (Mp3Stream* mp3 = it->second.mp3.get()) {
            // An MP3 block opens with its sample count and seek samples.
            out.rate = format.rate;
            out.channels = format.stereo ? 2 : 1;
            // Skips the 4 leading bytes; a block shorter than 4 bytes decodes as empty.
            mp3->Decode(format.data.size() >= 4 ? format.data.subspan(4) : format.data.subspan(0, 0), out, blockBudget);
        } else {
            out = DecodeSound(format, blockBudget);
        }
        return true;
    } catch (const SwfError& e) {
        // A failed block ends the stream after one report; nextFrame has already moved past it.
        ReportOnce(std::string("sound stream: ") + e.what());
        return false;
    }
}

} // namespace axplayer
