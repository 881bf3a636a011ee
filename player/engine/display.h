#pragma once
// The running movie: display objects in depth-ordered lists, movie clips
// that play their timelines, and buttons that switch their state records.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "avm1/clip_actions.h"
#include "avm1/script_target.h"
#include "engine/clip_drawing.h"
#include "engine/movie_def.h"

namespace axplayer {

class Clip;
class ButtonObject;
class TextFieldObject;

// What display objects need from the player that owns them.
class Stage {
public:
    virtual ~Stage() = default;
    virtual const MovieDef& Def() const = 0;
    // Queues an action block to run with `clip` as this.
    virtual void QueueActions(Clip* clip, std::span<const uint8_t> actions) = 0;
    // Keeps a removed object alive until the running actions are done.
    virtual void Retire(std::shared_ptr<class DisplayObject> obj) = 0;
    // Counts live objects; false when the cap is reached (the caller does
    // not create the object, and the player reports it).
    virtual bool AdmitObject() = 0;
    virtual void ReleaseObject() = 0;
    virtual int SwfVersion() const = 0;
    virtual Point MouseTwips() const = 0; // in root coordinates
    virtual void MarkDirty() = 0;
    virtual void StartDragClip(Clip* clip, bool lockCenter) = 0;
    virtual void StopDragClip() = 0;
    // _droptarget: the slash path of the clip under `dragged` when it was
    // last dragged, "" if none.
    virtual std::string DropTargetOf(const Clip* dragged) const = 0;
    // A clip was built (before its first frame runs) or is being removed:
    // the player queues its construction, load and unload events.
    virtual void ClipStarted(Clip* clip) = 0;
    virtual void ClipRemoved(Clip* clip) = 0;
    // A StartSound or SoundStreamBlock command of the frame the clip shows.
    virtual void FrameSound(Clip* clip, const FrameCommand& c) = 0;
    // The clip's timeline jumps (a goto, a loop, another movie loaded into
    // it) rather than playing on: its stream sound stops there.
    virtual void TimelineJumped(Clip* clip) = 0;
    // The script object of a text field.
    virtual avm1::Value FieldValue(TextFieldObject& field) = 0;
    // The root clip of the movie at that level; null when the level is empty.
    virtual Clip* Level(int level) = 0;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    enum class Kind { Shape, Clip, Button, Text, Other };
    DisplayObject(Kind k, Stage& stage) : kind(k), stage_(stage) {}
    virtual ~DisplayObject();

    const Kind kind;
    uint16_t characterId = 0;
    int depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    std::string name;
    uint16_t ratio = 0;
    uint16_t clipDepth = 0;
    std::shared_ptr<const DisplayEffects> effects; // filters and blend mode; null: none
    bool visible = true;
    bool removed = false;
    // Set once a script moves or scales the object; the timeline then
    // leaves its matrix alone.
    bool scriptTransformed = false;
    bool placedByScript = false;
    Clip* parent = nullptr;
    // How deep in the tree of created objects (button states included).
    int level = 0;

