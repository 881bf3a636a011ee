// The MoviePlayer the control drives: owns the movie definition, the root
// clip, the action queue and the mapping between surface pixels and twips.
#include "engine/movie_player.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>

#include "avm1/url_variables.h"
#include "avm1/vm.h"
#include "engine/clip_buttons.h"
#include "engine/bitmap_store.h"
#include "engine/display.h"
#include "engine/movie_sounds.h"
#include "engine/player_diagnostics.h"
#include "engine/text_field_host.h"
#include "engine/text_field_script.h"
#include "render/effects.h"
#include "render/shape_renderer.h"

namespace axplayer {

namespace {

// Display objects one player admits at once. AdmitObject refuses beyond this, and the root clip
// counts toward it.
constexpr size_t kMaxObjects = 50000;
// AddProblem keeps only the first 64 problems and drops the rest without notice.
constexpr size_t kMaxProblems = 64;
// Queue entries Settle runs before it drops the rest of the queue.
constexpr size_t kMaxBlocksPerRun = 100000;
// loadVariables and loadMovie requests waiting for the next frame; further requests are reported
// and dropped.
constexpr size_t kMaxPendingLoads = 1000;
// Movies loaded into clips whose bitmaps are kept decoded at one time.
constexpr size_t kMaxLoadedMovies = 16;
// Depth of setMask masks drawn inside other setMask masks before RenderObject draws a clip without
// its mask.
constexpr int kMaxScriptMaskNesting = 8;
// Frames one tick runs at most to catch up with a stream sound; the rest
// follow on the next ticks.
constexpr uint32_t kMaxFramesPerTick = 30;

// Key codes of button key-press conditions for the Windows virtual keys.
int KeyPressCode(int vk, int ch) {
    // Keys with a special meaning map to fixed codes. Otherwise the typed character wins when it
    // is printable, and then space, digits and letters are taken from the virtual key, with
    // letters in lower case. For example, vk 'A' with no character gives 'a', while character 'A'
    // gives 'A'.
    switch (vk) {
    case 0x25:
        return 1; // left
    case 0x27:
        return 2; // right
    case 0x24:
        return 3; // home
    case 0x23:
        return 4; // end
    case 0x2D:
        return 5; // insert
    case 0x2E:
        return 6; // delete
    case 0x08:
        return 8; // backspace
    case 0x0D:
        return 13; // enter
    case 0x26:
        return 14; // up
    case 0x28:
        return 15; // down
    case 0x21:
        return 16; // page up
    case 0x22:
        return 17; // page down
    case 0x09:
        return 18; // tab
    case 0x1B:
        return 19; // escape
    default:
        break;
    }
    if (ch >= 32 && ch <= 126) return ch;
    if (vk == 0x20) return ' ';
    if (vk >= '0' && vk <= '9') return vk;
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    return 0;
}

// One object serves the host control, the display objects (as Stage) and the script VM (as
// ScriptHost), so each can reach the queue, the sounds and the levels through it.
class MoviePlayerImpl final : public MoviePlayer, public Stage, public avm1::ScriptHost {
public:
    // Members are built in declaration order. vm_ takes *this before the body runs, and budget_,
    // bitmaps_ and sounds_ further down read def_, which is built first.
    explicit MoviePlayerImpl(std::shared_ptr<const MovieDef> def)
        : def_(std::move(def)), vm_(*this, def_->file->Header().version), start_(std::chrono::steady_clock::now()) {
        const SwfHeader& h = def_->file->Header();
        info_.version = h.version;
        info_.xMinTwips = h.frame.xMin;
        info_.yMinTwips = h.frame.yMin;
        info_.xMaxTwips = h.frame.xMax;
        info_.yMaxTwips = h.frame.yMax;
        info_.frameRate = h.frameRate;
        info_.frameCount = static_cast<uint32_t>(def_->root.frames.size());
        const Rgba& bg = def_->background;
        // Packs the background as 0xRRGGBB; white {255,255,255} gives 0xFFFFFF.
        info_.backgroundRgb = uint32_t(bg.r) << 16 | uint32_t(bg.g) << 8 | bg.b;
        viewRect_ = h.frame;
        // The root clip is counted here because it is created without going through AdmitObject.
        ++objects_;
        // The aliasing shared_ptr points at the root timeline but owns def_, so the timeline keeps
        // the whole definition alive.
        root_ = std::make_shared<Clip>(*this, std::shared_ptr<const TimelineDef>(def_, &def_->root));
        // Until the first Render sets a real view, twips map to pixels at the plain 20-to-1 ratio.
        view_ = Matrix::Scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
        // Bitmaps are looked up in the store of whichever movie RenderContent is drawing, so clips
        // showing loaded movies find their own bitmaps.
        renderer_.bitmaps = [this](uint16_t id) { return BitmapsOf(drawnMovie_).Get(id); };
        for (const auto& p : def_->problems) AddProblem(p);
    }

    ~MoviePlayerImpl() override {
        // Queued entries hold clips by shared_ptr, so they are dropped before the levels are
        // released.
        queue_.clear();
        for (Clip* level : Levels()) level->Release();
        levels_.clear();
        retired_.clear();
        root_.reset();
    }

    // ---- MoviePlayer
    const MovieInfo& Info() const override { return info_; }

    // While a stream sound plays, it paces the frames: the frames it has
    // reached run, only the last of them is drawn, and none runs ahead of
    // it. Otherwise one frame a tick.
    void Tick() override {
        // The first tick only starts the movie, which runs frame 1's actions. Advancing begins on
        // the next tick.
        if (!started_) {
            EnsureStarted();
            return;
        }
        const std::optional<uint64_t> heard = HeardFrames ? HeardFrames() : std::nullopt;
        for (uint32_t run = 0; run < kMaxFramesPerTick; ++run) {
            uint64_t streamHeard = 0;
            StreamSync* pacing = heard ? sounds_.PacingStream(*heard, streamHeard) : nullptr;
            // Without a pacing stream, exactly one frame runs, because the loop returns at run 1.
            // With one, Due is asked again after each frame, and frames run until it reports 0. If
            // it reports 0 on the first pass, no frame runs this tick.
            if (pacing ? pacing->Due(streamHeard) == 0 : run > 0) return;
            RunFrame();
        }
    }
    bool IsPlaying() const override { return root_->Playing(); }
    bool Idle() override {
        // Any pending start, resize, load, queued script, timer, sound or live drag means the next
        // tick could change something.
        if (!started_ || resized_ || !loads_.empty() || !queue_.empty() || vm_.HasTimers() ||
            sounds_.mixer.Active())
            return false;
        if (auto drag = drag_.lock(); drag && !drag->removed) return false;
        for (const auto& c : AllClips()) {
            if (c->removed) continue;
            // A clip that is not at rest, or that has an enterFrame clip action, may still change
            // every frame.
            if (!c->AtRest()) return false;
            if (c->clipActions)
                for (const avm1::ClipActionRecord& r : c->clipActions->records)
                    if (r.events & avm1::EventBit(avm1::ClipEvent::EnterFrame)) return false;
            // A getter counts as a handler: only running it would tell.
            if (c->scriptObject) {
                const avm1::Vm::Member handler = vm_.HasMember(c.get(), "onEnterFrame");
                if (handler == avm1::Vm::Member::Function || handler == avm1::Vm::Member::Getter) return false;
            }
        }
        return true;
    }
    // Before the first frame these set how it starts; that frame's own
    // stop() or play() has the last word.
    void Play() override {
        // Playing is set before the start, so the first frame begins playing unless its own
        // actions say otherwise. PauseStreams then resumes or pauses stream sounds to match.
        root_->Play();
        EnsureStarted();
        PauseStreams();
    }
    void Stop() override {
        root_->Stop();
        EnsureStarted();
        PauseStreams();
    }
    void Rewind() override {
        EnsureStarted();
        root_->GotoFrame(0, false);
        // Settle runs the actions that the jump queued.
        Settle();
    }
    void Forward() override {
        EnsureStarted();
        root_->NextFrame();
        Settle();
    }
    void Back() override {
        EnsureStarted();
        root_->PrevFrame();
        Settle();
    }
    void GotoFrame(uint32_t frame) override {
        EnsureStarted();
        // The jump keeps the current playing state.
        root_->GotoFrame(frame, root_->Playing());
        Settle();
    }
    uint32_t CurrentFrame() const override { return root_->CurrentFrame(); }
    bool Loop() const override { return loop_; }
    void SetLoop(bool loop) override { loop_ = loop; }

