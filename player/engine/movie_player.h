#pragma once
// The portable face of the SWF engine: what the ActiveX control (player/com)
// needs from it. The control owns one MoviePlayer per instance and drives it
// from its window messages and its frame timer.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "render/device_canvas.h"
#include "render/surface.h"

namespace axplayer {

struct MovieInfo {
    int version = 0;
    int32_t xMinTwips = 0, yMinTwips = 0, xMaxTwips = 0, yMaxTwips = 0;
    double frameRate = 0; // frames per second, from the 8.8 header field
    uint32_t frameCount = 0;
    uint32_t backgroundRgb = 0; // 0xRRGGBB from SetBackgroundColor, else white
};

enum class MouseEvent { Move, LeftDown, LeftUp, Leave };

class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;

    // Parses a whole FWS/CWS file. Throws axplayer::SwfError naming the tag on bad input.
    static std::unique_ptr<MoviePlayer> Load(std::span<const uint8_t> swf);

    virtual const MovieInfo& Info() const = 0;

    // Runs one frame of the timeline (actions included) when playing.
    virtual void Tick() = 0;
    virtual bool IsPlaying() const = 0;
    // Whether ticks would change nothing until the host or the user does
    // something: every timeline at rest, no enterFrame handler, interval,
    // load, sound or drag under way. The control stops its frame timer
    // then, and starts it again with the next call or input.
    virtual bool Idle() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Rewind() = 0;
    virtual void Forward() = 0;
    virtual void Back() = 0;
    virtual void GotoFrame(uint32_t frame) = 0; // 0-based
    virtual uint32_t CurrentFrame() const = 0;  // 0-based
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool loop) = 0;

    // Variables by path ("name", "/sprite:name", "_root.sprite.name").
    virtual void SetVariable(const std::string& path, const std::string& value) = 0;
    virtual std::string GetVariable(const std::string& path) const = 0;
    // Runs the actions of the frame with that label in the target timeline.
    virtual void CallLabel(const std::string& target, const std::string& label) = 0;
    // Stacks the movie at `url` as level `level` (1 or more) on the next
    // frame, replacing what that level shows, as a script's loadMovieNum
    // does: read through OnReadText. An empty url unloads the level.
    virtual void LoadMovieNum(const std::string& url, int level) = 0;

    // Input in surface pixels (the last Render's mapping); keys as Windows
    // virtual-key codes plus the character for key-press conditions.
    virtual void Mouse(MouseEvent event, int x, int y) = 0;
    virtual void KeyDown(int virtualKey, int character) = 0;
    virtual void KeyUp(int virtualKey) = 0;

    // Zoom: percent 0 resets to showing the whole movie; SetZoomRect in twips.
    virtual void Zoom(int percent) = 0;
    virtual void SetZoomRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;

    // Draws the current frame scaled to show the whole movie in the surface
    // (aspect kept, centred). Opaque fills the background colour first;
    // otherwise unpainted pixels are left as they were. Quality 0 low
    // (no anti-aliasing), 1 or more anti-aliased.
    virtual void Render(const Surface& target, bool opaque, int quality) = 0;

    // The sounds playing, mixed to 44.1 kHz 16-bit stereo: `frames` frames
    // (2 * frames samples) into `out`; false, with silence, when none plays.
    virtual bool MixAudio(int16_t* out, size_t frames) = 0;
    // How many frames of MixAudio's output the listener has heard so far,
    // while the host plays it (the control asks its wave device). A stream
    // sound then paces the timeline: Tick runs the frames the sound has
    // reached, however many, and none ahead of it. Unset, or without an
    // answer, every Tick runs one frame.
    std::function<std::optional<uint64_t>()> HeardFrames;

    // GetURL and GetURL2 from actions: url and target as written. The
    // control turns "FSCommand:" urls into its FSCommand event.
    std::function<void(const std::string& url, const std::string& target)> OnGetUrl;
    // Trace output, for debugging and swfdump --trace.
    std::function<void(const std::string& text)> OnTrace;
    // Reads a file a script asks for (loadVariables, LoadVars.load,
    // XML.load, loadMovie), url as written, its bytes as they are; false
    // when it cannot. The control reads beside its host.
    std::function<bool(const std::string& url, std::string& text)> OnReadText;
    // Whether a Windows virtual key is down (Key.isDown); the control asks
    // GetKeyState. Unset, the keys given to KeyDown/KeyUp count.
    std::function<bool(int virtualKey)> KeyState;
    // Whether a toggle key (Caps Lock, Num Lock) is on (Key.isToggled); the
    // control asks GetKeyState. Unset, each KeyDown of the key toggles it.
    std::function<bool(int virtualKey)> KeyToggled;
    // Milliseconds since the movie started (getTimer, intervals); unset,
    // the steady clock. Tests give a clock of their own.
    std::function<double()> Clock;
    // Set when something changed that needs a repaint.
    bool NeedsRedraw = true;
    // The cursor the movie wants over it: a hand over a button (or a clip
    // acting as one), none after Mouse.hide().
    bool HandCursor = false;
    bool CursorHidden = false;
    // The I-beam over a text field that takes input.
    bool TextCursor = false;
    // Device-font text and hairlines through the system (the control's GDI,
    // FreeType natively). Unset, hairlines are rasterized and device-font
    // text is not drawn.
    std::shared_ptr<DeviceCanvas> Device;
};

} // namespace axplayer
