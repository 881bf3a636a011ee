#pragma once
// The player's side of text fields: variables bound both ways, the
// keyboard focus (a field or a clip, as the Selection object moves it),
// which field is under the mouse, and the events fields send their
// handlers and listeners (onChanged, onScroller, onSetFocus, onKillFocus).
#include <memory>
#include <span>

#include "avm1/vm.h"
#include "engine/text_field.h"
#include "engine/text_field_script.h"

namespace axplayer {

class TextFieldHost {
public:
    // Puts the Selection object on the Vm's globals.
    TextFieldHost(avm1::Vm& vm, TextFieldScripting& scripts);

    // `levels`: the root clips of the levels, bottom first.
    // Brings every bound field and its variable into agreement: a variable
    // a script changed updates its field; an unset one takes the field's
    // text. Then tells each field whose scroll, maxscroll or hscroll moved
    // since it was last told (onScroller).
    void SyncBindings(std::span<Clip* const> levels);
    // A click: the input field under the point (root twips) gets the
    // keyboard, with the caret where it was clicked; elsewhere a field
    // lets it go.
    void Click(std::span<Clip* const> levels, Point p);
    // A key for the focused field; true when it took it.
    bool Key(int virtualKey, int character);
    // Whether the point is over a field that takes input.
    bool OverText(std::span<Clip* const> levels, Point p);
    TextFieldObject* Focused() const;

    // The focus as scripts see it: the script object of a field or a clip,
    // or null.
    avm1::Value Focus();
    // Moves the focus to a field's or a clip's object, or nowhere (null);
    // what loses it, what gains it and the Selection's listeners are told.
    // A field that gains it has all its text selected.
    void SetFocus(const avm1::Value& to);
    TextFieldScripting& Scripts() { return scripts_; }

private:
    // The input field under the point (root twips), higher levels first, and
    // the point in its twips.
    std::shared_ptr<TextFieldObject> FieldAt(std::span<Clip* const> levels, Point p, Point* local = nullptr);
    void WriteVariable(TextFieldObject& field);
    // Calls the field's handler `name` and its listeners', with the field.
    void Tell(TextFieldObject& field, const char* name);

    avm1::Vm& vm_;
    TextFieldScripting& scripts_;
    // The Selection object, which holds the focus (kept by `scripts_`).
    avm1::Object* selection_ = nullptr;
};

} // namespace axplayer
