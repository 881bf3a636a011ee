/*
 * Plays background music through MCI string commands on a single alias, so only one file is open
 * at a time; open_ and openedPath_ record whether a file is open and which one. A play started
 * with "notify" sends MM_MCINOTIFY, which posts kMusicRepeat. Its handler asks MusicRepeat whether
 * to rewind and play, stop, or close. Mute only sets the shared MovieSilenced flag that the
 * redirected wave output reads.
 */
#include "media/sound_and_cursor.h"

#include <mmsystem.h>

#include "flashhost/player_redirections.h"

namespace ax {
namespace {

constexpr char kAlias[] = "axmusic";

} // namespace

SoundAndCursor::~SoundAndCursor() {
    if (open_) {
        Send(std::string("stop ") + kAlias);
        Send(std::string("close ") + kAlias);
    }
    Redirections().MovieSilenced = false;
}

std::string SoundAndCursor::Send(const std::string& command) const {
    char answer[128] = {};
    // Every MCI failure becomes the text "error", which callers compare against.
    if (::mciSendStringA(command.c_str(), answer, sizeof answer, window_) != 0) return "error";
    return answer;
}

void SoundAndCursor::ApplyMute() { Redirections().MovieSilenced = switches_.Mute == 1; }

void SoundAndCursor::StartMusic() {
    const std::string& path = audioFilePath_;
    // The same file is still open, so it resumes from where it is and the repeat count is kept.
    if (open_ && openedPath_ == path) {
        Send(std::string("play ") + kAlias + " notify");
        return;
    }
    // The count is reset before the file check, so even a missing file resets it.
    repeat_.Start(settings_.MusicPlayCount());
    if (path.empty() || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (open_) Send(std::string("close ") + kAlias);
    // The system picks the device from the file's type; a file it cannot
    // play leaves the program silent, with no message.
    open_ = Send("open \"" + path + "\" alias " + kAlias) != "error";
    openedPath_ = path;
    if (open_) Send(std::string("play ") + kAlias + " notify");
}

void SoundAndCursor::StopMusic() {
    if (open_ && MusicMode() == "playing") Send(std::string("stop ") + kAlias);
}

void SoundAndCursor::ApplyMusic() {
    if (switches_.AudioMute == 1)
        StopMusic();
    else
        StartMusic();
}

std::string SoundAndCursor::MusicMode() const {
    if (!open_) return "closed";
    return Send(std::string("status ") + kAlias + " mode");
}

bool SoundAndCursor::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && lParam == 0 && (wParam == 136 || wParam == 138)) {
        // lParam 0 means a menu or an accelerator sent it; 136 flips Mute and 138 flips AudioMute
        // between 0 and 1.
        int32_t& value = wParam == 136 ? switches_.Mute : switches_.AudioMute;
        value = 1 - value;
        saveAndReload_(); // a forced policy wins again
        if (wParam == 136)
            ApplyMute();
        else
            ApplyMusic();
        return true;
    }
    if (message == MM_MCINOTIFY) {
        // Without looping, or with the music muted, nothing is posted and the music ends where it
        // stopped.
        if (settings_.MusicLoop() == 1 && switches_.AudioMute != 1) ::PostMessageA(window_, kMusicRepeat, 0, 0);
        return true;
    }
    if (message != kMusicRepeat) return false;
    if (!open_) return true;
    const bool stopped = MusicMode() == "stopped";
    // A stopped device is rewound before the decision. With Start(3) it plays, then loops at 3 and
    // 2, then closes at 1, giving three plays in all.
    if (stopped) Send(std::string("seek ") + kAlias + " to start");
    switch (repeat_.AfterNotify(stopped)) {
    case MusicRepeat::Step::Close:
        Send(std::string("close ") + kAlias);
        open_ = false;
        break;
    case MusicRepeat::Step::PlayAgain:
        Send(std::string("play ") + kAlias + " notify");
        break;
    case MusicRepeat::Step::Stop:
        Send(std::string("stop ") + kAlias);
        break;
    }
    return true;
}

void SoundAndCursor::InstallCursor(const std::string& path) {
    if (path.empty() || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    cursor_ = ::LoadCursorFromFileA(path.c_str());
    // Setting the class cursor affects every window of this class. The file is then deleted
    // whether or not it loaded.
    if (cursor_) ::SetClassLongPtrA(window_, GCLP_HCURSOR, LONG_PTR(cursor_));
    ::DeleteFileA(path.c_str());
}

} // namespace ax
