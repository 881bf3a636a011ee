/*
 * Keeps text fields and scripts in step: bound variables are copied both ways, scroll changes are
 * reported, and clicks and keys go to an input field. The keyboard focus lives in the Selection
 * object's focus value, which Focus, SetFocus and Focused all read; SetFocus compares script
 * objects and relies on each field having one. Each field's boundValue and bindingValid record the
 * last text exchanged with its variable, so WriteVariable and SyncBindings do not reapply
 * unchanged text.
 */
#include "engine/text_field_host.h"

#include "engine/selection_script.h"

namespace axplayer {

namespace {

// Depth-first, so fields inside nested clips are collected too.
void CollectFields(Clip* c, std::vector<TextFieldObject*>& out) {
    for (const auto& [d, obj] : c->Children()) {
        if (obj->kind == DisplayObject::Kind::Text)
            out.push_back(static_cast<TextFieldObject*>(obj.get()));
        else if (obj->kind == DisplayObject::Kind::Clip)
            CollectFields(static_cast<Clip*>(obj.get()), out);
    }
}

} // namespace

TextFieldHost::TextFieldHost(avm1::Vm& vm, TextFieldScripting& scripts) : vm_(vm), scripts_(scripts) {
    selection_ = InstallSelection(vm, *this);
    scripts_.Keep(selection_);
}

void TextFieldHost::SyncBindings(std::span<Clip* const> levels) {
    std::vector<TextFieldObject*> fields;
    for (Clip* root : levels) CollectFields(root, fields);
    for (TextFieldObject* f : fields) {
        if (f->variable.empty() || f->removed || !f->parent) continue;
        avm1::Value v = vm_.GetVariablePath(f->parent, f->variable);
        // An undefined variable takes the field's text, for example "abc"; an empty field leaves
        // it undefined.
        if (v.IsUndefined()) {
            if (!f->Text().empty()) WriteVariable(*f);
            continue;
        }
        std::string text = vm_.ToStringQuiet(v);
        // The text is reapplied only when the string differs from the last one exchanged or the
        // binding was reset.
        if (f->bindingValid && text == f->boundValue) continue;
        f->boundValue = text;
        f->bindingValid = true;
        if (f->html)
            f->SetHtmlText(text);
        else
            f->SetText(text);
    }
    for (TextFieldObject* f : fields) {
        if (f->removed) continue;
        DeviceCanvas* canvas = scripts_.Canvas();
        const TextFieldObject::ScrollState now{f->scroll, f->MaxScroll(canvas), f->HScroll(canvas)};
        if (now == f->toldScroll) continue;
        f->toldScroll = now;
        Tell(*f, "onScroller");
    }
}

void TextFieldHost::Tell(TextFieldObject& field, const char* name) {
    avm1::Object* self = scripts_.Existing(field);
    if (!self) return; // no script has seen the field: nobody listens
    const avm1::Value arg = avm1::Value::From(self);
    vm_.CallHandler(self, name, {&arg, 1});
    vm_.Broadcast(self, name, {&arg, 1});
}

void TextFieldHost::WriteVariable(TextFieldObject& field) {
    if (field.variable.empty() || !field.parent) return;
    // Recording the written value makes the next SyncBindings see no change.
    field.boundValue = field.html ? field.HtmlText() : field.Text();
    field.bindingValid = true;
    vm_.SetVariablePath(field.parent, field.variable, avm1::Value::String(field.boundValue));
}

std::shared_ptr<TextFieldObject> TextFieldHost::FieldAt(std::span<Clip* const> levels, Point p, Point* local) {
    const auto inputField = [local](DisplayObject& obj, Point at) {
        if (obj.kind != DisplayObject::Kind::Text || !static_cast<TextFieldObject&>(obj).editable) return false;
        const Rect& b = static_cast<TextFieldObject&>(obj).bounds;
        // Bounds are half-open: the min edges are inside and the max edges are outside.
        if (at.x < b.xMin || at.x >= b.xMax || at.y < b.yMin || at.y >= b.yMax) return false;
        if (local) *local = at;
        return true;
    };
    // The top level is searched first, so a field on a higher level wins.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        if (DisplayObject* hit = TopmostAt(**level, (*level)->matrix, p, inputField))
            return std::static_pointer_cast<TextFieldObject>(hit->shared_from_this());
    return nullptr;
}

void TextFieldHost::Click(std::span<Clip* const> levels, Point p) {
    Point local;
    auto field = FieldAt(levels, p, &local);
    if (field) {
        // Focus moves only to a different field, since SetFocus selects all text; the Select after
        // it then puts the caret at the clicked character.
        if (field.get() != Focused()) SetFocus(scripts_.ValueOf(*field));
        const size_t at = field->CharacterAt(scripts_.Canvas(), local);
        field->Select(at, at);
    } else if (Focused()) {
        SetFocus(avm1::Value::Null());
    }
}

bool TextFieldHost::Key(int virtualKey, int character) {
    TextFieldObject* field = Focused();
    if (!field) return false;
    const bool changed = field->Key(virtualKey, character);
    field->ShowCaret(scripts_.Canvas());
    // The variable is written before onChanged, so handlers see it already updated; true is
    // returned even when the key changed nothing.
    if (changed) {
        WriteVariable(*field);
        Tell(*field, "onChanged");
    }
    return true;
}

bool TextFieldHost::OverText(std::span<Clip* const> levels, Point p) { return FieldAt(levels, p) != nullptr; }

TextFieldObject* TextFieldHost::Focused() const {
    return TextFieldScripting::FieldOf(static_cast<SelectionObject*>(selection_)->focus).get();
}

avm1::Value TextFieldHost::Focus() {
    avm1::Value& focus = static_cast<SelectionObject*>(selection_)->focus;
    // A field or a clip that is gone has taken the focus with it.
    if (!TextFieldScripting::FieldOf(focus)) {
        avm1::ScriptTarget* clip = vm_.TargetOf(focus);
        if (!clip || clip->IsRemoved()) focus = avm1::Value::Null();
    }
    return focus;
}

void TextFieldHost::SetFocus(const avm1::Value& to) {
    const avm1::Value before = Focus();
    // Same object: no change and no events.
    if (before.AsObject() == to.AsObject()) return;
    if (auto old = TextFieldScripting::FieldOf(before)) {
        old->focused = false;
        old->Select(old->caret, old->caret);
    }
    static_cast<SelectionObject*>(selection_)->focus = to.IsObject() ? to : avm1::Value::Null();
    if (auto field = TextFieldScripting::FieldOf(to)) {
        field->focused = true;
        field->Select(0, field->Styled().chars.size());
    }
    // Read back through Focus, so a target that is already gone arrives as null. Moving from field
    // A to nowhere calls A's onKillFocus with null, then the Selection listeners' onSetFocus with
    // (A, null).
    const avm1::Value now = Focus();
    if (before.IsObject()) vm_.CallHandler(before.AsObject(), "onKillFocus", {&now, 1});
    if (now.IsObject()) vm_.CallHandler(now.AsObject(), "onSetFocus", {&before, 1});
    const avm1::Value change[] = {before, now};
    vm_.Broadcast(selection_, "onSetFocus", change);
}

} // namespace axplayer
