/*
 * Lets movie clips behave as buttons. HitIn walks a level's display list from the top depth down
 * and returns the first clip that acts as a button and whose shapes hold the point. Mouse turns
 * each mouse event plus that hit into button events. Between calls it keeps the hovered clip, the
 * pressed clip and whether the mouse has left the pressed clip. Both clips are held weakly, so a
 * clip freed meanwhile drops out.
 */
#include "engine/clip_buttons.h"

namespace axplayer {

namespace {

// Clip-action events that make a clip answer the mouse like a button.
constexpr uint32_t kButtonEvents = avm1::EventBit(avm1::ClipEvent::Press) | avm1::EventBit(avm1::ClipEvent::Release) |
                                   avm1::EventBit(avm1::ClipEvent::ReleaseOutside) |
                                   avm1::EventBit(avm1::ClipEvent::RollOver) |
                                   avm1::EventBit(avm1::ClipEvent::RollOut) |
                                   avm1::EventBit(avm1::ClipEvent::DragOver) | avm1::EventBit(avm1::ClipEvent::DragOut);

// Turns a raw hit into a shared pointer so it can be kept in the weak hover_ and pressed_ fields;
// null stays null.
std::shared_ptr<Clip> Share(Clip* c) { return c ? std::static_pointer_cast<Clip>(c->shared_from_this()) : nullptr; }

} // namespace

bool ClipButtons::ActsAsButton(Clip& c) {
    if (c.clipActions && (c.clipActions->allEvents & kButtonEvents)) return true;
    if (!c.scriptObject) return false;
    // When the clip's enabled member reads as false, button behaviour is off even if handlers
    // exist.
    if (vm_.HasMember(&c, "enabled") == avm1::Vm::Member::False) return false;
    for (const char* name :
         {"onPress", "onRelease", "onReleaseOutside", "onRollOver", "onRollOut", "onDragOver", "onDragOut"})
        if (vm_.HasMember(&c, name) == avm1::Vm::Member::Function) return true;
    return false;
}

// The topmost clip acting as a button whose shapes hold the point; a
// button clip takes the mouse for everything inside it.
Clip* ClipButtons::Find(Clip& c, const Matrix& parentWorld, Point p) {
    Matrix world = parentWorld * c.matrix;
    // A button clip is tested against its own shapes and its children are not searched. The point
    // goes from twips to pixels, the unit HitTestPoint takes.
    if (ActsAsButton(c)) return c.HitTestPoint(p.x / 20, p.y / 20, true) ? &c : nullptr;
    const auto& list = c.Children();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        DisplayObject* obj = it->second.get();
        // Hidden objects, masks and non-clips are skipped; only clips can act as buttons.
        if (!obj->visible || obj->clipDepth || obj->kind != DisplayObject::Kind::Clip) continue;
        if (Clip* hit = Find(*static_cast<Clip*>(obj), world, p)) return hit;
    }
    return nullptr;
}

Clip* ClipButtons::HitIn(Clip& root, Point p) {
    const auto& list = root.Children();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        DisplayObject* obj = it->second.get();
        if (obj->visible && !obj->clipDepth && obj->kind == DisplayObject::Kind::Clip)
            if (Clip* hit = Find(*static_cast<Clip*>(obj), root.matrix, p)) return hit;
    }
    return nullptr;
}

void ClipButtons::Mouse(MouseEvent event, Clip* hit, const Fire& fire) {
    auto hover = hover_.lock();
    auto pressed = pressed_.lock();
    // A pressed clip taken off the stage ends the press, so no release or drag events reach it.
    if (pressed && pressed->removed) pressed.reset(), pressed_.reset();
    switch (event) {
    case MouseEvent::Move:
    case MouseEvent::Leave:
        // While pressed, moves only report crossings of the pressed clip's edge: DragOut once on
        // leaving, DragOver once on coming back. Roll events wait until release.
        if (pressed) {
            bool over = hit == pressed.get();
            if (over && pressedOut_) {
                fire(pressed.get(), avm1::ClipEvent::DragOver);
                pressedOut_ = false;
            } else if (!over && !pressedOut_) {
                fire(pressed.get(), avm1::ClipEvent::DragOut);
                pressedOut_ = true;
            }
            return;
        }
        break;
    case MouseEvent::LeftDown:
        if (hit) {
            // Pressing a clip that is not hovered yet gives it RollOver before Press.
            if (hover.get() != hit) fire(hit, avm1::ClipEvent::RollOver);
            hover_ = Share(hit);
            fire(hit, avm1::ClipEvent::Press);
            pressed_ = Share(hit);
            pressedOut_ = false;
        }
        return;
    case MouseEvent::LeftUp:
        if (pressed) {
            fire(pressed.get(), pressedOut_ ? avm1::ClipEvent::ReleaseOutside : avm1::ClipEvent::Release);
            // After a release inside, the clip stays hovered. After ReleaseOutside nothing is
            // hovered, so the code below gives RollOver to whatever is now under the mouse.
            hover_ = pressedOut_ ? std::weak_ptr<Clip>() : pressed_;
            hover = hover_.lock();
            pressed_.reset();
        }
        break;
    }
    // Roll events fire only when the hovered clip changes, and a removed clip gets no RollOut.
    if (hover.get() == hit) return;
    if (hover && !hover->removed) fire(hover.get(), avm1::ClipEvent::RollOut);
    if (hit) fire(hit, avm1::ClipEvent::RollOver);
    hover_ = Share(hit);
}

} // namespace axplayer
