#pragma once
// The player's side of text fields: variables bound both ways, the field
// that has the keyboard, and which field is under the mouse.
#include <functional>
#include <memory>
#include <span>

#include "avm1/vm.h"
#include "engine/text_field.h"

namespace axplayer {

class TextFieldHost {
public:
    explicit TextFieldHost(avm1::Vm& vm) : vm_(vm) {}

    // `levels`: the root clips of the levels, bottom first.
    // Brings every bound field and its variable into agreement: a variable
    // a script changed updates its field; an unset one takes the field's text.
    void SyncBindings(std::span<Clip* const> levels);
    // A click: the input field under the point (root twips) gets the
    // keyboard; elsewhere the keyboard is released.
    void Click(std::span<Clip* const> levels, Point p);
    // A key for the focused field; true when it took it.
    bool Key(int virtualKey, int character);
    // Whether the point is over a field that takes input.
    bool OverText(std::span<Clip* const> levels, Point p);
    TextFieldObject* Focused() const;
    // Told when a key changed a field's text (its onChanged handler).
    std::function<void(TextFieldObject&)> Changed;

private:
    // The input field under the point (root twips), higher levels first.
    std::shared_ptr<TextFieldObject> FieldAt(std::span<Clip* const> levels, Point p);
    void WriteVariable(TextFieldObject& field);

    avm1::Vm& vm_;
    std::weak_ptr<TextFieldObject> focused_;
};

} // namespace axplayer
