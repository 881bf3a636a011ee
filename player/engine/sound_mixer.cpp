/*
 * Mixes event-sound channels and per-owner streams into interleaved 16-bit stereo at kRate. Start
 * turns a sound's in and out points into source-frame bounds and appends a channel. Mix then
 * resamples each channel linearly through Sample, scales it by its envelope and by Place's owner
 * and movie transforms, and sums everything in floats before clamping. Streams are topped up block
 * by block through Fill while they are mixed, and are dropped once their source has ended and
 * their samples are used up. Remember stores where a departing channel stood, so PositionMs can
 * still answer after the channel is gone.
 */
#include "engine/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace axplayer {

int SoundMixer::Start(std::shared_ptr<const PcmSound> pcm, const SoundInfo& info, const void* owner,
                      std::function<void()> onComplete) {
    // A null or empty sound, or a non-positive rate, starts nothing and returns 0, a number no
    // channel gets because numbering begins at 1.
    if (!pcm || pcm->Frames() == 0 || pcm->rate <= 0) return 0;
    Channel c;
    c.number = nextChannel_++;
    // For a 22050 Hz sound toSource is 0.5, so an out point of 44100 becomes source frame 22050.
    double toSource = double(pcm->rate) / kRate; // in and out points count 44.1 kHz samples
    c.begin = info.hasInPoint ? std::min<double>(info.inPoint * toSource, double(pcm->Frames())) : 0;
    c.end =
        info.hasOutPoint ? std::min<double>(info.outPoint * toSource, double(pcm->Frames())) : double(pcm->Frames());
    // An in point at or past the out point, or both clamped to the sound's length, leaves nothing
    // to play.
    if (c.end <= c.begin) return 0;
    c.position = c.begin;
    c.pcm = std::move(pcm);
    c.owner = owner;
    // A zero or negative loop count still plays once.
    c.loopsLeft = std::max<int>(1, info.loops);
    c.envelope = info.envelope;
    c.onComplete = std::move(onComplete);
    channels_.push_back(std::move(c));
    return channels_.back().number;
}

bool SoundMixer::IsPlaying(const PcmSound* sound) const {
    return std::any_of(channels_.begin(), channels_.end(), [&](const Channel& c) { return c.pcm.get() == sound; });
}

void SoundMixer::Remember(const Channel& c) {
    // The null-sound key is overwritten by every channel of the owner that goes, so it holds the
    // last one, which is what PositionMs with a null sound falls back to.
    lastPositions_[{c.owner, c.pcm.get()}] = ChannelMs(c);
    lastPositions_[{c.owner, nullptr}] = ChannelMs(c);
}

void SoundMixer::StopSound(const PcmSound* sound) {
    // Each removed channel is remembered first; its onComplete is dropped without being run, since
    // only Mix runs it.
    std::erase_if(channels_, [&](const Channel& c) {
        if (c.pcm.get() != sound) return false;
        Remember(c);
        return true;
    });
}

void SoundMixer::StopOwner(const void* owner) {
    std::erase_if(channels_, [&](const Channel& c) {
        if (c.owner != owner) return false;
        Remember(c);
        return true;
    });
    // The owner's stream goes too, with no position kept.
    streams_.erase(owner);
}

void SoundMixer::StopStream(const void* owner) { streams_.erase(owner); }

void SoundMixer::StopAll() {
    for (const Channel& c : channels_) Remember(c);
    channels_.clear();
    streams_.clear();
}

bool SoundMixer::Active() const {
    // Paused streams alone do not count, so a mixer holding only paused streams reports nothing to
    // play.
    return !channels_.empty() ||
           std::any_of(streams_.begin(), streams_.end(), [](const auto& s) { return !s.second.paused; });
}

void SoundMixer::StartStream(const void* owner, StreamSource source) {
    // Assigning a fresh StreamChannel resets position, played, ended and paused even when the
    // owner already had a stream.
    StreamChannel& s = streams_[owner] = StreamChannel{};
    s.source = std::move(source);
}

void SoundMixer::PauseStream(const void* owner, bool paused) {
    if (auto it = streams_.find(owner); it != streams_.end()) it->second.paused = paused;
}