    // A variable set before the first frame is there when that frame runs.
    void SetVariable(const std::string& path, const std::string& value) override {
        // Opens a VM step before any script work, as each entry point here does. Unlike the
        // others, it does not start the movie.
        vm_.BeginStep();
        vm_.SetVariablePath(root_.get(), path, avm1::Value::String(value));
        NeedsRedraw = true;
        Settle();
    }
    std::string GetVariable(const std::string& path) const override {
        // Reading a variable may start the movie and run script getters, so the const method works
        // on a mutable self.
        auto* self = const_cast<MoviePlayerImpl*>(this);
        self->EnsureStarted();
        self->vm_.BeginStep();
        avm1::Value v = self->vm_.GetVariablePath(self->root_.get(), path);
        // An undefined value reads as an empty string; anything else is converted by
        // ToStringQuiet.
        if (v.IsUndefined()) return {};
        return self->vm_.ToStringQuiet(v);
    }
    void CallLabel(const std::string& target, const std::string& label) override {
        EnsureStarted();
        // An empty target means the root. An unknown target or label does nothing.
        avm1::ScriptTarget* t = avm1::ResolveTarget(root_.get(), target.empty() ? "/" : target);
        if (!t) return;
        int frame = t->FrameOfLabel(label);
        if (frame < 0) return;
        auto* clip = static_cast<Clip*>(t);
        // The frame's action blocks run on that clip without moving its playhead.
        for (auto block : clip->FrameActions(uint32_t(frame))) QueueActions(clip, block);
        vm_.BeginStep();
        Settle();
    }

    void LoadMovieNum(const std::string& url, int level) override {
        // Level 0 is not loaded through this call. Other levels go through LoadMovie with a
        // "_levelN" target, which LevelNumber reads back.
        if (level < 1) return;
        EnsureStarted();
        LoadMovie(url, "_level" + std::to_string(level), avm1::SendMethod::None);
    }

    void Mouse(MouseEvent event, int x, int y) override {
        EnsureStarted();
        vm_.BeginStep();
        Matrix inv;
        // The pixel's centre (x+0.5, y+0.5) is mapped back through the view into root twips. If
        // the view cannot be inverted, the last mouse position stays.
        if (view_.Invert(inv)) mouse_ = inv.Apply(x + 0.5, y + 0.5);
        if (auto drag = drag_.lock()) {
            if (!drag->removed) {
                Matrix pinv;
                Matrix parentWorld = drag->parent ? drag->parent->WorldMatrix() : Matrix{};
                if (parentWorld.Invert(pinv)) {
                    // The mouse is taken into the parent's coordinates. Subtracting the grab
                    // offset keeps the point that was grabbed under the mouse.
                    Point p = pinv.Apply(mouse_.x, mouse_.y);
                    drag->matrix.tx = p.x - dragOffset_.x;
                    drag->matrix.ty = p.y - dragOffset_.y;
                    if (dragConstrained_) {
                        // The constraint box is in pixels and the matrix in twips, hence the
                        // factor of 20.
                        drag->matrix.tx = std::clamp(drag->matrix.tx, dragBox_.xMin * 20, dragBox_.xMax * 20);
                        drag->matrix.ty = std::clamp(drag->matrix.ty, dragBox_.yMin * 20, dragBox_.yMax * 20);
                    }
                    drag->scriptTransformed = true;
                    NeedsRedraw = true;
                    dropFor_ = drag;
                    // The drop target is worked out while dragging, skipping the dragged clip, and
                    // is only kept for that clip.
                    dropTarget_ = ClipUnder(drag.get());
                }
            }
        }
        const std::vector<Clip*> levels = Levels();
        std::shared_ptr<ButtonObject> hit;
        Clip* clipHit = nullptr;
        // On Leave nothing is hit, so a hovered button rolls out and a pressed one goes to the
        // out-down state.
        if (event != MouseEvent::Leave) TopmostHits(levels, mouse_, hit, clipHit);
        auto hover = hover_.lock();
        auto pressed = pressed_.lock();
        switch (event) {
        case MouseEvent::Move:
        case MouseEvent::Leave:
            if (pressed) {
                bool over = hit == pressed;
                // A pressed button tracks the mouse leaving and re-entering it. pressedOut_ makes
                // each transition fire only once.
                if (over && pressedOut_) {
                    Fire(*pressed, cond::OutDownToOverDown);
                    pressed->SetState(ButtonObject::State::Down);
                    pressedOut_ = false;
                } else if (!over && !pressedOut_) {
                    Fire(*pressed, cond::OverDownToOutDown);
                    pressed->SetState(ButtonObject::State::Over);
                    pressedOut_ = true;
                }
            } else {
                UpdateHover(hover, hit);
            }
            break;
        case MouseEvent::LeftDown:
            // Text fields see the click before any button fires.
            fields_.Click(levels, mouse_);
            UpdateHover(hover, hit);
            if (hit) {
                Fire(*hit, cond::OverUpToOverDown);
                hit->SetState(ButtonObject::State::Down);
                pressed_ = hit;
                pressedOut_ = false;
            }
            break;
        case MouseEvent::LeftUp:
            if (pressed) {
                // A release over the pressed button counts as a click and leaves it hovered. A
                // release outside only returns it to idle.
                if (!pressedOut_) {
                    Fire(*pressed, cond::OverDownToOverUp);
                    if (!pressed->removed) pressed->SetState(ButtonObject::State::Over);
                    hover_ = pressed;
                } else {
                    Fire(*pressed, cond::OutDownToIdle);
                    if (!pressed->removed) pressed->SetState(ButtonObject::State::Up);
                    hover_.reset();
                }
                pressed_.reset();
            }
            // Hover is recomputed from the state the release left, so a button under the mouse
            // after the release rolls over.
            UpdateHover(hover_.lock(), hit);
            break;
        }
        // Clips that act as buttons get their own press and roll handling, which queues clip
        // events.
        clipButtons_.Mouse(event, clipHit, [this](Clip* c, avm1::ClipEvent e) { QueueEvent(c, e); });
        // The text cursor only shows over text when no button is under the mouse.
        TextCursor = event != MouseEvent::Leave && !hit && fields_.OverText(levels, mouse_);
        auto overClip = clipButtons_.Hovered();
        // The hand shows over a live hovered button, or over a hovered clip unless the clip's
        // useHandCursor is reported as False.
        HandCursor = (hover_.lock() && !hover_.lock()->removed) ||
                     (overClip && vm_.HasMember(overClip.get(), "useHandCursor") != avm1::Vm::Member::False);
        if (event != MouseEvent::Leave) {
            avm1::ClipEvent ce = event == MouseEvent::Move       ? avm1::ClipEvent::MouseMove
                                 : event == MouseEvent::LeftDown ? avm1::ClipEvent::MouseDown
                                                                 : avm1::ClipEvent::MouseUp;
            // Every clip gets the mouse clip event, newest first, and Mouse listeners get the
            // matching handler call. Both run in Settle below.
            for (auto& c : ExecutionList()) QueueEvent(c.get(), ce);
            vm_.Broadcast(vm_.mouseObject, avm1::HandlerName(ce));
        }
        Settle();
    }

