/*
 * Builds and runs the display tree. CreateDisplayObject turns a dictionary character into a shape,
 * clip, button, text field or placeholder. A Clip plays its timeline: Start applies frame 0,
 * Advance and GotoFrame step one frame with ApplyFrame or rebuild through JumpTo, and Place and
 * RemoveDepth edit the depth-ordered display list. Removed objects are flagged, their subtrees
 * released and handed to the stage to retire, and edits mark the stage dirty. Clip properties read
 * and write the matrix through a cached scale, rotation and skew decomposition.
 */
#include "engine/display.h"

#include <atomic>
#include <cmath>
#include <numbers>

#include "engine/text_field.h"
#include "render/shape_renderer.h"

namespace axplayer {

namespace {

// Objects nested deeper than this are not created, which also stops a sprite that contains itself
// from recursing without end.
constexpr int kMaxNesting = 64;

// Grows acc by r's four corners after applying m. Each corner is clamped to ±1e9 and truncated to
// int32, and the first corner seeds acc when have is false. Example: r spanning 0..100 under a
// scale of 2 adds 0..200.
void Union(Rect& acc, bool& have, const Rect& r, const Matrix& m) {
    Point pts[4] = {m.Apply(r.xMin, r.yMin), m.Apply(r.xMax, r.yMin), m.Apply(r.xMin, r.yMax), m.Apply(r.xMax, r.yMax)};
    for (const Point& p : pts) {
        auto x = static_cast<int32_t>(std::clamp(p.x, -1e9, 1e9));
        auto y = static_cast<int32_t>(std::clamp(p.y, -1e9, 1e9));
        if (!have) {
            acc = {x, x, y, y};
            have = true;
        }
        acc.xMin = std::min(acc.xMin, x);
        acc.xMax = std::max(acc.xMax, x);
        acc.yMin = std::min(acc.yMin, y);
        acc.yMax = std::max(acc.yMax, y);
    }
}

// Masking objects (non-zero clipDepth) add nothing. Returns false, with out left as it was, when
// no child has bounds.
bool ListBounds(const DisplayList& list, Rect& out) {
    bool have = false;
    for (const auto& [d, obj] : list) {
        Rect r;
        if (obj->clipDepth == 0 && obj->LocalBounds(r)) Union(out, have, r, obj->matrix);
    }
    return have;
}

double Finite(double v, double fallback = 0) { return std::isfinite(v) ? v : fallback; }

} // namespace

// Every object gives back its place in the stage's object count when freed, the counterpart of
// AdmitObject.
DisplayObject::~DisplayObject() { stage_.ReleaseObject(); }

// Parents apply from the outside in: a child with tx 10 under a parent scaled by 2 lands at 20.
// The root's own matrix is included.
Matrix DisplayObject::WorldMatrix() const {
    Matrix m = matrix;
    for (const Clip* p = parent; p; p = p->parent) m = p->matrix * m;
    return m;
}

bool ShapeObject::LocalBounds(Rect& out) const {
    out = Current().bounds;
    return true;
}

const ShapeDef& ShapeObject::Current() const {
    // A morph is sampled again only when ratio has changed, mapping 0..65535 to 0..1 (32768 gives
    // about 0.5). Between changes the same shape is reused.
    if (morph && morphedRatio_ != ratio) {
        shape = std::make_shared<ShapeDef>(morph->At(ratio / 65535.0));
        morphedRatio_ = ratio;
    }
    return *shape;
}

DisplayObject* TopmostAt(const Clip& c, const Matrix& parentWorld, Point p,
                         const std::function<bool(DisplayObject&, Point)>& hit) {
    // Children are tried from the highest depth down, so the first hit is the topmost. Clips are
    // never hit themselves, only their contents, and hidden objects and masks are skipped. hit
    // gets the point in the object's own coordinates.
    const auto& list = c.Children();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        DisplayObject* obj = it->second.get();
        if (!obj->visible || obj->clipDepth) continue;
        Matrix world = parentWorld * obj->matrix;
        if (obj->kind == DisplayObject::Kind::Clip) {
            if (DisplayObject* found = TopmostAt(static_cast<const Clip&>(*obj), world, p, hit)) return found;
            continue;
        }
        Matrix inv;
        if (world.Invert(inv) && hit(*obj, inv.Apply(p.x, p.y))) return obj;
    }
    return nullptr;
}

