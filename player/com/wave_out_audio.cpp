#include "wave_out_audio.h"

#include <algorithm>

namespace axplayer {

WaveOutAudio::WaveOutAudio() {
    for (Block& b : blocks_) b.samples.resize(kBlockFrames * 2);
}

WaveOutAudio::~WaveOutAudio() { Close(); }

bool WaveOutAudio::Open() {
    if (device_) return true;
    if (failed_) return false;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = format.nChannels * format.wBitsPerSample / 8;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (::waveOutOpen(&device_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        device_ = nullptr;
        failed_ = true;
        return false;
    }
    ResetClock();
    return true;
}

void WaveOutAudio::Restart() {
    // The device's position starts again at 0 with the reset.
    if (device_) ::waveOutReset(device_);
    ResetClock();
}

void WaveOutAudio::ResetClock() {
    lastPosition_ = 0;
    positionWraps_ = 0;
    heard_ = 0;
    heardAt_ = ::GetTickCount();
}

void WaveOutAudio::Close() {
    if (!device_) return;
    ::waveOutReset(device_);
    for (Block& b : blocks_)
        if (b.header.dwFlags & WHDR_PREPARED) ::waveOutUnprepareHeader(device_, &b.header, sizeof(b.header));
    ::waveOutClose(device_);
    device_ = nullptr;
}

std::optional<uint64_t> WaveOutAudio::HeardFrames() {
    if (failed_) return std::nullopt;
    if (!device_) return 0; // opened with the first block mixed
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    if (::waveOutGetPosition(device_, &time, sizeof(time)) != MMSYSERR_NOERROR || time.wType != TIME_SAMPLES)
        return std::nullopt;
    if (time.u.sample < lastPosition_) ++positionWraps_;
    lastPosition_ = time.u.sample;
    // Nothing is heard faster than time passes: a device that takes blocks
    // as fast as they come (a null sound device) must not speed up a movie
    // its stream sound paces.
    const DWORD now = ::GetTickCount();
    const uint64_t most = heard_ + uint64_t(DWORD(now - heardAt_)) * 44100 / 1000;
    heard_ = std::min(positionWraps_ << 32 | time.u.sample, most);
    heardAt_ = now;
    return heard_;
}

void WaveOutAudio::Pump(MoviePlayer& player) {
    for (Block& b : blocks_) {
        if (b.queued && !(b.header.dwFlags & WHDR_DONE)) continue;
        if (b.header.dwFlags & WHDR_PREPARED) ::waveOutUnprepareHeader(device_, &b.header, sizeof(b.header));
        b.queued = false;
        // Nothing playing: the device is not opened, nor fed silence.
        if (!player.MixAudio(b.samples.data(), kBlockFrames)) return;
        if (!Open()) return;
        b.header = {};
        b.header.lpData = reinterpret_cast<LPSTR>(b.samples.data());
        b.header.dwBufferLength = DWORD(b.samples.size() * sizeof(int16_t));
        if (::waveOutPrepareHeader(device_, &b.header, sizeof(b.header)) != MMSYSERR_NOERROR) return;
        if (::waveOutWrite(device_, &b.header, sizeof(b.header)) != MMSYSERR_NOERROR) {
            ::waveOutUnprepareHeader(device_, &b.header, sizeof(b.header));
            return;
        }
        b.queued = true;
    }
}

} // namespace axplayer