    void KeyDown(int virtualKey, int character) override {
        EnsureStarted();
        vm_.BeginStep();
        if (virtualKey > 0 && virtualKey < 256) {
            keysDown_[size_t(virtualKey)] = true;
            // Each press flips the key's toggled state, so two presses of the same key restore it.
            keysToggled_[size_t(virtualKey)] = !keysToggled_[size_t(virtualKey)];
        }
        vm_.lastKeyCode = virtualKey;
        vm_.lastAscii = character;
        fields_.Key(virtualKey, character);
        int code = KeyPressCode(virtualKey, character);
        for (auto& c : ExecutionList()) {
            QueueEvent(c.get(), avm1::ClipEvent::KeyDown);
            // A key with no press code still raises keyDown, but not keyPress.
            if (code) QueueEvent(c.get(), avm1::ClipEvent::KeyPress, uint8_t(code));
        }
        vm_.Broadcast(vm_.keyObject, "onKeyDown");
        if (!code) {
            Settle();
            return;
        }
        std::vector<std::shared_ptr<ButtonObject>> buttons;
        for (Clip* level : Levels()) CollectButtons(level, buttons);
        // Key-press button actions run on the button's parent, on every level, for buttons not
        // removed or detached.
        for (auto& b : buttons) {
            if (b->removed || !b->parent) continue;
            for (const ButtonAction& a : b->button->actions)
                if (a.keyCode == code) QueueActions(b->parent, a.actions);
        }
        Settle();
    }
    void KeyUp(int virtualKey) override {
        EnsureStarted();
        vm_.BeginStep();
        if (virtualKey > 0 && virtualKey < 256) keysDown_[size_t(virtualKey)] = false;
        vm_.lastKeyCode = virtualKey;
        for (auto& c : ExecutionList()) QueueEvent(c.get(), avm1::ClipEvent::KeyUp);
        vm_.Broadcast(vm_.keyObject, "onKeyUp");
        Settle();
    }

    void Zoom(int percent) override {
        const Rect& frame = def_->file->Header().frame;
        if (percent <= 0) {
            viewRect_ = frame;
        } else {
            double cx = (viewRect_.xMin + viewRect_.xMax) / 2.0, cy = (viewRect_.yMin + viewRect_.yMax) / 2.0;
            // hw and hh are half the new width and height. For example, a view 11000 twips wide at
            // percent 50 gives hw 2750, a new width of 5500 and twice the magnification. The view
            // stays centred where it was.
            double hw = viewRect_.Width() * percent / 200.0, hh = viewRect_.Height() * percent / 200.0;
            // Views smaller than a twip or beyond 1e8 twips are refused, and the old view stays.
            if (hw < 1 || hh < 1 || hw > 1e8 || hh > 1e8) return;
            viewRect_ = {int32_t(cx - hw), int32_t(cx + hw), int32_t(cy - hh), int32_t(cy + hh)};
        }
        NeedsRedraw = true;
    }
    void SetZoomRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        if (right <= left || bottom <= top) return;
        // The Rect is built as {xMin, xMax, yMin, yMax}.
        viewRect_ = {left, right, top, bottom};
        NeedsRedraw = true;
    }

    void Render(const Surface& target, bool opaque, int quality) override {
        EnsureStarted();
        if (!target.pixels || target.width <= 0 || target.height <= 0) return;
        // A view of zero size is treated as one twip, so the scale divisions never divide by zero.
        double vw = std::max(1, viewRect_.Width()), vh = std::max(1, viewRect_.Height());
        // showAll (the default) fits the whole movie, noBorder fills the
        // surface cutting what overflows, exactFit stretches, noScale keeps
        // the movie's size.
        const std::string scaleMode = StageSetting("scaleMode");
        const bool noScale = scaleMode == "noscale";
        // The default fit: for a surface of 800x600 pixels and a view of 11000x8000 twips, sx =
        // min(0.0727, 0.075) = 0.0727. The movie then spans the width and is centred vertically,
        // with top about (600 - 581.8) / 2 ≈ 9.1.
        double sx = std::min(target.width / vw, target.height / vh);
        if (noScale) sx = 1 / kTwipsPerPixel;
        if (scaleMode == "noborder") sx = std::max(target.width / vw, target.height / vh);
        double sy = scaleMode == "exactfit" ? target.height / vh : sx;
        if (scaleMode == "exactfit") sx = target.width / vw;
        double left = (target.width - vw * sx) / 2, top = (target.height - vh * sy) / 2;
        if (noScale) NoScaleLayout(target, vw * sx, vh * sy, left, top);
        // Maps root twips to surface pixels: scale, then shift so the view's top-left lands at
        // (left, top).
        view_ = {sx, 0, 0, sy, left - viewRect_.xMin * sx, top - viewRect_.yMin * sy};
        if (opaque) {
            uint32_t bg = 0xff000000u | info_.backgroundRgb;
            for (int y = 0; y < target.height; ++y) {
                uint32_t* row = target.pixels + ptrdiff_t(y) * target.strideWords;
                std::fill(row, row + target.width, bg);
            }
        }
        // The rendering calls draw into surface_, which RenderMasked and RenderWithEffects swap
        // for layers of their own.
        surface_ = target;
        antiAlias_ = quality > 0;
        renderer_.device = Device.get();
        size_t hitsBefore = renderer_.LimitHits();
        for (Clip* level : Levels()) RenderObject(*level, Matrix{}, ColorTransform{});
        // A change in the renderer's limit count means this frame clipped a shape.
        if (renderer_.LimitHits() != hitsBefore)
            AddProblem("render: rasterizer cell limit reached; parts of a shape were not drawn");
        for (const auto& p : bitmaps_.TakeProblems()) AddProblem(p);
        for (auto& [movie, loaded] : loadedBitmaps_)
            for (const auto& p : loaded.store->TakeProblems()) AddProblem(p);
        NeedsRedraw = false;
    }

    bool MixAudio(int16_t* out, size_t frames) override {
        // The buffer holds interleaved stereo, so `frames` sample pairs make frames*2 values. It
        // is silenced and false is returned while nothing plays.
        std::span<int16_t> samples(out, frames * 2);
        if (!sounds_.mixer.Active()) {
            std::fill(samples.begin(), samples.end(), int16_t(0));
            return false;
        }
        sounds_.mixer.Mix(samples);
        return true;
    }