const MovieDef& DisplayObject::Definitions() const {
    // The nearest clip, this one included, that has a loaded movie supplies the definitions;
    // otherwise the stage's movie does.
    for (const DisplayObject* o = this; o; o = o->parent)
        if (o->kind == Kind::Clip)
            if (const MovieDef* movie = static_cast<const Clip*>(o)->LoadedMovie()) return *movie;
    return stage_.Def();
}

std::shared_ptr<DisplayObject> CreateDisplayObject(Stage& stage, uint16_t characterId, Clip* parent, int level) {
    const MovieDef& def = parent ? parent->Definitions() : stage.Def();
    auto it = def.dictionary.find(characterId);
    // Admission is checked last, so AdmitObject is never called for an unknown id or for over-deep
    // nesting.
    if (it == def.dictionary.end()) return nullptr;
    if (level > kMaxNesting) return nullptr;
    if (!stage.AdmitObject()) return nullptr;
    std::shared_ptr<DisplayObject> obj;
    const Character& c = it->second;
    switch (c.kind) {
    case Character::Kind::Shape:
        obj = std::make_shared<ShapeObject>(stage, c.shape);
        break;
    case Character::Kind::Morph:
        obj = std::make_shared<ShapeObject>(stage, c.morph);
        break;
    case Character::Kind::Sprite:
        obj = std::make_shared<Clip>(stage, c.sprite);
        break;
    case Character::Kind::Button:
        obj = std::make_shared<ButtonObject>(stage, c.button);
        break;
    case Character::Kind::EditText:
        obj = std::make_shared<TextFieldObject>(stage, c.editText, def);
        break;
    case Character::Kind::Bitmap:
    case Character::Kind::Sound:
    case Character::Kind::Font:
    // Bitmaps, sounds, fonts and other characters become placeholder objects that keep the depth
    // filled.
    case Character::Kind::Other:
        obj = std::make_shared<OtherObject>(stage);
        break;
    }
    // Serials come from one process-wide counter, so each object gets a distinct number, starting
    // at 1.
    static std::atomic<uint64_t> serials{0};
    obj->serial = ++serials;
    obj->characterId = characterId;
    obj->parent = parent;
    obj->level = level;
    return obj;
}

// ---- ButtonObject

void ButtonObject::Release() {
    // Each child is flagged removed and its subtree released before it is retired; then the list
    // is emptied.
    for (auto& [d, child] : children_) {
        child->removed = true;
        if (child->kind == Kind::Clip) static_cast<Clip*>(child.get())->Release();
        stage_.Retire(child);
    }
    children_.clear();
}

void ButtonObject::SetState(State s) {
    // Once built, asking for the same state keeps the existing children. Any other state tears
    // them down and builds anew.
    if (built_ && s == state_) return;
    built_ = true;
    state_ = s;
    Release();
    // Only records whose state bits include this state's flag are placed.
    uint8_t bit = s == State::Up ? ButtonRecord::Up : s == State::Over ? ButtonRecord::Over : ButtonRecord::Down;
    for (const ButtonRecord& rec : button->records) {
        if (!(rec.states & bit)) continue;
        // Children take the button's parent as theirs, one nesting level deeper. Records whose
        // character cannot be created are skipped.
        auto obj = CreateDisplayObject(stage_, rec.characterId, parent, level + 1);
        if (!obj) continue;
        obj->depth = rec.depth;
        obj->matrix = rec.matrix;
        obj->colorTransform = rec.colorTransform;
        obj->effects = rec.effects;
        children_[rec.depth] = obj;
        // Nested clips start playing and nested buttons show their up state.
        if (obj->kind == Kind::Clip)
            static_cast<Clip*>(obj.get())->Start();
        else if (obj->kind == Kind::Button)
            static_cast<ButtonObject*>(obj.get())->SetState(State::Up);
    }
    stage_.MarkDirty();
}

