#pragma once
// What actions see of the movie: a clip to read and write (ScriptTarget) and
// the player around it (ScriptHost). The engine implements both; the
// interpreter knows nothing else of the display list.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "avm1/value.h"

namespace axplayer::avm1 {

// Property numbers as GetProperty/SetProperty use them.
enum Property {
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

class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual ScriptTarget* ParentTarget() = 0; // null for the root
    virtual ScriptTarget* RootTarget() = 0;
    virtual ScriptTarget* ChildTarget(const std::string& instanceName) = 0;
    // "_level0.a.b"
    virtual std::string DotPath() const = 0;
    // "/a/b" ("/" for the root)
    virtual std::string SlashPath() const = 0;

    virtual Value GetVar(const std::string& name) = 0;
    virtual void SetVar(const std::string& name, const Value& v) = 0;
    virtual bool HasVar(const std::string& name) = 0;
    virtual bool DeleteVar(const std::string& name) = 0;
    virtual Value GetProp(int index) = 0;
    virtual void SetProp(int index, const Value& v) = 0;

    // Frames are 0-based here.
    virtual void GotoFrame(uint32_t frame, bool play) = 0;
    virtual bool GotoLabel(const std::string& label, bool play) = 0;
    virtual int FrameOfLabel(const std::string& label) = 0; // -1 when unknown
    virtual void NextFrame() = 0;
    virtual void PrevFrame() = 0;
    virtual void Play() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Stop() = 0;
    // The action blocks of one frame, for the Call action.
    virtual std::vector<std::span<const uint8_t>> FrameActions(uint32_t frame) = 0;
    virtual void Duplicate(const std::string& newName, int depth) = 0;
    virtual void RemoveSelf() = 0;
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual void GetUrl(const std::string& url, const std::string& target) = 0;
    // GetURL2 with its load-variables flag (loadVariables, loadVariablesNum).
    virtual void LoadVariables(const std::string& url, const std::string& target) = 0;
    virtual void Trace(const std::string& text) = 0;
    virtual void ToggleQuality() = 0;
    virtual void StopSounds() = 0;
    virtual double TimeMs() = 0;
    virtual void StartDrag(ScriptTarget* clip, bool lockCenter) = 0;
    virtual void StopDrag() = 0;
};

// Splits "a/b:c", "a.b.c", "/:c" into the clip part and the variable name.
struct VariablePath {
    std::string target; // empty: the current clip
    std::string name;
    bool hasTarget = false;
};
VariablePath SplitVariablePath(const std::string& path);

// Resolves a clip path relative to `base` ("/", "_root", "..", "_parent",
// "a/b", "_level0.a.b"); null when it names no clip.
ScriptTarget* ResolveTarget(ScriptTarget* base, const std::string& path);

// Variable access by path, as GetVariable/SetVariable and the host see it.
Value GetVariable(ScriptTarget* base, const std::string& path, int swfVersion);
void SetVariable(ScriptTarget* base, const std::string& path, const Value& v);

} // namespace axplayer::avm1
