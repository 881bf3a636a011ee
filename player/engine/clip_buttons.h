#pragma once
// Movie clips that act as buttons: a clip with onPress, onRelease,
// onRollOver, ... handlers (or on(press) clip actions) answers the mouse
// over its painted area the way a button does.
#include <functional>
#include <memory>

#include "avm1/vm.h"
#include "engine/display.h"
#include "engine/movie_player.h"

namespace axplayer {

class ClipButtons {
public:
    using Fire = std::function<void(Clip*, avm1::ClipEvent)>;
    explicit ClipButtons(avm1::Vm& vm) : vm_(vm) {}

    // The topmost clip acting as a button under `p` (root twips) in the
    // level whose root clip is `root`; null when there is none.
    Clip* HitIn(Clip& root, Point p);
    // The mouse after `event` with `hit` under it (null: none of these
    // clips); `fire` queues the events.
    void Mouse(MouseEvent event, Clip* hit, const Fire& fire);
    // The clip under the mouse acting as a button, for the hand cursor.
    std::shared_ptr<Clip> Hovered() const { return hover_.lock(); }

private:
    bool ActsAsButton(Clip& c);
    Clip* Find(Clip& c, const Matrix& parentWorld, Point p);

    avm1::Vm& vm_;
    std::weak_ptr<Clip> hover_, pressed_;
    bool pressedOut_ = false;
};

} // namespace axplayer