bool ButtonObject::LocalBounds(Rect& out) const { return ListBounds(children_, out); }

// x and y are in the button's local twips. Only records flagged for the hit state and holding a
// plain shape count, so morphs, sprites and text never hit.
bool ButtonObject::HitTest(double x, double y) const {
    const MovieDef& def = Definitions();
    for (const ButtonRecord& rec : button->records) {
        if (!(rec.states & ButtonRecord::Hit)) continue;
        auto it = def.dictionary.find(rec.characterId);
        if (it == def.dictionary.end() || it->second.kind != Character::Kind::Shape) continue;
        Matrix inv;
        if (!rec.matrix.Invert(inv)) continue;
        Point p = inv.Apply(x, y);
        if (HitTestShape(*it->second.shape, p.x, p.y)) return true;
    }
    return false;
}

// ---- Clip

void Clip::Release() {
    // The same teardown as ButtonObject::Release, plus invalidating the child-name cache.
    for (auto& [d, child] : displayList_) {
        child->removed = true;
        if (child->kind == Kind::Clip)
            static_cast<Clip*>(child.get())->Release();
        else if (child->kind == Kind::Button)
            static_cast<ButtonObject*>(child.get())->Release();
        stage_.Retire(child);
    }
    displayList_.clear();
    NamesChanged();
}

std::shared_ptr<const TimelineDef> Clip::EmptyTimeline() {
    // One shared timeline with a single empty frame, so an empty clip still has frame 0 and a
    // frame count of 1.
    static const auto empty = [] {
        auto t = std::make_shared<TimelineDef>();
        t->frames.emplace_back();
        return t;
    }();
    return empty;
}

void Clip::LoadMovie(std::shared_ptr<const MovieDef> movie) {
    // The stage hears of the jump before the old children are released.
    stage_.TimelineJumped(this);
    Release();
    drawing_.Clear();
    loadedMovie_ = std::move(movie);
    // The aliasing pointer keeps the whole movie alive as long as its root timeline is in use.
    // With no movie, the clip gets the empty timeline.
    timeline_ = loadedMovie_ ? std::shared_ptr<const TimelineDef>(loadedMovie_, &loadedMovie_->root) : EmptyTimeline();
    // started_ is cleared so that Start runs again and applies frame 0 of the new timeline.
    started_ = false;
    playing_ = true;
    Start();
}

void Clip::Start() {
    // Runs only once per timeline; initDone_ gets one flag per frame for init actions.
    if (started_) return;
    started_ = true;
    current_ = 0;
    initDone_.assign(timeline_->frames.size(), 0);
    stage_.ClipStarted(this);
    ApplyFrame(0, true);
}

std::shared_ptr<DisplayObject> Clip::Instantiate(uint16_t id, int depth) {
    auto obj = CreateDisplayObject(stage_, id, this, level + 1);
    if (obj) obj->depth = depth;
    return obj;
}

void Clip::ApplyFrame(uint32_t frame, bool queueActions) {
    // Out-of-range frames are ignored.
    if (frame >= timeline_->frames.size()) return;
    // The frame's scripts are queued before the clips it places, so a
    // parent's frame script runs before its new children's.
    if (queueActions) QueueFrameActions(frame);
    for (const FrameCommand& c : timeline_->frames[frame]) {
        // If applying a command leaves this clip removed, the rest of the frame is dropped.
        if (removed) return;
        if (c.kind == FrameCommand::Kind::Place)
            Place(c.place);
        else if (c.kind == FrameCommand::Kind::Remove)
            RemoveDepth(c.depth);
        else if (c.kind == FrameCommand::Kind::StartSound || c.kind == FrameCommand::Kind::StreamBlock)
            stage_.FrameSound(this, c);
    }
    stage_.MarkDirty();
}

