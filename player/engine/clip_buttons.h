#pragma once
// Movie clips that act as buttons: a clip with onPress, onRelease,
// onRollOver, ... handlers (or on(press) clip actions) answers the mouse
// over its painted area the way a button does.
#include <functional>
#include <memory>
#include <span>

#include "avm1/vm.h"
#include "engine/display.h"
#include "engine/movie_player.h"

namespace axplayer {

class ClipButtons {
public:
    using Fire = std::function<void(Clip*, avm1::ClipEvent)>;
    explicit ClipButtons(avm1::Vm& vm) : vm_(vm) {}

    // The mouse at `p` (root twips) after `event`, over the levels' root
    // clips (bottom first, the higher ones take it first); `fire` queues
    // the events.
    void Mouse(MouseEvent event, std::span<Clip* const> levels, Point p, const Fire& fire);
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