bool SoundMixer::StreamPlaying(const void* owner) const {
    auto it = streams_.find(owner);
    return it != streams_.end() && !it->second.paused;
}

uint64_t SoundMixer::StreamHeard(const void* owner, uint64_t heardFrames) const {
    auto it = streams_.find(owner);
    if (it == streams_.end()) return 0;
    // Frames mixed but not yet heard are still queued. Example: mixedFrames_ 10000 and heardFrames
    // 8000 leave 2000 queued, so a stream with played 5000 has been heard for 3000 frames.
    uint64_t queued = heardFrames < mixedFrames_ ? mixedFrames_ - heardFrames : 0;
    // A stream that started within the queued frames has been heard for none, so the result stops
    // at 0.
    return it->second.played > queued ? it->second.played - queued : 0;
}

bool SoundMixer::Fill(StreamChannel& s) {
    // Two frames from the position on, so the sample between them is known.
    while (!s.ended && s.position + 1 >= double(s.pcm.Frames())) {
        PcmSound block;
        if (!s.source(block)) {
            s.ended = true;
            break;
        }
        // Empty blocks are skipped and the next one is pulled.
        if (block.samples.empty()) continue;
        if (s.pcm.samples.empty()) {
            s.pcm.rate = block.rate;
            s.pcm.channels = block.channels;
        }
        // The first block's rate and channel count fix the buffer's format; later blocks that
        // differ are dropped.
        if (s.pcm.rate != block.rate || s.pcm.channels != block.channels) continue;
        // What has played is dropped so the stream's buffer stays a block or two long.
        size_t playedFrames = std::min(size_t(s.position), s.pcm.Frames());
        s.pcm.samples.erase(s.pcm.samples.begin(),
                            s.pcm.samples.begin() + ptrdiff_t(playedFrames * size_t(s.pcm.channels)));
        s.position -= double(playedFrames);
        s.pcm.samples.insert(s.pcm.samples.end(), block.samples.begin(), block.samples.end());
    }
    // After the source ends, the last buffered frame still plays until position passes it.
    return s.position < double(s.pcm.Frames());
}

double SoundMixer::PositionMs(const void* owner, const PcmSound* sound) const {
    // Reverse order finds the newest channel first, since Start appends.
    for (auto it = channels_.rbegin(); it != channels_.rend(); ++it)
        if (it->owner == owner && (!sound || it->pcm.get() == sound)) return ChannelMs(*it);
    auto last = lastPositions_.find({owner, sound});
    // An owner and sound never seen give 0.
    return last != lastPositions_.end() ? last->second : 0;
}

void SoundMixer::Sample(const PcmSound& pcm, double position, double end, double wrapTo, double& left, double& right) {
    size_t frames = pcm.Frames();
    // Clamping i keeps a position at or past the last frame on that frame.
    size_t i = std::min(size_t(position), frames - 1);
    double t = position - double(i);
    // The last frame before the end leads into where a loop goes on, else holds.
    size_t j = double(i + 1) < end ? i + 1 : size_t(wrapTo);
    j = std::min(j, frames - 1);
    auto at = [&](size_t frame, int channel) {
        return double(pcm.samples[frame * size_t(pcm.channels) + size_t(channel)]);
    };
    left = at(i, 0) + (at(j, 0) - at(i, 0)) * t;
    // Mono sources feed the same value to both sides.
    right = pcm.channels > 1 ? at(i, 1) + (at(j, 1) - at(i, 1)) * t : left;
}

// Envelope points are keyed by output frames played, with levels out of 32768. The first level
// holds before the first point and the last level after the last. Between two points the level is
// linear, e.g. 32768 at 0 and 0 at 44100 give 16384, a gain of 0.5, at frame 22050.
void SoundMixer::Envelope(const Channel& c, double& left, double& right) const {
    if (c.envelope.empty()) return;
    const auto& env = c.envelope;
    double l = env.back().left, r = env.back().right;
    if (c.played <= env.front().position44) {
        l = env.front().left;
        r = env.front().right;
    } else {
        for (size_t k = 1; k < env.size(); ++k) {
            if (c.played > env[k].position44) continue;
            // A span of at least 1 keeps two points at the same position from dividing by zero.
            double span = std::max<double>(1, double(env[k].position44) - env[k - 1].position44);
            double t = (double(c.played) - env[k - 1].position44) / span;
            l = env[k - 1].left + (double(env[k].left) - env[k - 1].left) * t;
            r = env[k - 1].right + (double(env[k].right) - env[k - 1].right) * t;
            break;
        }
    }
    left *= l / 32768.0;
    right *= r / 32768.0;
}