void Clip::Place(const PlaceCommand& p) {
    // Invalidated up front, since a move below may rename the object.
    NamesChanged();
    auto it = displayList_.find(p.depth);
    // A move onto an occupied depth edits the object there. A different character replaces it,
    // keeping its matrix, color, name, ratio and clip depth.
    if (p.move && it != displayList_.end()) {
        std::shared_ptr<DisplayObject> obj = it->second;
        if (p.hasCharacter && p.characterId != obj->characterId) {
            auto repl = Instantiate(p.characterId, p.depth);
            if (repl) {
                repl->matrix = obj->matrix;
                repl->colorTransform = obj->colorTransform;
                repl->name = obj->name;
                repl->ratio = obj->ratio;
                repl->clipDepth = obj->clipDepth;
                RemoveDepth(p.depth);
                displayList_[p.depth] = repl;
                NamesChanged();
                obj = repl;
                if (obj->kind == Kind::Clip)
                    static_cast<Clip*>(obj.get())->Start();
                else if (obj->kind == Kind::Button)
                    static_cast<ButtonObject*>(obj.get())->SetState(ButtonObject::State::Up);
            }
        }
        // A matrix set by script wins over the timeline's, and only the fields the command carries
        // are changed.
        if (p.hasMatrix && !obj->scriptTransformed) obj->matrix = p.matrix;
        if (p.hasColorTransform) obj->colorTransform = p.colorTransform;
        if (p.hasRatio) obj->ratio = p.ratio;
        if (p.hasName) obj->name = p.name;
        if (p.clipDepth) obj->clipDepth = p.clipDepth;
        if (p.effects) obj->effects = p.effects;
        return;
    }
    // A move onto an empty depth without a character is dropped. A new placement first clears the
    // depth.
    if (!p.hasCharacter) return;
    if (it != displayList_.end()) RemoveDepth(p.depth);
    auto obj = Instantiate(p.characterId, p.depth);
    if (!obj) return;
    if (p.hasMatrix) obj->matrix = p.matrix;
    if (p.hasColorTransform) obj->colorTransform = p.colorTransform;
    obj->ratio = p.ratio;
    obj->name = p.name;
    obj->clipDepth = p.clipDepth;
    obj->effects = p.effects;
    if (obj->kind == Kind::Clip) static_cast<Clip*>(obj.get())->clipActions = p.clipActions;
    displayList_[p.depth] = obj;
    NamesChanged();
    if (obj->kind == Kind::Clip)
        static_cast<Clip*>(obj.get())->Start();
    else if (obj->kind == Kind::Button)
        static_cast<ButtonObject*>(obj.get())->SetState(ButtonObject::State::Up);
}

void Clip::RemoveDepth(int depth) {
    auto it = displayList_.find(depth);
    if (it == displayList_.end()) return;
    // The extra reference keeps the object alive after the erase, so it can still be flagged,
    // released and retired.
    std::shared_ptr<DisplayObject> obj = it->second;
    // The stage is told of a clip's removal before the clip leaves the list.
    if (obj->kind == Kind::Clip) stage_.ClipRemoved(static_cast<Clip*>(obj.get()));
    displayList_.erase(it);
    NamesChanged();
    obj->removed = true;
    if (obj->kind == Kind::Clip)
        static_cast<Clip*>(obj.get())->Release();
    else if (obj->kind == Kind::Button)
        static_cast<ButtonObject*>(obj.get())->Release();
    stage_.Retire(obj);
    stage_.MarkDirty();
}

