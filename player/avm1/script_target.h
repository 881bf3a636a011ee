#pragma once
// What actions see of the movie: a clip to read, move and drive
// (ScriptTarget) and the player around it (ScriptHost). The engine
// implements both; the Vm knows nothing else of the display list.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "avm1/value.h"

namespace axplayer::avm1 {

class ClipObject;
class Vm;

// Property numbers as GetProperty/SetProperty use them.
enum ClipProperty {
    PropX = 0,
    PropY,
    PropXScale,
    PropYScale,
    PropCurrentFrame,
    PropTotalFrames,
    PropAlpha,
    PropVisible,
    PropWidth,
    PropHeight,
    PropRotation,
    PropTarget,
    PropFramesLoaded,
    PropName,
    PropDropTarget,
    PropUrl,
    PropHighQuality,
    PropFocusRect,
    PropSoundBufTime,
    PropQuality,
    PropXMouse,
    PropYMouse,
    PropCount
};
// "_x" -> PropX, ...; -1 when the name is not a property. Case-insensitive.
int PropertyIndex(const std::string& name);

// A rectangle in pixels.
struct Box {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// A colour transform as Color objects see it: multipliers (1 = unchanged)
// and additions in colour units (-255..255).
struct ColorAdjust {
    double rm = 1, gm = 1, bm = 1, am = 1;
    double ra = 0, ga = 0, ba = 0, aa = 0;
};

// The drawing API of a clip (beginFill, lineTo, ...). Coordinates in
// pixels of the clip's space, colours 0xRRGGBB, alphas 0..100.
struct GradientFill {
    bool radial = false;
    std::vector<uint32_t> colors;
    std::vector<double> alphas, ratios; // ratios 0..255
    // Gradient box (-1..1 on each axis) to the clip's pixels: a, b, c, d, tx, ty.
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    uint8_t spread = 0; // pad, reflect, repeat
    bool linearRgb = false;
    double focal = 0; // -1..1, radial only
};
struct LineStyleSpec {
    double thickness = 0; // pixels; 0: a hairline
    uint32_t color = 0;
    double alpha = 100;
    enum class Ends : uint8_t { Round, None, Square } caps = Ends::Round;
    enum class Joints : uint8_t { Round, Bevel, Miter } joints = Joints::Round;
    double miterLimit = 3;
};
class Drawing {
public:
    virtual ~Drawing() = default;
    // False when the clip holds as much drawing as it may (the call is dropped).
    virtual bool LineStyle(const LineStyleSpec* style) = 0; // null: no line
    virtual bool BeginFill(uint32_t color, double alpha) = 0;
    virtual bool BeginGradientFill(const GradientFill& fill) = 0;
    virtual bool EndFill() = 0;
    virtual bool MoveTo(double x, double y) = 0;
    virtual bool LineTo(double x, double y) = 0;
    virtual bool CurveTo(double cx, double cy, double x, double y) = 0;
    virtual void Clear() = 0;
};

class ScriptTarget {
public:
    ScriptTarget() = default;
    ScriptTarget(const ScriptTarget&) = delete;
    ScriptTarget& operator=(const ScriptTarget&) = delete;
    // Tells the clip's script object that the clip is gone.
    virtual ~ScriptTarget();
    // The clip's script object, made by the Vm on first use.
    ClipObject* scriptObject = nullptr;

    virtual ScriptTarget* ParentTarget() = 0; // null for the root
    virtual ScriptTarget* RootTarget() = 0;
    // The root of the movie at _levelN; null when that level holds none.
    virtual ScriptTarget* LevelTarget(int level) = 0;
    virtual ScriptTarget* ChildTarget(const std::string& instanceName) = 0;
    // A named child that is no clip (a text field): its script value, or
    // undefined when there is none.
    virtual Value ChildValue(Vm&, const std::string&) { return {}; }
    // createTextField: the new field's script value; undefined when none was made.
    virtual Value CreateTextField(Vm&, const std::string&, int, const Box&) { return {}; }
    virtual void NamedChildren(std::vector<ScriptTarget*>& out) = 0;
    virtual std::string InstanceName() const = 0;
    // "_level0.a.b", "_level2.a"
    virtual std::string DotPath() const = 0;
    // "/a/b" ("/" for the root of level 0), "_level2/a"
    virtual std::string SlashPath() const = 0;
    virtual bool IsRemoved() const = 0;

    virtual Value GetProp(int index) = 0;
    virtual void SetProp(int index, const Value& v) = 0;

    // Frames are 0-based here.
    virtual void GotoFrame(uint32_t frame, bool play) = 0;
    virtual int FrameOfLabel(const std::string& label) = 0; // -1 when unknown
    virtual void NextFrame() = 0;
    virtual void PrevFrame() = 0;
    virtual void Play() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Stop() = 0;
    // The action blocks of one frame, for the Call action.
    virtual std::vector<std::span<const uint8_t>> FrameActions(uint32_t frame) = 0;