    // Creation order: the player runs clips newest first, as the reference
    // player's execution list does.
    uint64_t serial = 0;
    // Matrix from this object's space to the root's.
    Matrix WorldMatrix() const;
    // Bounds in this object's own twips; false when empty.
    virtual bool LocalBounds(Rect& out) const = 0;
    // The movie whose characters this object's ids name: the one loaded
    // into the nearest clip up the tree (itself included), else the stage's.
    const MovieDef& Definitions() const;

protected:
    Stage& stage_;
};

class ShapeObject : public DisplayObject {
public:
    ShapeObject(Stage& s, std::shared_ptr<const ShapeDef> def) : DisplayObject(Kind::Shape, s), shape(std::move(def)) {}
    // A morph shape: Current() follows the ratio it is placed with.
    ShapeObject(Stage& s, std::shared_ptr<const MorphShapeDef> def)
        : DisplayObject(Kind::Shape, s), shape(std::make_shared<ShapeDef>()), morph(std::move(def)) {}
    bool LocalBounds(Rect& out) const override;
    const ShapeDef& Current() const;
    // For a morph, the shape at the ratio last drawn.
    mutable std::shared_ptr<const ShapeDef> shape;
    std::shared_ptr<const MorphShapeDef> morph;

private:
    mutable int morphedRatio_ = -1; // of `shape`, for morphs
};

class OtherObject : public DisplayObject {
public:
    explicit OtherObject(Stage& s) : DisplayObject(Kind::Other, s) {}
    bool LocalBounds(Rect&) const override { return false; }
};

using DisplayList = std::map<int, std::shared_ptr<DisplayObject>>;

// The topmost object under `c` (inside its clips; hidden objects and masks
// skipped) that `hit` accepts at the point, given in the object's own twips;
// `p` is in the twips of `c`'s parent. Null when none does.
DisplayObject* TopmostAt(const Clip& c, const Matrix& parentWorld, Point p,
                         const std::function<bool(DisplayObject&, Point)>& hit);

// Creates the display object for a character at nesting `level`; null when
// the id is unknown, the nesting is too deep (a sprite or button that holds
// itself) or the object cap is reached.
std::shared_ptr<DisplayObject> CreateDisplayObject(Stage& stage, uint16_t characterId, Clip* parent, int level);

class ButtonObject : public DisplayObject {
public:
    enum class State { Up, Over, Down };
    ButtonObject(Stage& s, std::shared_ptr<const ButtonDef> def)
        : DisplayObject(Kind::Button, s), button(std::move(def)) {}
    void SetState(State s);
    State GetState() const { return state_; }
    bool LocalBounds(Rect& out) const override;
    // Point in this button's twips.
    bool HitTest(double x, double y) const;
    const DisplayList& Children() const { return children_; }
    void Release();

    std::shared_ptr<const ButtonDef> button;

private:
    State state_ = State::Up;
    bool built_ = false;
    DisplayList children_;
};

class Clip : public DisplayObject, public avm1::ScriptTarget {
public:
    Clip(Stage& s, std::shared_ptr<const TimelineDef> timeline)
        : DisplayObject(Kind::Clip, s), timeline_(std::move(timeline)) {}

    // Shows frame 0 and queues its actions (a newly placed clip).
    void Start();
    // One tick of the timeline when playing; `loop` applies to the root only.
    void Advance(bool loop);
    uint32_t CurrentFrame() const { return current_; }
    uint32_t FrameCount() const { return static_cast<uint32_t>(timeline_->frames.size()); }
    bool Playing() const { return playing_; }
    // Whether the next tick leaves the timeline as it is: stopped, or
    // playing a single frame, which loops on itself without running again.
    bool AtRest() const { return !playing_ || removed || !started_ || FrameCount() <= 1; }
    const DisplayList& Children() const { return displayList_; }
    const TimelineDef& Timeline() const { return *timeline_; }
    const std::shared_ptr<const TimelineDef>& SharedTimeline() const { return timeline_; }
    // Removes every child (the player is going away or the clip is removed).
    void Release();
    // Replaces what the clip shows with a loaded movie's root timeline, from
    // its first frame; null leaves the clip empty (unloadMovie). The clip
    // keeps its name, depth, place and clip events.
    void LoadMovie(std::shared_ptr<const MovieDef> movie);
    const MovieDef* LoadedMovie() const { return loadedMovie_.get(); }
    // Removes what is at the depth (a field removeTextField takes away).
    void RemoveChildAt(int depth) { RemoveDepth(depth); }
    bool LocalBounds(Rect& out) const override;

    // The onClipEvent handlers of its PlaceObject record, if any.
    std::shared_ptr<const avm1::ClipActions> clipActions;
    // For the root clip of a level (no parent): N of its _levelN.
    int rootLevel = 0;