void Clip::QueueFrameActions(uint32_t frame) {
    if (frame >= timeline_->frames.size()) return;
    // Init actions run once, before the frame's own scripts.
    bool init = frame < initDone_.size() && !initDone_[frame];
    // Pass 0 queues init actions and pass 1 frame actions. Example: frame 2 on its first visit
    // queues both; on a later loop it queues only its frame actions.
    for (int pass = init ? 0 : 1; pass < 2; ++pass)
        for (const FrameCommand& c : timeline_->frames[frame])
            if (c.kind == (pass == 0 ? FrameCommand::Kind::InitActions : FrameCommand::Kind::Actions))
                stage_.QueueActions(this, c.actions);
    // Marked after queueing, so init actions are never queued twice.
    if (frame < initDone_.size()) initDone_[frame] = 1;
}

// Rebuilds the display list as the timeline has it at `frame`: objects that
// stay (same character at the same depth) keep their state and variables.
void Clip::JumpTo(uint32_t frame) {
    stage_.TimelineJumped(this);
    std::map<int, PlaceState> want;
    // Replays frames 0 through frame and keeps the last state per depth: a move edits the entry, a
    // new placement resets it and a remove drops it.
    for (uint32_t f = 0; f <= frame && f < timeline_->frames.size(); ++f) {
        for (const FrameCommand& c : timeline_->frames[f]) {
            if (c.kind == FrameCommand::Kind::Remove) {
                want.erase(c.depth);
                continue;
            }
            if (c.kind != FrameCommand::Kind::Place) continue;
            const PlaceCommand& p = c.place;
            auto it = want.find(p.depth);
            PlaceState* s;
            if (p.move && it != want.end()) {
                s = &it->second;
            } else {
                // A move onto a depth with nothing placed and no character is ignored, as Place
                // does.
                if (!p.hasCharacter) continue;
                s = &(want[p.depth] = PlaceState{});
                s->clipActions = p.clipActions;
            }
            if (p.hasCharacter) s->characterId = p.characterId;
            if (p.hasMatrix) s->matrix = p.matrix;
            if (p.hasColorTransform) s->colorTransform = p.colorTransform;
            if (p.hasRatio) s->ratio = p.ratio;
            if (p.hasName) s->name = p.name;
            if (p.clipDepth) s->clipDepth = p.clipDepth;
            if (p.effects) s->effects = p.effects;
        }
    }
    // Depths are copied first because RemoveDepth erases from displayList_ during the loop.
    std::vector<int> depths;
    for (const auto& [d, obj] : displayList_) depths.push_back(d);
    for (int d : depths) {
        auto it = displayList_.find(d);
        // Script-placed objects are left to scripts.
        if (it == displayList_.end() || it->second->placedByScript) continue;
        auto w = want.find(d);
        // A depth that is no longer wanted, or that wants another character, loses its object; it
        // is recreated below if still wanted.
        if (w == want.end() || w->second.characterId != it->second->characterId) {
            RemoveDepth(d);
            continue;
        }
        DisplayObject& obj = *it->second;
        // Kept objects take the timeline's state, except that a matrix set by script stays.
        if (!obj.scriptTransformed) obj.matrix = w->second.matrix;
        obj.colorTransform = w->second.colorTransform;
        obj.ratio = w->second.ratio;
        obj.clipDepth = w->second.clipDepth;
        obj.effects = w->second.effects;
    }
    current_ = frame;
    for (const auto& [d, s] : want) {
        // Stops once this clip has been removed.
        if (removed) return;
        // Depths still filled were kept above; only empty ones get new objects.
        if (displayList_.count(d)) continue;
        auto obj = Instantiate(s.characterId, d);
        if (!obj) continue;
        obj->matrix = s.matrix;
        obj->colorTransform = s.colorTransform;
        obj->ratio = s.ratio;
        obj->name = s.name;
        obj->clipDepth = s.clipDepth;
        obj->effects = s.effects;
        if (obj->kind == Kind::Clip) static_cast<Clip*>(obj.get())->clipActions = s.clipActions;
        displayList_[d] = obj;
        NamesChanged();
        if (obj->kind == Kind::Clip)
            static_cast<Clip*>(obj.get())->Start();
        else if (obj->kind == Kind::Button)
            static_cast<ButtonObject*>(obj.get())->SetState(ButtonObject::State::Up);
    }
    // The frame jumped to plays its sounds: event sounds start, and a stream
    // starts again at its block.
    if (!removed && frame < timeline_->frames.size())
        for (const FrameCommand& c : timeline_->frames[frame])
            if (c.kind == FrameCommand::Kind::StartSound || c.kind == FrameCommand::Kind::StreamBlock)
                stage_.FrameSound(this, c);
    stage_.MarkDirty();
}

