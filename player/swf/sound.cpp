/*
 * Parses the headers of the sound tags and decodes DefineSound data into interleaved 16-bit PCM.
 * DecodeSound picks a decoder by format. Raw PCM is widened sample by sample, AdpcmDecoder unpacks
 * ADPCM packet by packet, and MP3 goes to DecodeMp3 once its two-byte seek field is skipped. Each
 * decoder charges its output to the MemoryBudget through Charge before growing the sample vector,
 * so an oversized sound throws SwfError instead of allocating.
 */
#include "swf/sound.h"

#include <algorithm>

namespace axplayer {

namespace {

// Indexed by the format byte's 2-bit rate field, so every value that field can hold has an entry.
constexpr int kRates[4] = {5512, 11025, 22050, 44100};

// The charge is in bytes, two per sample. The message gives the limit in whole megabytes, since
// shifting by 20 divides by 1,048,576.
void Charge(MemoryBudget& budget, size_t samples) {
    if (!budget.Take(samples * sizeof(int16_t)))
        throw SwfError("sound: memory budget of " + std::to_string(budget.Limit() >> 20) + " MB exceeded by " +
                       std::to_string(samples) + " samples");
}

void DecodePcm(const SoundDef& s, PcmSound& out, MemoryBudget& budget) {
    size_t bytesPerSample = s.sixteenBit ? 2 : 1;
    size_t count = s.data.size() / bytesPerSample;
    Charge(budget, count);
    out.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Sixteen-bit samples come low byte first. Eight-bit ones are recentred and scaled, so 200
        // becomes (200 - 128) << 8 = 18432.
        if (s.sixteenBit)
            out.samples[i] = int16_t(s.data[2 * i] | s.data[2 * i + 1] << 8);
        else
            out.samples[i] = int16_t((int(s.data[i]) - 128) << 8); // 8-bit samples are unsigned
    }
}

// Flash's ADPCM: IMA steps with 2- to 5-bit codes, in packets of 4096
// samples per channel, each opening with a 16-bit sample and a 6-bit
// step index per channel. A packet cut short ends the sound there.
class AdpcmDecoder {
public:
    // bitsLeft_ tracks what the reader still holds, so Decode can test whether a whole header or
    // code fits before reading it.
    AdpcmDecoder(std::span<const uint8_t> data, int channels)
        : r_(data, "ADPCM sound data"), bitsLeft_(data.size() * 8), channels_(channels) {}

    void Decode(PcmSound& out, MemoryBudget& budget) {
        if (bitsLeft_ < 2) return;
        // The first two bits give the code size, mapping 0..3 to 2..5 bits.
        bits_ = int(Bits(2)) + 2;
        // A packet header needs 22 bits per channel: a 16-bit sample and a 6-bit index. Fewer bits
        // than that ends the sound.
        while (bitsLeft_ >= size_t(22 * channels_)) {
            int sample[2] = {}, index[2] = {};
            for (int c = 0; c < channels_; ++c) {
                sample[c] = int16_t(Bits(16));
                index[c] = std::min(int(Bits(6)), 88);
            }
            Charge(budget, size_t(channels_));
            // The header's sample is the packet's first output frame, so at most 4095 coded frames
            // follow it.
            for (int c = 0; c < channels_; ++c) out.samples.push_back(int16_t(sample[c]));
            for (int n = 1; n < 4096 && bitsLeft_ >= size_t(bits_ * channels_); ++n) {
                Charge(budget, size_t(channels_));
                for (int c = 0; c < channels_; ++c) {
                    Step(Bits(bits_), sample[c], index[c]);
                    out.samples.push_back(int16_t(sample[c]));
                }
            }
        }
    }

private:
    uint32_t Bits(int n) {
        bitsLeft_ -= size_t(n);
        return r_.UB(n);
    }