    // ---- Stage
    const MovieDef& Def() const override { return *def_; }
    void QueueActions(Clip* clip, std::span<const uint8_t> actions) override {
        if (!clip || actions.empty()) return;
        // The queue holds the clip by shared_ptr, so the clip lives until its block runs even if
        // it is removed meanwhile.
        queue_.push_back({std::static_pointer_cast<Clip>(clip->shared_from_this()), actions});
    }
    void QueueEvent(Clip* clip, avm1::ClipEvent event, uint8_t keyCode = 0) {
        // A clip no script has touched has no handlers but its class's.
        bool always = event == avm1::ClipEvent::Load || event == avm1::ClipEvent::Construct;
        // Load and Construct are always queued: Construct may run a registered class, and Load
        // always calls the handler method.
        if (!always && !clip->clipActions && !clip->scriptObject) return;
        Pending p{std::static_pointer_cast<Clip>(clip->shared_from_this()), {}};
        p.isEvent = true;
        p.event = event;
        p.keyCode = keyCode;
        queue_.push_back(std::move(p));
    }
    void ClipStarted(Clip* clip) override {
        // The root's first start gets no Construct. Other clips, and the root when it starts again
        // after the movie has started, do.
        if (clip != root_.get() || started_) QueueEvent(clip, avm1::ClipEvent::Construct);
        QueueEvent(clip, avm1::ClipEvent::Load);
    }
    void FrameSound(Clip* clip, const FrameCommand& c) override {
        const void* owner = SoundOwner(clip);
        if (c.kind == FrameCommand::Kind::StartSound) {
            sounds_.Play(clip->Definitions(), c.sound, owner);
        } else if (StreamClip(owner).get() != clip ||
                   !sounds_.StreamCovers(owner, clip->Timeline(), clip->CurrentFrame())) {
            sounds_.StartStream(clip->SharedTimeline(), clip->CurrentFrame(), owner, info_.frameRate);
            sounds_.mixer.PauseStream(owner, !clip->Playing());
            streamClips_[owner] = std::static_pointer_cast<Clip>(clip->shared_from_this());
        }
    }
    void TimelineJumped(Clip* clip) override { sounds_.StopStream(SoundOwner(clip)); }
    void ClipRemoved(Clip* clip) override {
        sounds_.StopStream(SoundOwner(clip));
        // The path is kept so the script object can still report where it was. Unload is queued
        // only for clips that can handle it, and Settle runs it even though the clip is removed.
        if (clip->scriptObject) clip->scriptObject->RememberPath();
        if (clip->clipActions || clip->scriptObject) QueueEvent(clip, avm1::ClipEvent::Unload);
    }
    void Retire(std::shared_ptr<DisplayObject> obj) override { retired_.push_back(std::move(obj)); }
    avm1::Value FieldValue(TextFieldObject& field) override { return fieldScripts_.ValueOf(field); }
    Clip* Level(int level) override {
        if (level == 0) return root_.get();
        auto it = levels_.find(level);
        return it == levels_.end() ? nullptr : it->second.get();
    }
    bool AdmitObject() override {
        if (objects_ >= kMaxObjects) {
            // The cap is reported once; later refusals stay silent.
            if (!objectCapReported_)
                AddProblem("display: more than " + std::to_string(kMaxObjects) + " objects; further ones not created");
            objectCapReported_ = true;
            return false;
        }
        ++objects_;
        return true;
    }
    void ReleaseObject() override { --objects_; }
    int SwfVersion() const override { return info_.version; }
    Point MouseTwips() const override { return mouse_; }
    void MarkDirty() override { NeedsRedraw = true; }
    void StartDragClip(Clip* clip, bool lockCenter) override {
        // Only the clip that was being dragged keeps the drop target (DropTargetOf checks
        // dropFor_).
        drag_ = std::static_pointer_cast<Clip>(clip->shared_from_this());
        dragConstrained_ = false;
        dragOffset_ = {0, 0};
        // Without lockCenter, the offset is the mouse's distance from the clip's origin in parent
        // coordinates, so the clip does not jump. With it, the origin goes to the mouse.
        if (!lockCenter) {
            Matrix pinv;
            Matrix parentWorld = clip->parent ? clip->parent->WorldMatrix() : Matrix{};
            if (parentWorld.Invert(pinv)) {
                Point p = pinv.Apply(mouse_.x, mouse_.y);
                dragOffset_ = {p.x - clip->matrix.tx, p.y - clip->matrix.ty};
            }
        }
    }
    void StopDragClip() override { drag_.reset(); }
    std::string DropTargetOf(const Clip* dragged) const override {
        auto target = dropTarget_.lock();
        return target && !target->removed && dropFor_.lock().get() == dragged ? target->SlashPath() : "";
    }

    // ---- ScriptHost
    avm1::ScriptTarget* RootClip() override { return root_.get(); }
    void GetUrl(const std::string& url, const std::string& target) override {
        if (OnGetUrl) OnGetUrl(url, target);
    }
    // Read on the next frame: a load completes after the script that asked
    // for it, and then the clip's data event runs.
    void LoadVariables(const std::string& url, const std::string& target, avm1::SendMethod) override {
        // The target must resolve to a clip now; the variables are read in FinishLoads on the next
        // frame.
        auto* clip = static_cast<Clip*>(avm1::ResolveTarget(root_.get(), target));
        if (!clip) return AddProblem("actions: loadVariables into " + target + ", which is no clip");
        if (loads_.size() >= kMaxPendingLoads)
            return AddProblem("actions: more than " + std::to_string(kMaxPendingLoads) +
                              " loads in one frame; the rest dropped");
        loads_.push_back({url, std::static_pointer_cast<Clip>(clip->shared_from_this()), false, -1});
    }
    // Also on the next frame; an empty url unloads. A level's root (by
    // "_levelN" or by any path to it) takes the movie as a level does.
    void LoadMovie(const std::string& url, const std::string& target, avm1::SendMethod) override {
        // A "_levelN" target loads a level. A clip with no parent is a level's root, so it is
        // turned back into its level number.
        int level = avm1::LevelNumber(target);
        auto* clip = level >= 0 ? nullptr : static_cast<Clip*>(avm1::ResolveTarget(root_.get(), target));
        if (level < 0 && !clip) return AddProblem("actions: loadMovie into " + target + ", which is no clip");
        if (clip && !clip->parent) {
            level = clip->rootLevel;
            clip = nullptr;
        }
        if (loads_.size() >= kMaxPendingLoads)
            return AddProblem("actions: more than " + std::to_string(kMaxPendingLoads) +
                              " loads in one frame; the rest dropped");
        // level stays -1 for a load into an ordinary clip; FinishLoads uses that to tell the two
        // kinds apart.
        PendingLoad load{url, {}, true, level};
        if (clip) load.clip = std::static_pointer_cast<Clip>(clip->shared_from_this());
        loads_.push_back(std::move(load));
    }
    void Trace(const std::string& text) override {
        if (OnTrace) OnTrace(text);
    }
    void Report(const std::string& problem) override { AddProblem("actions: " + problem); }
    void ToggleQuality() override {}
    void StopSounds() override { sounds_.StopAll(); }
    double TimeMs() override {
        if (Clock) return Clock();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }
    void StartDrag(avm1::ScriptTarget* clip, bool lockCenter, const avm1::Box* constraint) override {
        StartDragClip(static_cast<Clip*>(clip), lockCenter);
        // StartDragClip clears the constraint, so the box is set after it.
        dragConstrained_ = constraint != nullptr;
        if (constraint) dragBox_ = *constraint;
    }
    void StopDrag() override { StopDragClip(); }
    bool IsKeyDown(int virtualKey) override {
        if (KeyState) return KeyState(virtualKey);
        return virtualKey > 0 && virtualKey < 256 && keysDown_[size_t(virtualKey)];
    }
    bool IsKeyToggled(int virtualKey) override {
        if (KeyToggled) return KeyToggled(virtualKey);
        return virtualKey > 0 && virtualKey < 256 && keysToggled_[size_t(virtualKey)];
    }
    avm1::Box StageBox() override {
        // Unscaled, the stage is as large as the host makes the player.
        if (stageSize_.x > 0 && StageSetting("scaleMode") == "noscale") return {0, stageSize_.x, 0, stageSize_.y};
        const Rect& f = def_->file->Header().frame;
        return {f.xMin / 20.0, f.xMax / 20.0, f.yMin / 20.0, f.yMax / 20.0};
    }
    void ShowMouse(bool show) override { CursorHidden = !show; }
    bool ReadText(const std::string& url, std::string& text) override { return OnReadText && OnReadText(url, text); }
    bool StartSound(avm1::ScriptTarget* owner, const std::string& linkage, double offsetSeconds, int loops,
                    std::function<void()> onComplete) override {
        std::shared_ptr<const PcmSound> pcm = LinkedSound(owner, linkage);
        if (!pcm) return false;
        SoundInfo info;
        // The loop count is cut to 16 bits, and the in point is the offset in seconds times the
        // mixer's rate, capped at 4e9 so it fits 32 bits.
        info.loops = uint16_t(loops);
        info.hasInPoint = offsetSeconds > 0;
        info.inPoint = uint32_t(std::min(offsetSeconds * SoundMixer::kRate, 4e9));
        return sounds_.mixer.Start(pcm, info, SoundOwner(owner), std::move(onComplete)) != 0;
    }
    void StopSound(avm1::ScriptTarget* owner, const std::string& linkage) override {
        // With a linkage name, only that sound stops. Otherwise, a clip's sounds stop, and for the
        // root (whose owner key is null) every sound stops.
        if (!linkage.empty())
            sounds_.mixer.StopSound(LinkedSound(owner, linkage).get());
        else if (SoundOwner(owner))
            sounds_.StopOwner(SoundOwner(owner));
        else
            sounds_.StopAll();
    }
    avm1::SoundMix GetSoundMix(avm1::ScriptTarget* owner) override {
        const SoundTransform& t = sounds_.mixer.TransformOf(SoundOwner(owner));
        return {t.volume, t.ll, t.lr, t.rl, t.rr};
    }
    void SetSoundMix(avm1::ScriptTarget* owner, const avm1::SoundMix& m) override {
        sounds_.mixer.TransformOf(SoundOwner(owner)) = {m.volume, m.ll, m.lr, m.rl, m.rr};
    }
    double SoundPositionMs(avm1::ScriptTarget* owner, const std::string& linkage) override {
        return sounds_.mixer.PositionMs(SoundOwner(owner),
                                        linkage.empty() ? nullptr : LinkedSound(owner, linkage).get());
    }
    double SoundDurationMs(avm1::ScriptTarget* owner, const std::string& linkage) override {
        std::shared_ptr<const PcmSound> pcm = LinkedSound(owner, linkage);
        // The duration is frames over rate; for example, 22050 frames at 44100 Hz gives 500 ms. A
        // missing sound or a rate of zero gives 0.
        return pcm && pcm->rate ? double(pcm->Frames()) * 1000 / pcm->rate : 0;
    }