void Clip::Advance(bool loop) {
    // Clips that are stopped, removed or not yet started stay where they are.
    if (!playing_ || removed || !started_) return;
    uint32_t n = FrameCount();
    // Example: with 3 frames, frames 0 and 1 step ahead, and at frame 2 the clip either loops to 0
    // or stops. A one-frame clip never moves.
    if (current_ + 1 < n) {
        ++current_;
        ApplyFrame(current_, true);
    } else if (n > 1) {
        if (loop) {
            JumpTo(0);
            // JumpTo queues no scripts, so frame 0's actions are queued here; its init actions
            // have already run.
            QueueFrameActions(0);
        } else {
            playing_ = false;
        }
    }
}

void Clip::GotoFrame(uint32_t frame, bool play) {
    uint32_t n = FrameCount();
    // frame is 0-based and clamped to the last frame.
    if (frame >= n) frame = n - 1;
    playing_ = play;
    // Before Start, or when staying on the current frame, only the play state changes and no
    // scripts are queued again.
    if (!started_ || frame == current_) return;
    // The next frame is applied incrementally, as in playback; any other target is rebuilt through
    // JumpTo.
    if (frame == current_ + 1) {
        ++current_;
        ApplyFrame(current_, true);
        return;
    }
    JumpTo(frame);
    QueueFrameActions(frame);
}

void Clip::NextFrame() {
    // At the last frame the clip just stops.
    if (current_ + 1 < FrameCount())
        GotoFrame(current_ + 1, false);
    else
        playing_ = false;
}

void Clip::PrevFrame() {
    // At frame 0 the clip just stops.
    if (current_ > 0)
        GotoFrame(current_ - 1, false);
    else
        playing_ = false;
}

std::vector<std::span<const uint8_t>> Clip::FrameActions(uint32_t frame) {
    std::vector<std::span<const uint8_t>> blocks;
    // Only ordinary frame scripts are returned; init actions are left out.
    if (frame < timeline_->frames.size())
        for (const FrameCommand& c : timeline_->frames[frame])
            if (c.kind == FrameCommand::Kind::Actions) blocks.push_back(c.actions);
    return blocks;
}

bool Clip::LocalBounds(Rect& out) const {
    bool have = ListBounds(displayList_, out);
    // Drawn content is in the clip's own space, so it is joined with the identity matrix.
    if (auto drawn = DrawnShape()) Union(out, have, drawn->bounds, Matrix{});
    return have;
}

avm1::ScriptTarget* Clip::RootTarget() {
    Clip* c = this;
    while (c->parent) c = c->parent;
    return c;
}