    void Step(uint32_t code, int& sample, int& index) const {
        static constexpr int kSteps[89] = {
            7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
            31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
            130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
            544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
            2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
            9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
        static constexpr int kIndex2[2] = {-1, 2};
        static constexpr int kIndex3[4] = {-1, -1, 2, 4};
        static constexpr int kIndex4[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
        static constexpr int kIndex5[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
        static constexpr const int* kIndexTables[4] = {kIndex2, kIndex3, kIndex4, kIndex5};
        // With 4-bit codes at index 0 (step 7), code 5 has magnitude 5. Its delta is 7>>3 + 7 +
        // 7>>2 = 0 + 7 + 1 = 8, so the sample rises by 8 and the index moves by kIndex4[5] = 4.
        uint32_t signBit = 1u << (bits_ - 1);
        uint32_t magnitude = code & (signBit - 1);
        int step = kSteps[index];
        int delta = step >> (bits_ - 1);
        for (int k = bits_ - 2; k >= 0; --k)
            if (magnitude & (1u << k)) delta += step >> (bits_ - 2 - k);
        // The sample is clamped to the 16-bit range, so large deltas saturate instead of wrapping
        // when stored as int16_t.
        sample = std::clamp(code & signBit ? sample - delta : sample + delta, -32768, 32767);
        index = std::clamp(index + kIndexTables[bits_ - 2][magnitude], 0, 88);
    }

    ByteReader r_;
    size_t bitsLeft_;
    int channels_;
    int bits_ = 4;
};

} // namespace

// The first byte packs a 4-bit format, a 2-bit rate, a size flag and a channel flag. A 32-bit
// sample count follows, and the rest of the tag is the sound data.
SoundDef ReadSound(ByteReader& r) {
    SoundDef s;
    s.format = SoundFormat(r.UB(4));
    s.rate = kRates[r.UB(2)];
    s.sixteenBit = r.Flag();
    s.stereo = r.Flag();
    s.sampleCount = r.U32();
    s.data = r.Rest();
    return s;
}

SoundInfo ReadSoundInfo(ByteReader& r) {
    SoundInfo i;
    // The flag bits select optional fields, which then follow in a fixed order: in point, out
    // point, loop count, envelope. Reading them in any other order would misalign every later
    // field.
    uint8_t flags = r.U8();
    i.syncStop = flags & 0x20;
    i.noMultiple = flags & 0x10;
    bool hasEnvelope = flags & 0x08, hasLoops = flags & 0x04;
    i.hasOutPoint = flags & 0x02;
    i.hasInPoint = flags & 0x01;
    if (i.hasInPoint) i.inPoint = r.U32();
    if (i.hasOutPoint) i.outPoint = r.U32();
    if (hasLoops) i.loops = r.U16();
    if (hasEnvelope) {
        size_t n = r.U8();
        for (size_t k = 0; k < n; ++k) {
            EnvelopePoint p;
            p.position44 = r.U32();
            p.left = r.U16();
            p.right = r.U16();
            i.envelope.push_back(p);
        }
    }
    return i;
}

StreamHead ReadStreamHead(ByteReader& r) {
    StreamHead h;
    r.U8(); // the playback format the authoring tool suggested
    h.format.format = SoundFormat(r.UB(4));
    h.format.rate = kRates[r.UB(2)];
    h.format.sixteenBit = r.Flag();
    h.format.stereo = r.Flag();
    h.samplesPerBlock = r.U16();
    return h;
}

std::string SoundFormatName(SoundFormat f) {
    switch (f) {
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittle:
        return "uncompressed";
    case SoundFormat::Adpcm:
        return "ADPCM";
    case SoundFormat::Mp3:
        return "MP3";
    case SoundFormat::Nelly16k:
    case SoundFormat::Nelly8k:
    case SoundFormat::Nelly:
        return "Nellymoser";
    case SoundFormat::Speex:
        return "Speex";
    }
    // Reached for any value the switch does not list, since it has no default case. Format 7, for
    // example, yields "format 7".
    return "format " + std::to_string(int(f));
}

PcmSound DecodeSound(const SoundDef& s, MemoryBudget& budget) {
    PcmSound out;
    out.rate = s.rate;
    out.channels = s.stereo ? 2 : 1;
    switch (s.format) {
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittle:
        DecodePcm(s, out, budget);
        break;
    case SoundFormat::Adpcm:
        AdpcmDecoder(s.data, out.channels).Decode(out, budget);
        break;
    case SoundFormat::Mp3:
        // DefineSound's MP3 data opens with a two-byte seek field before the frames.
        if (s.data.size() < 2) throw SwfError("MP3 sound without its seek field");
        DecodeMp3(s.data.subspan(2), out, budget);
        break;
    default:
        // Nellymoser, Speex and unlisted formats throw an error that names them.
        throw SwfError(SoundFormatName(s.format) + " sound not played");
    }
    return out;
}

} // namespace axplayer
