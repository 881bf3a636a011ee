#pragma once
// Sounds of the movie: DefineSound, the SOUNDINFO of StartSound and
// StartSound2, SoundStreamHead, and decoding to 16-bit PCM (uncompressed,
// ADPCM and MP3; Nellymoser and Speex are reported as not played).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "swf/memory_budget.h"
#include "swf/swf_reader.h"

namespace axplayer {

enum class SoundFormat : uint8_t {
    PcmNative = 0,
    Adpcm = 1,
    Mp3 = 2,
    PcmLittle = 3,
    Nelly16k = 4,
    Nelly8k = 5,
    Nelly = 6,
    Speex = 11,
};

struct SoundDef {
    SoundFormat format = SoundFormat::PcmLittle;
    int rate = 5512; // samples per second
    bool sixteenBit = true;
    bool stereo = false;
    uint32_t sampleCount = 0; // per channel, as the tag says
    std::span<const uint8_t> data;
};

// 16-bit samples, interleaved when stereo.
struct PcmSound {
    int rate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;
    size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

struct EnvelopePoint {
    uint32_t position44 = 0; // in 44.1 kHz samples from the start
    uint16_t left = 32768, right = 32768;
};

struct SoundInfo {
    bool syncStop = false, noMultiple = false;
    bool hasInPoint = false, hasOutPoint = false;
    uint32_t inPoint = 0, outPoint = 0; // 44.1 kHz samples
    uint16_t loops = 1;
    std::vector<EnvelopePoint> envelope;
};

// The format byte's four fields and what follows: the reader is positioned
// after the sound id.
SoundDef ReadSound(ByteReader& r);
SoundInfo ReadSoundInfo(ByteReader& r);
// SoundStreamHead and SoundStreamHead2: the stream's format (playback
// fields skipped) and the samples each frame's block carries.
struct StreamHead {
    SoundDef format;
    uint16_t samplesPerBlock = 0;
};
StreamHead ReadStreamHead(ByteReader& r);

std::string SoundFormatName(SoundFormat f);

// Decodes a sound; throws SwfError naming what was wrong. Decoded samples
// are charged to `budget`, so an absurd sample count or data that inflates
// past it fails instead of allocating.
PcmSound DecodeSound(const SoundDef& sound, MemoryBudget& budget);
// MP3 frames (without DefineSound's seek field) into `out`, appending.
void DecodeMp3(std::span<const uint8_t> frames, PcmSound& out, MemoryBudget& budget);

// An MP3 stream fed a block at a time to one decoder, so that a frame cut
// between two blocks, or drawing on the bit reservoir of the block before,
// decodes whole.
class Mp3Stream {
public:
    Mp3Stream();
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;
    // Appends to `out` the samples of every frame `frames` completes; sets
    // its rate and channels once the stream's first frame is known.
    void Decode(std::span<const uint8_t> frames, PcmSound& out, MemoryBudget& budget);

    struct Decoder;

private:
    std::unique_ptr<Decoder> decoder_;
};

} // namespace axplayer