avm1::ScriptTarget* Clip::ChildTarget(const std::string& instanceName) {
    bool exact = stage_.SwfVersion() >= 7;
    // The name map is rebuilt lazily after NamesChanged. From SWF 7 on, keys are exact, and
    // earlier they are lower-cased. With duplicate names, emplace keeps the first one, the lowest
    // depth.
    if (!namesValid_) {
        childNames_.clear();
        for (auto& [d, obj] : displayList_)
            if (obj->kind == Kind::Clip && !obj->name.empty())
                childNames_.emplace(exact ? obj->name : AsciiLowerCase(obj->name), static_cast<Clip*>(obj.get()));
        namesValid_ = true;
    }
    auto it = childNames_.find(exact ? instanceName : AsciiLowerCase(instanceName));
    return it == childNames_.end() ? nullptr : it->second;
}

std::string Clip::DotPath() const {
    // Example: _level0.menu.item.
    if (!parent) return "_level" + std::to_string(rootLevel);
    return parent->DotPath() + "." + name;
}

std::string Clip::SlashPath() const {
    // Level 0's root is "/", so its children read "/menu/item"; other levels give "_level1/menu".
    if (!parent) return rootLevel ? "_level" + std::to_string(rootLevel) : "/";
    std::string p = parent->SlashPath();
    return (p == "/" ? p : p + "/") + name;
}

avm1::Value Clip::GetProp(int index) {
    using avm1::Value;
    const Matrix& m = matrix;
    // Before SWF 5, booleans are reported as 1 or 0.
    auto boolValue = [this](bool b) { return stage_.SwfVersion() < 5 ? Value::Number(b ? 1 : 0) : Value::Bool(b); };
    switch (index) {
    case avm1::PropX:
        // Twips to pixels: tx 200 reads as 10.
        return Value::Number(m.tx / 20);
    case avm1::PropY:
        return Value::Number(m.ty / 20);
    case avm1::PropXScale:
        return Value::Number(CurrentDecomposition().xScale * 100);
    case avm1::PropYScale:
        return Value::Number(CurrentDecomposition().yScale * 100);
    case avm1::PropCurrentFrame:
        // Frames are 1-based for scripts.
        return Value::Number(current_ + 1);
    case avm1::PropTotalFrames:
    case avm1::PropFramesLoaded:
        return Value::Number(FrameCount());
    case avm1::PropAlpha:
        return Value::Number(colorTransform.am * 100);
    case avm1::PropVisible:
        return boolValue(visible);
    case avm1::PropWidth:
    case avm1::PropHeight: {
        Rect r;
        bool have = false;
        Rect local;
        // Width and height are those of the bounds in the parent's space, so scale and rotation
        // count.
        if (LocalBounds(local)) Union(r, have, local, matrix);
        if (!have) return Value::Number(0);
        return Value::Number((index == avm1::PropWidth ? r.Width() : r.Height()) / 20.0);
    }
    case avm1::PropRotation:
        return Value::Number(CurrentDecomposition().rotation * 180 / std::numbers::pi);
    case avm1::PropTarget:
        return Value::String(SlashPath());
    case avm1::PropName:
        return Value::String(name);
    case avm1::PropDropTarget:
        return Value::String(stage_.DropTargetOf(this));
    case avm1::PropUrl:
        return Value::String("");
    case avm1::PropHighQuality:
        return Value::Number(1);
    case avm1::PropFocusRect:
        return Value::Number(1);
    case avm1::PropSoundBufTime:
        return Value::Number(5);
    case avm1::PropQuality:
        return Value::String("HIGH");
    case avm1::PropXMouse:
    case avm1::PropYMouse: {
        Matrix inv;
        if (!WorldMatrix().Invert(inv)) return Value::Number(0);
        Point p = inv.Apply(stage_.MouseTwips().x, stage_.MouseTwips().y);
        // The mouse position in this clip's pixels, rounded; 0 when the matrix cannot be inverted.
        return Value::Number(std::round((index == avm1::PropXMouse ? p.x : p.y) / 20));
    }
    default:
        return Value();
    }
}