void SoundMixer::Place(double left, double right, const void* owner, float* out) const {
    SoundTransform t;
    // An owner with no transform mixes at the default: full volume, left to left and right to
    // right.
    if (auto it = transforms_.find(owner); it != transforms_.end()) t = it->second;
    double movie = 1;
    // The movie's transform, under the null key, scales every owned sound. Sounds owned by the
    // movie itself apply it once, not twice. Example: a clip at 50 in a movie at 50 plays at 0.25.
    if (owner)
        if (auto it = transforms_.find(nullptr); it != transforms_.end()) movie = it->second.volume / 100;
    double v = t.volume / 100 * movie;
    out[0] += float((left * t.ll + right * t.rl) / 100 * v);
    out[1] += float((left * t.lr + right * t.rr) / 100 * v);
}

void SoundMixer::Mix(std::span<int16_t> out) {
    size_t frames = out.size() / 2;
    std::vector<float> acc(frames * 2, 0.0f);
    // Callbacks are collected and run only after the buffer is written, so one that starts or
    // stops sounds cannot alter channels_ while it is being walked.
    std::vector<std::function<void()>> completed;
    for (auto it = channels_.begin(); it != channels_.end();) {
        Channel& c = *it;
        // Example: a 22050 Hz sound advances 0.5 source frames per output frame.
        double step = double(c.pcm->rate) / kRate;
        bool finished = false;
        for (size_t f = 0; f < frames; ++f) {
            if (c.position >= c.end) {
                // loopsLeft counts the current play, so the channel finishes when it reaches zero.
                if (--c.loopsLeft <= 0) {
                    finished = true;
                    break;
                }
                // Subtracting end keeps the overshoot. End 100 and position 100.3 resume at begin
                // + 0.3.
                c.position = c.begin + (c.position - c.end);
            }
            double left, right;
            // The wrap target is the loop start only while another loop remains. On the last play,
            // floor(position) makes the final frame hold.
            Sample(*c.pcm, c.position, c.end, c.loopsLeft > 1 ? c.begin : std::floor(c.position), left, right);
            Envelope(c, left, right);
            Place(left, right, c.owner, &acc[f * 2]);
            c.position += step;
            ++c.played;
        }
        if (finished) {
            // Setting position to end makes the remembered position the full played length.
            c.position = c.end;
            Remember(c);
            if (c.onComplete) completed.push_back(std::move(c.onComplete));
            it = channels_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = streams_.begin(); it != streams_.end();) {
        StreamChannel& s = it->second;
        if (s.paused) {
            ++it;
            continue;
        }
        bool more = true;
        // Fill runs before every frame. When it returns false, the stream is out of samples and
        // this buffer's remaining frames stay silent for it.
        for (size_t f = 0; f < frames && (more = Fill(s)); ++f) {
            double left, right;
            Sample(s.pcm, s.position, double(s.pcm.Frames()), std::floor(s.position), left, right);
            Place(left, right, it->first, &acc[f * 2]);
            s.position += double(s.pcm.rate) / kRate;
            ++s.played;
        }
        // Topping up once more removes a stream that ran out exactly at the buffer's end now,
        // rather than on the next call.
        if (more) more = Fill(s);
        it = more ? std::next(it) : streams_.erase(it);
    }
    // Frames are counted on every call, even with nothing playing, because StreamHeard measures
    // the queue against this total.
    mixedFrames_ += frames;
    // Sums are rounded and clamped to the 16-bit range before being stored.
    for (size_t i = 0; i < acc.size(); ++i) out[i] = int16_t(std::clamp(std::lround(acc[i]), -32768L, 32767L));
    for (auto& done : completed) done();
}

} // namespace axplayer