    // ScriptTarget (scripting in clip_script.cpp)
    ScriptTarget* ParentTarget() override { return parent; }
    ScriptTarget* RootTarget() override;
    ScriptTarget* LevelTarget(int level) override { return stage_.Level(level); }
    ScriptTarget* ChildTarget(const std::string& instanceName) override;
    avm1::Value ChildValue(avm1::Vm& vm, const std::string& instanceName) override;
    avm1::Value CreateTextField(avm1::Vm& vm, const std::string& newName, int depth, const avm1::Box& box) override;
    void NamedChildren(std::vector<ScriptTarget*>& out) override;
    std::string InstanceName() const override { return name; }
    std::string DotPath() const override;
    std::string SlashPath() const override;
    bool IsRemoved() const override { return removed; }
    avm1::Value GetProp(int index) override;
    void SetProp(int index, const avm1::Value& v) override;
    void GotoFrame(uint32_t frame, bool play) override;
    int FrameOfLabel(const std::string& label) override { return timeline_->FrameOfLabel(label); }
    void NextFrame() override;
    void PrevFrame() override;
    void Play() override { playing_ = true; }
    void Stop() override { playing_ = false; }
    bool IsPlaying() override { return playing_; }
    std::vector<std::span<const uint8_t>> FrameActions(uint32_t frame) override;
    ScriptTarget* Duplicate(const std::string& newName, int depth) override;
    ScriptTarget* AttachMovie(const std::string& linkage, const std::string& newName, int depth) override;
    ScriptTarget* CreateEmptyClip(const std::string& newName, int depth) override;
    void RemoveSelf() override;
    int Depth() const override;
    void SwapDepths(int depth) override;
    int NextHighestDepth() override;
    avm1::Box Bounds(ScriptTarget* space) override;
    bool HitTestPoint(double x, double y, bool shapeFlag) override;
    void LocalToGlobal(double& x, double& y) override;
    void GlobalToLocal(double& x, double& y) override;
    avm1::ColorAdjust GetColorAdjust() override;
    void SetColorAdjust(const avm1::ColorAdjust& c) override;
    avm1::Drawing& Draw() override { return drawing_; }
    // What scripts drew with the drawing API, under the children; null if nothing.
    std::shared_ptr<const ShapeDef> DrawnShape() const { return drawing_.Shape(); }
    void SetMask(avm1::ScriptTarget* mask) override;
    // The clip setMask gave this one, while it is on stage.
    std::shared_ptr<Clip> ScriptMask() const;
    // Whether this clip is another's mask (and so is not drawn itself).
    bool MasksAnother() const;

private:
    struct PlaceState {
        uint16_t characterId = 0;
        Matrix matrix;
        ColorTransform colorTransform;
        uint16_t ratio = 0;
        std::string name;
        uint16_t clipDepth = 0;
        std::shared_ptr<const DisplayEffects> effects;
        // A clip placed again when going back keeps its onClipEvent handlers.
        std::shared_ptr<const avm1::ClipActions> clipActions;
    };
    // A timeline of one empty frame (empty clips, unloaded movies).
    static std::shared_ptr<const TimelineDef> EmptyTimeline();
    void ApplyFrame(uint32_t frame, bool queueActions);
    void Place(const PlaceCommand& p);
    void RemoveDepth(int depth);
    void QueueFrameActions(uint32_t frame);
    void JumpTo(uint32_t frame);
    std::shared_ptr<DisplayObject> Instantiate(uint16_t id, int depth);
    // Puts a script-made clip at `depth`, replacing what was there.
    Clip* AddScriptChild(std::shared_ptr<DisplayObject> obj, const std::string& newName, int depth);

    // Named child clips by name (lower case before SWF 7), the first in depth
    // order for a name held twice: scripts resolve names on every access.
    // Rebuilt on the next lookup after the display list or a name changes.
    void NamesChanged() { namesValid_ = false; }
    std::unordered_map<std::string, Clip*> childNames_;
    bool namesValid_ = false;

    std::shared_ptr<const TimelineDef> timeline_;
    std::shared_ptr<const MovieDef> loadedMovie_;
    uint32_t current_ = 0;
    bool playing_ = true;
    bool started_ = false;
    DisplayList displayList_;
    ClipDrawing drawing_{[this] { stage_.MarkDirty(); }};
    std::weak_ptr<Clip> mask_, maskFor_;
    std::vector<uint8_t> initDone_;
    // Scale and rotation as a script last set them: a matrix cannot tell a
    // negative scale from a half turn, the properties must.
    struct Decomposed {
        double xScale = 1, yScale = 1, rotation = 0;
        double a = 1, b = 0, c = 0, d = 1;
        bool valid = false;
    } decomposed_;
    Decomposed CurrentDecomposition() const;
};

} // namespace axplayer