Clip::Decomposed Clip::CurrentDecomposition() const {
    const Matrix& m = matrix;
    // The cached values are reused while the 2x2 part is unchanged, so scale and rotation set by
    // script read back exactly as set.
    if (decomposed_.valid && decomposed_.a == m.a && decomposed_.b == m.b && decomposed_.c == m.c &&
        decomposed_.d == m.d)
        return decomposed_;
    Decomposed d;
    // Scales are column lengths and rotation is the angle of the x axis. Example: a=0, b=2, c=-2,
    // d=0 gives both scales 2 and a rotation of 90 degrees.
    d.xScale = std::hypot(m.a, m.b);
    d.yScale = std::hypot(m.c, m.d);
    d.rotation = std::atan2(m.b, m.a);
    // A mirrored matrix reads as a negative y scale, as players report it.
    if (m.Determinant() < 0) d.yScale = -d.yScale;
    d.a = m.a, d.b = m.b, d.c = m.c, d.d = m.d;
    return d;
}

void Clip::SetProp(int index, const avm1::Value& v) {
    double d = v.ToNumber(stage_.SwfVersion());
    Matrix& m = matrix;
    Decomposed dec = CurrentDecomposition();
    double xs = dec.xScale, ys = dec.yScale, rot = dec.rotation;
    // The skew between the axes is kept when scale or rotation change.
    double skew = std::atan2(-m.c * (ys < 0 ? -1 : 1), m.d * (ys < 0 ? -1 : 1)) -
                  std::atan2(m.b * (xs < 0 ? -1 : 1), m.a * (xs < 0 ? -1 : 1));
    // Rebuilds a through d from scale, rotation and skew and caches those values, so a later read
    // returns them as given rather than recomputed.
    auto compose = [&] {
        m.a = xs * std::cos(rot);
        m.b = xs * std::sin(rot);
        m.c = -ys * std::sin(rot + skew);
        m.d = ys * std::cos(rot + skew);
        scriptTransformed = true;
        decomposed_ = {xs, ys, rot, m.a, m.b, m.c, m.d, true};
    };
    switch (index) {
    case avm1::PropX:
        if (std::isfinite(d)) m.tx = d * 20, scriptTransformed = true;
        break;
    case avm1::PropY:
        if (std::isfinite(d)) m.ty = d * 20, scriptTransformed = true;
        break;
    case avm1::PropXScale:
        // Non-finite values are ignored. Scales are percentages, so 50 sets 0.5.
        if (std::isfinite(d)) xs = d / 100, compose();
        break;
    case avm1::PropYScale:
        if (std::isfinite(d)) ys = d / 100, compose();
        break;
    case avm1::PropRotation:
        // Degrees are reduced modulo 360, so 400 is stored and read back as 40.
        if (std::isfinite(d)) rot = std::fmod(d, 360.0) * std::numbers::pi / 180, compose();
        break;
    case avm1::PropAlpha:
        // Only the alpha multiplier changes: 50 gives 0.5, and no clamping is applied.
        if (std::isfinite(d)) colorTransform.am = d / 100;
        break;
    case avm1::PropVisible:
        visible = v.ToBool(stage_.SwfVersion());
        break;
    case avm1::PropName:
        name = v.ToString(stage_.SwfVersion());
        if (parent) parent->NamesChanged();
        break;
    case avm1::PropWidth:
    case avm1::PropHeight: {
        Rect local;
        // The new scale is the target over the unscaled extent. Example: a local width of 2000
        // twips with _width 200 gives 200*20/2000 = 2.
        if (!std::isfinite(d) || !LocalBounds(local)) break;
        double extent = index == avm1::PropWidth ? local.Width() : local.Height();
        if (extent <= 0) break;
        (index == avm1::PropWidth ? xs : ys) = d * 20 / extent;
        compose();
        break;
    }
    default:
        break; // read-only or player-wide settings
    }
    // The translation is kept finite whatever happened above.
    m.tx = Finite(m.tx);
    m.ty = Finite(m.ty);
    stage_.MarkDirty();
}

} // namespace axplayer