    // MovieClip methods. The creating ones return the new clip (null when
    // nothing was made: no such symbol, object cap reached).
    virtual ScriptTarget* Duplicate(const std::string& newName, int depth) = 0;
    virtual ScriptTarget* AttachMovie(const std::string& linkage, const std::string& newName, int depth) = 0;
    virtual ScriptTarget* CreateEmptyClip(const std::string& newName, int depth) = 0;
    virtual void RemoveSelf() = 0;
    virtual int Depth() const = 0;
    // Swaps with whatever is at `depth` in the same parent.
    virtual void SwapDepths(int depth) = 0;
    virtual int NextHighestDepth() = 0;
    // Bounds in the coordinate space of `space` (null: the clip's own).
    virtual Box Bounds(ScriptTarget* space) = 0;
    // A point in stage pixels: over the bounds, or over painted shape area.
    virtual bool HitTestPoint(double x, double y, bool shapeFlag) = 0;
    virtual void LocalToGlobal(double& x, double& y) = 0;
    virtual void GlobalToLocal(double& x, double& y) = 0;
    virtual ColorAdjust GetColorAdjust() = 0;
    virtual void SetColorAdjust(const ColorAdjust& c) = 0;
    virtual Drawing& Draw() = 0;
    // setMask: the clip shows only where `mask` is painted; null: unmasked.
    virtual void SetMask(ScriptTarget* mask) = 0;
};

// How GetURL2 asks for a url: the send method of its low two bits.
enum class SendMethod { None, Get, Post };

// A Sound object's volume and channel mix, as setTransform gives them.
struct SoundMix {
    double volume = 100;
    double ll = 100, lr = 0, rl = 0, rr = 100;
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual ScriptTarget* RootClip() = 0;
    // A page (or "FSCommand:" call); never a load into a clip or level.
    virtual void GetUrl(const std::string& url, const std::string& target) = 0;
    // loadVariables and loadVariablesNum: variables from the url into the
    // target clip (its absolute path), once the script has finished.
    virtual void LoadVariables(const std::string& url, const std::string& target, SendMethod method) = 0;
    // loadMovie and loadMovieNum.
    virtual void LoadMovie(const std::string& url, const std::string& target, SendMethod method) = 0;
    virtual void Trace(const std::string& text) = 0;
    // A problem for the player's diagnostics (unimplemented names, limits).
    virtual void Report(const std::string& problem) = 0;
    virtual void ToggleQuality() = 0;
    virtual void StopSounds() = 0;
    virtual double TimeMs() = 0;
    // `constraint` in the parent's pixels, null for none.
    virtual void StartDrag(ScriptTarget* clip, bool lockCenter, const Box* constraint) = 0;
    virtual void StopDrag() = 0;
    // Windows virtual-key code.
    virtual bool IsKeyDown(int virtualKey) = 0;
    // Caps Lock, Num Lock, Scroll Lock: whether the key is toggled on.
    virtual bool IsKeyToggled(int virtualKey) = 0;
    virtual Box StageBox() = 0; // movie size in pixels
    virtual void ShowMouse(bool show) = 0;
    // A text file the movie asks for (LoadVars.load), read by the host;
    // false when it cannot be read.
    virtual bool ReadText(const std::string& url, std::string& text) = 0;
    // Sound objects; `owner` is the clip a Sound was made for, null for the
    // whole movie. StartSound plays the sound exported as `linkage` (false:
    // there is none); `onComplete` runs when it ends by itself and goes
    // when the sound stops either way.
    virtual bool StartSound(ScriptTarget* owner, const std::string& linkage, double offsetSeconds, int loops,
                            std::function<void()> onComplete) = 0;
    // The owner's sounds, or only those of `linkage` when it is given.
    virtual void StopSound(ScriptTarget* owner, const std::string& linkage) = 0;
    virtual SoundMix GetSoundMix(ScriptTarget* owner) = 0;
    virtual void SetSoundMix(ScriptTarget* owner, const SoundMix& mix) = 0;
    // Where the owner's sound of `linkage` (empty: its newest sound) is
    // playing, or was when it stopped or ended.
    virtual double SoundPositionMs(ScriptTarget* owner, const std::string& linkage) = 0;
    virtual double SoundDurationMs(ScriptTarget* owner, const std::string& linkage) = 0;
};

// Splits "a/b:c", "a.b.c", "/:c" into the clip part and the variable name.
struct VariablePath {
    std::string target; // empty: the current clip
    std::string name;
    bool hasTarget = false;
};
VariablePath SplitVariablePath(const std::string& path);

// N for "_levelN" (any case), -1 for any other name.
int LevelNumber(const std::string& name);

// Resolves a clip path relative to `base` ("/", "_root", "..", "_parent",
// "a/b", "_level0.a.b", "_level2/a"); null when it names no clip.
ScriptTarget* ResolveTarget(ScriptTarget* base, const std::string& path);

} // namespace axplayer::avm1
