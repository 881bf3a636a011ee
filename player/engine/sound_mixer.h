#pragma once
// Mixes the playing sounds to 44.1 kHz 16-bit stereo: event sounds with
// their in and out points, loops and envelopes, one stream per timeline,
// each scaled by the volume and pan of its owner (a clip, or the whole movie).
// A stream pulls its blocks from its source as it plays, so it never waits
// for the timeline that carries it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "swf/sound.h"

namespace axplayer {

// Volume and channel mix: ll/lr = how much of the left input goes to the
// left/right output (0-100), rl/rr for the right input.
struct SoundTransform {
    double volume = 100;
    double ll = 100, lr = 0, rl = 0, rr = 100;
};

// The blocks of a stream, one at a time, in order; false at its end.
using StreamSource = std::function<bool(PcmSound& block)>;

class SoundMixer {
public:
    static constexpr int kRate = 44100;

    // Starts a decoded sound for `owner` (null: the movie); returns the
    // channel's number. `onComplete` runs from Mix when it ends by itself.
    int Start(std::shared_ptr<const PcmSound> pcm, const SoundInfo& info, const void* owner,
              std::function<void()> onComplete = {});
    // Sounds are told apart by their decoded samples, the same for every
    // channel of one DefineSound.
    bool IsPlaying(const PcmSound* sound) const;
    void StopSound(const PcmSound* sound); // every channel of the sound
    void StopOwner(const void* owner);     // every channel of the owner
    void StopStream(const void* owner);
    void StopAll();
    // Starts the owner's stream afresh from `source`.
    void StartStream(const void* owner, StreamSource source);
    // A paused stream keeps its place and is not mixed.
    void PauseStream(const void* owner, bool paused);
    // Started, not paused, and not yet played out.
    bool StreamPlaying(const void* owner) const;
    // Output frames of the owner's stream the listener has heard, when
    // `heardFrames` of everything Mix produced have been heard (the rest is
    // still queued on the way to the speaker).
    uint64_t StreamHeard(const void* owner, uint64_t heardFrames) const;
    // Milliseconds the owner's newest event sound of `sound` (null: of any)
    // has played; once it has stopped or ended, where it was then.
    double PositionMs(const void* owner, const PcmSound* sound) const;

    SoundTransform& TransformOf(const void* owner) { return transforms_[owner]; }
    // Anything to play?
    bool Active() const;
    // Adds the next `frames` stereo frames of every channel into `out`
    // (interleaved, frames * 2 samples), which it first clears.
    void Mix(std::span<int16_t> out);

private:
    struct Channel {
        int number = 0;
        std::shared_ptr<const PcmSound> pcm;
        const void* owner = nullptr;
        double position = 0;       // source frames
        double begin = 0, end = 0; // source frames
        int loopsLeft = 1;
        uint64_t played = 0; // output frames, for the envelope
        std::vector<EnvelopePoint> envelope;
        std::function<void()> onComplete;
    };
    struct StreamChannel {
        StreamSource source;
        bool ended = false; // the source has no more blocks
        bool paused = false;
        PcmSound pcm; // what is still to play
        double position = 0;
        uint64_t played = 0; // output frames
    };
    // Tops up the stream's samples from its source; false when none are left.
    static bool Fill(StreamChannel& s);
    // The source at `position`, linear between frames; past `end` the next
    // frame is the one at `wrapTo`.
    static void Sample(const PcmSound& pcm, double position, double end, double wrapTo, double& left, double& right);
    void Envelope(const Channel& c, double& left, double& right) const;
    void Place(double left, double right, const void* owner, float* out) const;
    static double ChannelMs(const Channel& c) { return (c.position - c.begin) * 1000.0 / c.pcm->rate; }
    // Keeps where a channel that goes was, for PositionMs.
    void Remember(const Channel& c);

    std::vector<Channel> channels_;
    std::map<const void*, StreamChannel> streams_;
    std::map<const void*, SoundTransform> transforms_;
    std::map<std::pair<const void*, const PcmSound*>, double> lastPositions_; // by owner and sound
    int nextChannel_ = 1;
    uint64_t mixedFrames_ = 0; // output frames Mix has produced
};

} // namespace axplayer
