#pragma once
// The movie's sound switched off and on, the project's background music
// played through the media control interface with its repeat rule, and the
// project's own cursor.
#include <windows.h>

#include <functional>
#include <string>

#include "media/music_repeat.h"
#include "payload/settings_record.h"
#include "settings/user_switches.h"

namespace ax {

inline constexpr UINT kMusicRepeat = WM_USER + 121;

struct SoundContext {
    HWND window;
    const ProjectSettings& settings;
    UserSwitches& switches;
    const std::string& audioFilePath;
    // The switches saved after a menu command changed one, then read again.
    std::function<void()> saveAndReloadSwitches;
};

class SoundAndCursor {
public:
    explicit SoundAndCursor(SoundContext context)
        : window_(context.window), settings_(context.settings), switches_(context.switches),
          audioFilePath_(context.audioFilePath), saveAndReload_(std::move(context.saveAndReloadSwitches)) {}
    ~SoundAndCursor();
    SoundAndCursor(const SoundAndCursor&) = delete;
    SoundAndCursor& operator=(const SoundAndCursor&) = delete;

    // The movie's wave output follows `Mute`.
    void ApplyMute();
    // Resumes the music, or opens and plays the audio file from the start.
    void StartMusic();
    void StopMusic();
    // The music as `AudioMute` says.
    void ApplyMusic();
    // At show time: the cursor file becomes the window's cursor, then goes.
    void InstallCursor(const std::string& cursorFilePath);
    HCURSOR Cursor() const { return cursor_; }

    // The Sound and Music commands (WM_COMMAND 136 and 138), MM_MCINOTIFY and
    // the repeat message; true when handled.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // What the device is doing, as MCI tells it ("playing", "stopped", ...).
    std::string MusicMode() const;

private:
    std::string Send(const std::string& command) const;

    HWND window_;
    const ProjectSettings& settings_;
    UserSwitches& switches_;
    const std::string& audioFilePath_;
    std::function<void()> saveAndReload_;
    bool open_ = false;
    std::string openedPath_;
    MusicRepeat repeat_;
    HCURSOR cursor_ = nullptr;
};

} // namespace ax
