#pragma once
// The movie's sound on the wave device: 44.1 kHz 16-bit stereo blocks
// mixed by the engine and queued with waveOutWrite, a few ahead, refilled
// as the device hands them back. Opened when the first sound plays. These
// calls go through the control's import table, where a host may mute them.
#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/movie_player.h"

namespace axplayer {

class WaveOutAudio {
public:
    WaveOutAudio();
    ~WaveOutAudio();
    WaveOutAudio(const WaveOutAudio&) = delete;
    WaveOutAudio& operator=(const WaveOutAudio&) = delete;

    // Keeps the device's queue filled from the player's mixer.
    void Pump(MoviePlayer& player);
    // Frames of the mix the device has played so far (waveOutGetPosition);
    // none when there is no device or it cannot tell.
    std::optional<uint64_t> HeardFrames();
    // Drops what is queued and counts from 0 again, for a new movie's mix.
    void Restart();

private:
    static constexpr size_t kBlocks = 4;
    void ResetClock();
    static constexpr size_t kBlockFrames = 2205; // 50 ms

    struct Block {
        WAVEHDR header = {};
        std::vector<int16_t> samples;
        bool queued = false;
    };
    bool Open();
    void Close();

    HWAVEOUT device_ = nullptr;
    bool failed_ = false; // no device: the movie plays silently
    // The device counts samples in 32 bits; the wraps seen so far extend it.
    uint32_t lastPosition_ = 0;
    uint64_t positionWraps_ = 0;
    // What HeardFrames last answered, and when (GetTickCount).
    uint64_t heard_ = 0;
    DWORD heardAt_ = 0;
    std::array<Block, kBlocks> blocks_;
};

} // namespace axplayer