    PlayerDiagnostics Diagnostics() const {
        PlayerDiagnostics d;
        d.skippedTags = def_->skippedTags;
        d.problems = problems_;
        d.displayObjects = objects_;
        d.scriptCalls = scriptCalls_;
        d.actionsRun = vm_.actionsRun;
        return d;
    }
    // From now on the VM counts calls into scriptCalls_, which Diagnostics reports.
    void LogScriptCalls() { vm_.callLog = &scriptCalls_; }
    void SetActionBudget(uint64_t actions) { vm_.limits.maxActionsPerStep = actions; }

private:
    struct Pending {
        std::shared_ptr<Clip> clip;
        std::span<const uint8_t> actions;
        bool isEvent = false;
        avm1::ClipEvent event = avm1::ClipEvent::Load;
        uint8_t keyCode = 0;
    };

    // Stage.scaleMode or Stage.align as a script set it, in lower case.
    std::string StageSetting(const char* name) const {
        avm1::Property* p = vm_.stageObject->Find(name);
        // Values are lower-cased so that Render can compare them with lower-case literals. A
        // missing or non-string setting gives an empty string, which means showAll.
        return p && p->value.IsString() ? AsciiLowerCase(p->value.Str()) : std::string();
    }

    // noScale: the movie at its own size, placed by Stage.align in the
    // surface; a new surface size is the movie's onResize, told on the next
    // frame (scripts never run while drawing).
    void NoScaleLayout(const Surface& target, double movieW, double movieH, double& left, double& top) {
        std::string align = StageSetting("align");
        if (align.find('l') != std::string::npos) left = 0;
        // When the setting holds both 'l' and 'r', 'r' wins, because it is tested second; 'b'
        // likewise wins over 't'.
        if (align.find('r') != std::string::npos) left = target.width - movieW;
        if (align.find('t') != std::string::npos) top = 0;
        if (align.find('b') != std::string::npos) top = target.height - movieH;
        Point size{double(target.width), double(target.height)};
        if (size.x != stageSize_.x || size.y != stageSize_.y) {
            // The first drawing only records the size. onResize becomes due only when a size known
            // before changes.
            resized_ = stageSize_.x > 0;
            stageSize_ = size;
        }
    }

    struct PendingLoad {
        std::string url;
        std::weak_ptr<Clip> clip; // the clip that gets the movie or the variables
        bool movie = false;       // loadMovie, else loadVariables
        int level = -1;           // a movie for this level rather than a clip
    };

