// MP3 through libmpg123 in feed mode: the frames are handed over from
// memory and the decoded 16-bit samples charged to the movie's budget.
#include <mpg123.h>

#include <memory>
#include <mutex>

#include "swf/sound.h"

namespace axplayer {

namespace {

// Lets unique_ptr release the handle through mpg123_delete.
struct HandleDeleter {
    void operator()(mpg123_handle* h) const { mpg123_delete(h); }
};

// mpg123_init runs once per process, even when decoders are built on several threads.
void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

// The decoder of one sound or stream, fed from memory.
struct Mp3Stream::Decoder {
    // Output is restricted to the listed rates, mono or stereo, in signed 16-bit, so mpg123_read
    // only yields that encoding. Failure to create or open the feed throws.
    Decoder() {
        InitLibrary();
        int err = MPG123_OK;
        handle.reset(mpg123_new(nullptr, &err));
        if (!handle) throw SwfError("MP3: decoder not available");
        mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_format_none(handle.get());
        for (long rate : {5512L, 8000L, 11025L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(handle.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(handle.get()) != MPG123_OK) throw SwfError("MP3: decoder not available");
    }

    // Feeds `frames` and appends every sample they complete.
    void Decode(std::span<const uint8_t> frames, PcmSound& out, MemoryBudget& budget) {
        // A format learned in an earlier call is copied first, so a fresh PcmSound fed by a stream
        // gets rate and channels even without a new-format event.
        if (formatKnown) {
            out.rate = rate;
            out.channels = channels;
        }
        // Empty input is not fed and only drains what is already buffered.
        if (!frames.empty() && mpg123_feed(handle.get(), frames.data(), frames.size()) != MPG123_OK)
            throw SwfError("MP3: data refused");
        unsigned char buffer[16384];
        for (;;) {
            size_t done = 0;
            int rc = mpg123_read(handle.get(), buffer, sizeof buffer, &done);
            if (rc == MPG123_NEW_FORMAT) {
                long newRate = 0;
                int newChannels = 0, encoding = 0;
                mpg123_getformat(handle.get(), &newRate, &newChannels, &encoding);
                // A rate or channel change within one sound throws rather than mixing formats in
                // one buffer.
                if (formatKnown && (newRate != rate || newChannels != channels))
                    throw SwfError("MP3: the format changes inside the sound");
                out.rate = rate = int(newRate);
                out.channels = channels = newChannels;
                formatKnown = true;
            }
            if (done) {
                // Bytes become 16-bit samples, and the budget is charged 2 bytes per sample before
                // the buffer grows. Each sample is assembled low byte first.
                size_t samples = done / 2;
                if (!budget.Take(samples * 2))
                    throw SwfError("MP3: memory budget of " + std::to_string(budget.Limit() >> 20) + " MB exceeded");
                size_t at = out.samples.size();
                out.samples.resize(at + samples);
                for (size_t i = 0; i < samples; ++i)
                    out.samples[at + i] = int16_t(buffer[2 * i] | buffer[2 * i + 1] << 8);
            }
            // Needing more data or reaching the end finishes the call. Samples already appended
            // stay in out.
            if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
                throw SwfError(std::string("MP3: ") + mpg123_plain_strerror(rc));
        }
    }

    std::unique_ptr<mpg123_handle, HandleDeleter> handle;
    bool formatKnown = false;
    int rate = 0, channels = 0;
};

// One Decoder lives for the whole stream, so a frame split across calls is completed by the next
// feed.
Mp3Stream::Mp3Stream() : decoder_(std::make_unique<Decoder>()) {}
Mp3Stream::~Mp3Stream() = default;

void Mp3Stream::Decode(std::span<const uint8_t> frames, PcmSound& out, MemoryBudget& budget) {
    decoder_->Decode(frames, out, budget);
}

// One-shot decoding: if bytes were given but no frame ever set a format, it throws. Empty input
// adds nothing.
void DecodeMp3(std::span<const uint8_t> frames, PcmSound& out, MemoryBudget& budget) {
    Mp3Stream::Decoder decoder;
    decoder.Decode(frames, out, budget);
    if (!decoder.formatKnown && !frames.empty())
        throw SwfError("MP3: no frame found in " + std::to_string(frames.size()) + " bytes");
}

} // namespace axplayer
