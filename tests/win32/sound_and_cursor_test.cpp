// The background music through the media control interface, observed by its
// status: it plays, stops with its switch, starts again, and repeats as many
// times as the project says before the device is closed.
#include <gtest/gtest.h>

#include <vector>

#include "base/file_system.h"
#include "media/sound_and_cursor.h"

namespace ax {
namespace {

// A short silent wave file: 16-bit mono at 8 kHz.
std::vector<uint8_t> SilentWave(uint32_t milliseconds) {
    const uint32_t samples = 8000 * milliseconds / 1000, data = samples * 2;
    std::vector<uint8_t> bytes;
    const auto text = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    const auto u16 = [&](uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    };
    text("RIFF");
    u32(36 + data);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    text("data");
    u32(data);
    bytes.resize(bytes.size() + data, 0);
    return bytes;
}

LRESULT CALLBACK MusicWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* sound = reinterpret_cast<SoundAndCursor*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (sound && sound->OnMessage(message, wParam, lParam)) return 0;
    return ::DefWindowProcA(window, message, wParam, lParam);
}

void PumpFor(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    MSG message;
    while (int32_t(end - ::GetTickCount()) > 0) {
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
        ::Sleep(10);
    }
}

TEST(BackgroundMusic, PlaysStopsWithItsSwitchAndRepeatsItsCount) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "axmusic_test.wav";
    const std::vector<uint8_t> wave = SilentWave(1500);
    {
        OutputFile file(path);
        file.Write(wave);
    }

    WNDCLASSA type{};
    type.lpfnWndProc = MusicWindowProc;
    type.hInstance = ::GetModuleHandleA(nullptr);
    type.lpszClassName = "AxMusicTestWindow";
    ::RegisterClassA(&type);
    HWND window = ::CreateWindowExA(0, type.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    type.hInstance, nullptr);
    ASSERT_TRUE(window);
    ProjectSettings settings;
    settings.SetMusicLoop(1);
    settings.SetMusicPlayCount(2);
    UserSwitches switches;
    int saves = 0;
    {
        SoundAndCursor sound(SoundContext{window, settings, switches, path, [&] { ++saves; }});
        ::SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(&sound));
        sound.StartMusic();
        ASSERT_EQ(sound.MusicMode(), "playing");

        // The Music command switches it off and on again.
        ::SendMessageA(window, WM_COMMAND, 138, 0);
        EXPECT_EQ(switches.AudioMute, 1);
        EXPECT_EQ(saves, 1);
        EXPECT_NE(sound.MusicMode(), "playing");
        ::SendMessageA(window, WM_COMMAND, 138, 0);
        EXPECT_EQ(sound.MusicMode(), "playing");

        // Two plays in all, then the device is closed.
        bool closed = false;
        for (int i = 0; i < 200 && !closed; ++i) {
            PumpFor(50);
            closed = sound.MusicMode() == "closed";
        }
        EXPECT_TRUE(closed) << sound.MusicMode();
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    }
    ::DestroyWindow(window);
    ::DeleteFileA(path.c_str());
}

} // namespace
} // namespace ax