    // Null, with the problem reported, when the movie cannot be had.
    std::shared_ptr<const MovieDef> ReadMovie(const std::string& url) {
        std::string bytes;
        // The host reads the file into a byte string; having no reader counts as a failed read.
        if (!OnReadText || !OnReadText(url, bytes)) {
            AddProblem("actions: loadMovie cannot read " + url);
            return nullptr;
        }
        std::shared_ptr<const MovieDef> movie;
        try {
            // LoadMovieDef throws for a broken header or tag framing; the problem is reported and
            // no movie is returned.
            movie = LoadMovieDef({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        } catch (const std::exception& e) {
            AddProblem("actions: loadMovie " + url + ": " + e.what());
            return nullptr;
        }
        for (const auto& p : movie->problems) AddProblem(url + ": " + p);
        // The stores of movies no clip shows any more go; the count stays bounded.
        std::erase_if(loadedBitmaps_, [](const auto& entry) { return entry.second.movie.expired(); });
        if (loadedBitmaps_.size() >= kMaxLoadedMovies) {
            AddProblem("actions: more than " + std::to_string(kMaxLoadedMovies) + " movies loaded; " + url +
                       " not loaded");
            return nullptr;
        }
        // Each loaded movie gets its own bitmap store, sharing the player's memory budget.
        loadedBitmaps_[movie.get()] = {movie, std::make_unique<BitmapStore>(*movie, budget_)};
        return movie;
    }

    // The clip that now shows another movie, or null when the movie cannot
    // be had (the clip keeps what it shows).
    Clip* FinishMovieLoad(const std::string& url, Clip& clip) {
        std::shared_ptr<const MovieDef> movie;
        // An empty url leaves `movie` null, and LoadMovie(null) unloads what the clip shows.
        if (!url.empty() && !(movie = ReadMovie(url))) return nullptr;
        clip.LoadMovie(std::move(movie));
        return &clip;
    }

    // A movie for a level: into level 0 it replaces the whole movie (the
    // levels above go), into another level it replaces what that level
    // shows or stacks a new level; an empty url unloads the level.
    // Returns the level's root when it existed and now shows another movie.
    Clip* FinishLevelLoad(const std::string& url, int level) {
        std::shared_ptr<const MovieDef> movie;
        if (!url.empty() && !(movie = ReadMovie(url))) return nullptr;
        if (level == 0) {
            while (!levels_.empty()) UnloadLevel(levels_.begin());
            root_->LoadMovie(std::move(movie));
            return root_.get();
        }
        auto it = levels_.find(level);
        if (it != levels_.end()) {
            if (!movie) {
                UnloadLevel(it);
                return nullptr;
            }
            it->second->LoadMovie(std::move(movie));
            return it->second.get();
        }
        // A new level costs one display object. It is not returned because it was never in this
        // frame's execution list.
        if (!movie || !AdmitObject()) return nullptr;
        auto root = std::make_shared<Clip>(*this, std::shared_ptr<const TimelineDef>(movie, &movie->root));
        root->rootLevel = level;
        levels_[level] = root;
        root->LoadMovie(std::move(movie));
        return nullptr;
    }

    void UnloadLevel(std::map<int, std::shared_ptr<Clip>>::iterator it) {
        // The level leaves the map before its Unload is queued, so Levels() no longer lists it.
        // Retire keeps it alive until Settle finishes.
        std::shared_ptr<Clip> root = std::move(it->second);
        levels_.erase(it);
        ClipRemoved(root.get());
        root->removed = true;
        root->Release();
        Retire(std::move(root));
        NeedsRedraw = true;
    }

    BitmapStore& BitmapsOf(const MovieDef* movie) {
        auto it = movie ? loadedBitmaps_.find(movie) : loadedBitmaps_.end();
        // A null or unknown movie falls back to the main movie's store.
        return it == loadedBitmaps_.end() ? bitmaps_ : *it->second.store;
    }

    // Returns the clips whose movie was loaded or unloaded.
    std::vector<Clip*> FinishLoads() {
        // The pending list is taken whole, so any load requested while these finish waits for the
        // next frame.
        std::vector<PendingLoad> loads = std::move(loads_);
        loads_.clear();
        std::vector<Clip*> reloaded;
        for (const PendingLoad& load : loads) {
            if (load.level >= 0) {
                if (Clip* root = FinishLevelLoad(load.url, load.level)) reloaded.push_back(root);
                continue;
            }
            auto clip = load.clip.lock();
            if (!clip || clip->removed) continue;
            if (load.movie) {
                if (FinishMovieLoad(load.url, *clip)) reloaded.push_back(clip.get());
                continue;
            }
            std::string text;
            if (!OnReadText || !OnReadText(load.url, text)) {
                AddProblem("actions: loadVariables cannot read " + load.url);
                continue;
            }
            // Parsed variables are set on the clip, and its data event is queued to run in this
            // frame's Settle.
            vm_.SetLoadedVariables(clip.get(), ParseUrlVariables(text));
            QueueEvent(clip.get(), avm1::ClipEvent::Data);
        }
        return reloaded;
    }

    // One frame: due intervals, then every clip's enterFrame event and
    // timeline, newest clip first as the player's execution list runs
    // them; clips placed during the frame start with their own events.
    void RunFrame() {
        // The order matters: onResize, then due intervals, then loads, then enterFrame events for
        // all clips, then each timeline advances, and Settle runs everything queued.
        sounds_.FrameRan();
        vm_.BeginStep();
        if (resized_) {
            resized_ = false;
            vm_.Broadcast(vm_.stageObject, "onResize");
        }
        vm_.RunTimers();
        // The list is taken before loads finish, so level roots created by FinishLoads wait for
        // the next frame.
        std::vector<std::shared_ptr<Clip>> clips = ExecutionList();
        // A clip given another movie shows that movie's first frame on this one.
        const std::vector<Clip*> reloaded = FinishLoads();
        // Clips that just got another movie are dropped from this frame's list, so they do not
        // advance past its first frame.
        std::erase_if(clips, [&](const std::shared_ptr<Clip>& c) {
            return std::find(reloaded.begin(), reloaded.end(), c.get()) != reloaded.end();
        });
        for (auto& c : clips)
            if (!c->removed) QueueEvent(c.get(), avm1::ClipEvent::EnterFrame);
        for (auto& c : clips)
            if (!c->removed) c->Advance(c == root_ ? loop_ : true);
        Settle();
    }

    // The clip whose stream sound has this key in the mixer, while it lives.
    std::shared_ptr<Clip> StreamClip(const void* owner) const {
        auto it = streamClips_.find(owner);
        return it != streamClips_.end() ? it->second.lock() : nullptr;
    }

    // A stream sound plays while its timeline plays and waits while it is
    // stopped; it ends with its clip (also one removed with its parent).
    void PauseStreams() {
        // The map is rebuilt from the mixer's stream owners, which drops entries for clips that
        // are gone.
        std::map<const void*, std::weak_ptr<Clip>> playing;
        for (const void* owner : sounds_.StreamOwners()) {
            std::shared_ptr<Clip> clip = StreamClip(owner);
            if (!clip || clip->removed) {
                sounds_.StopStream(owner);
                continue;
            }
            sounds_.mixer.PauseStream(owner, !clip->Playing());
            playing.emplace(owner, clip);
        }
        streamClips_ = std::move(playing);
    }

    // The sound a Sound object of `owner` attached: exported as `linkage` by
    // the movie loaded where the owner is. Null if there is none.
    std::shared_ptr<const PcmSound> LinkedSound(avm1::ScriptTarget* owner, const std::string& linkage) {
        // Without an owner, the root's movie is used. MovieSounds::SoundNamed returns 0 for an
        // unknown name.
        const MovieDef& movie = (owner ? static_cast<Clip*>(owner) : root_.get())->Definitions();
        uint16_t id = MovieSounds::SoundNamed(movie, linkage);
        return id ? sounds_.Decoded(movie, id) : nullptr;
    }

    // The key of a clip's sounds in the mixer; the root's are the movie's.
    const void* SoundOwner(avm1::ScriptTarget* t) const {
        // The root and the absence of an owner both map to the null key.
        return !t || t == root_.get() ? nullptr : static_cast<const void*>(static_cast<Clip*>(t));
    }

    void AddProblem(const std::string& p) {
        if (problems_.size() < kMaxProblems) problems_.push_back(p);
    }

    void EnsureStarted() {
        if (started_) return;
        vm_.BeginStep();
        // Start runs the first frame's commands and queues its actions; Settle then runs them.
        root_->Start();
        started_ = true;
        Settle();
    }

    // Every clip of every level, in display order.
    std::vector<std::shared_ptr<Clip>> AllClips() {
        std::vector<std::shared_ptr<Clip>> clips;
        for (Clip* level : Levels()) CollectClips(level, clips);
        return clips;
    }

    // Every clip, newest first.
    std::vector<std::shared_ptr<Clip>> ExecutionList() {
        std::vector<std::shared_ptr<Clip>> clips = AllClips();
        // A stable sort on descending serial puts the newest clips first, and clips with equal
        // serials keep their display order.
        std::stable_sort(clips.begin(), clips.end(),
                         [](const auto& a, const auto& b) { return a->serial > b->serial; });
        return clips;
    }

    // onClipEvent handlers for the event, then the clip's own handler
    // method (onEnterFrame, onLoad, ...).
    void Dispatch(const Pending& p) {
        Clip* clip = p.clip.get();
        // Construct only runs the class registered for the clip's linkage name in the main movie;
        // it calls no handler.
        if (p.event == avm1::ClipEvent::Construct) {
            std::string linkage = def_->ExportName(clip->characterId);
            if (!linkage.empty()) vm_.ConstructClip(clip, linkage);
            return;
        }
        if (clip->clipActions)
            for (const avm1::ClipActionRecord& r : clip->clipActions->records)
                if ((r.events & avm1::EventBit(p.event)) &&
                    (p.event != avm1::ClipEvent::KeyPress || r.keyCode == p.keyCode))
                    vm_.RunBlock(r.actions, clip);
        const char* handler = avm1::HandlerName(p.event);
        // The handler method is tried when the clip has a script object, and on Load in every
        // case.
        if (*handler && (clip->scriptObject || p.event == avm1::ClipEvent::Load)) vm_.CallHandler(clip, handler);
    }

    // Runs queued actions (which may queue more) and, outside of any running
    // action, lets removed objects go.
    void Settle() {
        // The guard makes nested calls return at once, so the outermost Settle drains everything
        // queued meanwhile.
        if (running_) return;
        running_ = true;
        size_t blocks = 0;
        while (!queue_.empty()) {
            if (++blocks > kMaxBlocksPerRun) {
                AddProblem("actions: more than " + std::to_string(kMaxBlocksPerRun) +
                           " blocks in one step; the rest dropped");
                queue_.clear();
                break;
            }
            Pending p = std::move(queue_.front());
            queue_.pop_front();
            // Removed clips get no more events or actions except their Unload.
            if (p.clip->removed && !(p.isEvent && p.event == avm1::ClipEvent::Unload)) continue;
            if (p.isEvent)
                Dispatch(p);
            else
                vm_.RunBlock(p.actions, p.clip.get());
        }
        // The bindings, the stream pause states, the release of retired objects and garbage
        // collection run only once the queue is empty.
        fields_.SyncBindings(Levels());
        PauseStreams();
        running_ = false;
        retired_.clear();
        vm_.Collect();
    }

    void CollectClips(Clip* c, std::vector<std::shared_ptr<Clip>>& out) {
        out.push_back(std::static_pointer_cast<Clip>(c->shared_from_this()));
        for (const auto& [d, obj] : c->Children()) {
            // Clips held inside buttons are collected too, so they get frame events.
            if (obj->kind == DisplayObject::Kind::Clip)
                CollectClips(static_cast<Clip*>(obj.get()), out);
            else if (obj->kind == DisplayObject::Kind::Button)
                for (const auto& [d2, child] : static_cast<ButtonObject*>(obj.get())->Children())
                    if (child->kind == DisplayObject::Kind::Clip) CollectClips(static_cast<Clip*>(child.get()), out);
        }
    }

    // The root clips of the levels, bottom first (as they are drawn).
    std::vector<Clip*> Levels() const {
        // Level 0 is always first, and the other levels follow in number order from the ordered
        // map.
        std::vector<Clip*> levels{root_.get()};
        for (const auto& [n, level] : levels_) levels.push_back(level.get());
        return levels;
    }

    // The innermost clip whose painted area is under the mouse, leaving
    // out `skip` (the clip being dragged) and what it holds; the higher
    // levels first.
    std::shared_ptr<Clip> ClipUnder(const Clip* skip) {
        const std::vector<Clip*> levels = Levels();
        for (auto level = levels.rbegin(); level != levels.rend(); ++level)
            if (auto inner = ClipUnder(**level, skip)) return inner;
        return nullptr;
    }
    std::shared_ptr<Clip> ClipUnder(Clip& c, const Clip* skip) {
        const auto& list = c.Children();
        // Children are walked from the highest depth down, and a clip's inner clips are tried
        // before the clip itself, so the deepest topmost clip wins.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->second->kind != DisplayObject::Kind::Clip || !it->second->visible || it->second.get() == skip)
                continue;
            auto* child = static_cast<Clip*>(it->second.get());
            if (auto inner = ClipUnder(*child, skip)) return inner;
            // HitTestPoint is given pixels (twips / 20) and asked to test the painted shape, not
            // the bounds.
            if (child->HitTestPoint(mouse_.x / kTwipsPerPixel, mouse_.y / kTwipsPerPixel, true))
                return std::static_pointer_cast<Clip>(child->shared_from_this());
        }
        return nullptr;
    }

    void CollectButtons(Clip* c, std::vector<std::shared_ptr<ButtonObject>>& out) {
        // Buttons inside buttons are not collected; clips inside clips are searched.
        for (const auto& [d, obj] : c->Children()) {
            if (obj->kind == DisplayObject::Kind::Clip)
                CollectButtons(static_cast<Clip*>(obj.get()), out);
            else if (obj->kind == DisplayObject::Kind::Button)
                out.push_back(std::static_pointer_cast<ButtonObject>(obj->shared_from_this()));
        }
    }

    // The topmost button whose hit area holds the point (root twips) in the
    // level whose root clip is `root`.
    std::shared_ptr<ButtonObject> FindButton(Clip& root, Point p) {
        DisplayObject* hit = TopmostAt(root, root.matrix, p, [](DisplayObject& obj, Point local) {
            return obj.kind == DisplayObject::Kind::Button && static_cast<ButtonObject&>(obj).HitTest(local.x, local.y);
        });
        return hit ? std::static_pointer_cast<ButtonObject>(hit->shared_from_this()) : nullptr;
    }

    // The button and the clip acting as one under the point, from the
    // highest level that has either: a level that answers takes the mouse
    // from those below it.
    void TopmostHits(std::span<Clip* const> levels, Point p, std::shared_ptr<ButtonObject>& button, Clip*& clip) {
        // The search stops at the first level, from the top, where a button or a clip acting as a
        // button is hit.
        for (auto level = levels.rbegin(); level != levels.rend() && !button && !clip; ++level) {
            button = FindButton(**level, p);
            clip = clipButtons_.HitIn(**level, p);
        }
    }

    void Fire(ButtonObject& b, uint8_t condition) {
        // DefineButtonSound's four sounds: roll out, roll over, press, release.
        const MovieDef& movie = b.Definitions();
        if (auto it = movie.buttonSounds.find(b.characterId); it != movie.buttonSounds.end()) {
            // Only the four transitions that DefineButtonSound covers pick a slot; any other
            // condition plays nothing.
            int which = condition == cond::OverUpToIdle       ? 0
                        : condition == cond::IdleToOverUp     ? 1
                        : condition == cond::OverUpToOverDown ? 2
                        : condition == cond::OverDownToOverUp ? 3
                                                              : -1;
            if (which >= 0) sounds_.Play(movie, it->second[size_t(which)], nullptr);
        }
        if (!b.parent) return;
        for (const ButtonAction& a : b.button->actions)
            if (a.mouseConditions & condition) QueueActions(b.parent, a.actions);
    }

    void UpdateHover(const std::shared_ptr<ButtonObject>& hover, const std::shared_ptr<ButtonObject>& hit) {
        // Moving between two buttons rolls the old one out before the new one rolls over.
        if (hover == hit) return;
        if (hover && !hover->removed) {
            Fire(*hover, cond::OverUpToIdle);
            hover->SetState(ButtonObject::State::Up);
        }
        if (hit) {
            Fire(*hit, cond::IdleToOverUp);
            hit->SetState(ButtonObject::State::Over);
        }
        hover_ = hit;
    }

    void RenderList(const DisplayList& list, const Matrix& m, const ColorTransform& cx) {
        for (auto it = list.begin(); it != list.end();) {
            const DisplayObject& child = *it->second;
            ++it;
            // An object with a clip depth is a mask; the others draw normally.
            if (!child.clipDepth) {
                RenderObject(child, m, cx);
                continue;
            }
            // A mask: the siblings up to its clip depth show only where it is painted.
            DisplayList masked;
            // The siblings up to the mask's clip depth are drawn masked and then skipped. A mask
            // at depth 3 with clip depth 5 masks depths 4 and 5.
            while (it != list.end() && it->first <= child.clipDepth) {
                masked.insert(*it);
                ++it;
            }
            // The mask gets no colour transform, so its coverage does not fade with its parent's
            // alpha. A mask with nothing under it draws nothing.
            if (!masked.empty())
                RenderMasked([&] { RenderObject(child, m, ColorTransform{}); }, [&] { RenderList(masked, m, cx); });
        }
    }

    // Draws the masked content into a layer of its own and composites it
    // through the mask's coverage.
    template <class DrawMask, class DrawContent> void RenderMasked(DrawMask drawMask, DrawContent drawContent) {
        const Surface target = surface_;
        size_t n = size_t(target.width) * target.height;
        std::vector<uint32_t> coverage(n, 0), layer(n, 0);
        // The mask draws into a coverage buffer and the content into a transparent layer, both the
        // surface's size and tightly packed.
        surface_ = {coverage.data(), target.width, target.height, target.width};
        drawMask();
        surface_ = {layer.data(), target.width, target.height, target.width};
        drawContent();
        surface_ = target;
        for (int y = 0; y < target.height; ++y) {
            uint32_t* row = target.pixels + ptrdiff_t(y) * target.strideWords;
            const uint32_t* c = coverage.data() + size_t(y) * target.width;
            const uint32_t* l = layer.data() + size_t(y) * target.width;
            for (int x = 0; x < target.width; ++x) {
                uint32_t a = c[x] >> 24;
                // Pixels outside the mask, or where nothing was drawn, leave the target as it was.
                // Partial coverage scales the layer pixel by the mask's alpha before blending.
                if (!a || !l[x]) continue;
                row[x] = BlendOver(a == 255 ? l[x] : ScalePixel(l[x], a), row[x]);
            }
        }
    }

    void RenderObject(const DisplayObject& obj, const Matrix& parentMatrix, const ColorTransform& parentCx) {
        if (!obj.visible) return;
        if (obj.kind == DisplayObject::Kind::Clip) {
            const auto& clip = static_cast<const Clip&>(obj);
            // A clip used as another clip's setMask is drawn only as that mask.
            if (clip.MasksAnother()) return; // drawn only as the other clip's mask
            // setMask: the mask in its own place, however deep; a mask
            // inside what it masks stops at the nesting limit.
            if (auto mask = clip.ScriptMask(); mask && scriptMaskNesting_ < kMaxScriptMaskNesting) {
                ++scriptMaskNesting_;
                // The mask is drawn at its own place in the world, under its parent's transform,
                // not under the masked clip.
                Matrix maskParent = mask->parent ? mask->parent->WorldMatrix() : Matrix{};
                RenderMasked([&] { RenderContent(*mask, maskParent, ColorTransform{}); },
                             [&] { RenderUnmasked(obj, parentMatrix, parentCx); });
                --scriptMaskNesting_;
                return;
            }
        }
        RenderUnmasked(obj, parentMatrix, parentCx);
    }

    void RenderUnmasked(const DisplayObject& obj, const Matrix& parentMatrix, const ColorTransform& parentCx) {
        const DisplayEffects* fx = obj.effects.get();
        // A layer is needed only for filters or a non-normal blend mode.
        if (fx && (!fx->filters.empty() || fx->blendMode != BlendMode::Normal)) {
            RenderWithEffects(obj, *fx, parentMatrix, parentCx);
            return;
        }
        RenderContent(obj, parentMatrix, parentCx);
    }

    // Draws the object into a layer of its own, filters the layer and
    // composites it with the object's blend mode.
    void RenderWithEffects(const DisplayObject& obj, const DisplayEffects& fx, const Matrix& parentMatrix,
                           const ColorTransform& parentCx) {
        const Surface target = surface_;
        std::vector<uint32_t> layer(size_t(target.width) * target.height, 0);
        surface_ = {layer.data(), target.width, target.height, target.width};
        RenderContent(obj, parentMatrix, parentCx);
        surface_ = target;
        // Filter sizes are in stage pixels.
        double scale = std::sqrt(std::fabs(view_.Determinant())) * kTwipsPerPixel;
        if (auto skipped = ApplyFilters({layer.data(), target.width, target.height, target.width}, fx.filters, scale)) {
            std::string problem = std::string("render: ") + FilterName(*skipped) + " filter not played";
            // Each filter that is not played is reported once.
            if (std::find(problems_.begin(), problems_.end(), problem) == problems_.end()) AddProblem(problem);
        }
        CompositeLayer({layer.data(), target.width, target.height, target.width}, target, fx.blendMode);
    }

    void RenderContent(const DisplayObject& obj, const Matrix& parentMatrix, const ColorTransform& parentCx) {
        Matrix m = parentMatrix * obj.matrix;
        ColorTransform cx = parentCx * obj.colorTransform;
        // Recorded so that the bitmap lookup set up in the constructor uses the store of this
        // object's movie.
        drawnMovie_ = &obj.Definitions();
        switch (obj.kind) {
        case DisplayObject::Kind::Shape:
            renderer_.Draw(static_cast<const ShapeObject&>(obj).Current(), view_ * m, cx, surface_, antiAlias_);
            break;
        case DisplayObject::Kind::Clip:
            if (auto drawn = static_cast<const Clip&>(obj).DrawnShape())
                renderer_.Draw(*drawn, view_ * m, cx, surface_, antiAlias_);
            RenderList(static_cast<const Clip&>(obj).Children(), m, cx);
            break;
        case DisplayObject::Kind::Button:
            RenderList(static_cast<const ButtonObject&>(obj).Children(), m, cx);
            break;
        case DisplayObject::Kind::Text:
            DrawTextField(static_cast<TextFieldObject&>(const_cast<DisplayObject&>(obj)), view_ * m, cx, surface_,
                          antiAlias_, renderer_, Device.get());
            break;
        case DisplayObject::Kind::Other:
            break;
        }
    }

    std::shared_ptr<const MovieDef> def_;
    MovieInfo info_;
    avm1::Vm vm_;
    ClipButtons clipButtons_{vm_};
    std::chrono::steady_clock::time_point start_;
    size_t objects_ = 0;
    bool objectCapReported_ = false;
    std::shared_ptr<Clip> root_;
    std::map<int, std::shared_ptr<Clip>> levels_; // the levels above 0, by number
    std::deque<Pending> queue_;
    std::vector<PendingLoad> loads_;
    Point stageSize_;      // surface pixels when last drawn unscaled
    bool resized_ = false; // onResize is due
    std::vector<std::shared_ptr<DisplayObject>> retired_;
    std::vector<std::string> problems_;
    std::map<std::string, uint64_t> scriptCalls_;
    bool started_ = false;
    bool running_ = false;
    bool loop_ = true;

    Rect viewRect_;
    Matrix view_;
    Surface surface_;
    bool antiAlias_ = true;
    int scriptMaskNesting_ = 0;
    ShapeRenderer renderer_;
    // Starts from what parsing took, so decoding bitmaps and sounds counts against the same limit.
    MemoryBudget budget_{def_->budget};
    BitmapStore bitmaps_{*def_, budget_};
    // The bitmaps of movies loaded into clips, by movie; the movie being drawn.
    struct LoadedBitmaps {
        std::weak_ptr<const MovieDef> movie;
        std::unique_ptr<BitmapStore> store;
    };
    std::map<const MovieDef*, LoadedBitmaps> loadedBitmaps_;
    const MovieDef* drawnMovie_ = nullptr;
    MovieSounds sounds_{budget_, [this](const std::string& p) { AddProblem(p); }};
    // Keyed like the mixer's streams; weak, so a stream does not keep its clip alive.
    std::map<const void*, std::weak_ptr<Clip>> streamClips_; // by their key in the mixer
    TextFieldScripting fieldScripts_{vm_, [this] { return Device.get(); }};
    TextFieldHost fields_{vm_, fieldScripts_};

    Point mouse_;
    // Weak references: a button or clip that leaves the display list is not kept alive by the
    // mouse state.
    std::weak_ptr<ButtonObject> hover_, pressed_;
    bool pressedOut_ = false;
    std::weak_ptr<Clip> drag_;
    std::weak_ptr<Clip> dropFor_, dropTarget_;
    Point dragOffset_;
    bool dragConstrained_ = false;
    avm1::Box dragBox_;
    std::array<bool, 256> keysDown_{};
    std::array<bool, 256> keysToggled_{};
};

} // namespace

std::unique_ptr<MoviePlayer> MoviePlayer::Load(std::span<const uint8_t> swf) {
    return std::make_unique<MoviePlayerImpl>(LoadMovieDef(swf));
}

// Valid only for players made by MoviePlayer::Load, which are always MoviePlayerImpl.
PlayerDiagnostics Diagnose(const MoviePlayer& player) {
    return static_cast<const MoviePlayerImpl&>(player).Diagnostics();
}

void LogScriptCalls(MoviePlayer& player) { static_cast<MoviePlayerImpl&>(player).LogScriptCalls(); }

void SetActionBudget(MoviePlayer& player, uint64_t actionsPerStep) {
    static_cast<MoviePlayerImpl&>(player).SetActionBudget(actionsPerStep);
}

const MovieDef& DefinitionOf(const MoviePlayer& player) { return static_cast<const MoviePlayerImpl&>(player).Def(); }

} // namespace axplayer
