#include "engine/text_field_host.h"

namespace axplayer {

namespace {

void CollectFields(Clip* c, std::vector<TextFieldObject*>& out) {
    for (const auto& [d, obj] : c->Children()) {
        if (obj->kind == DisplayObject::Kind::Text)
            out.push_back(static_cast<TextFieldObject*>(obj.get()));
        else if (obj->kind == DisplayObject::Kind::Clip)
            CollectFields(static_cast<Clip*>(obj.get()), out);
    }
}

} // namespace

void TextFieldHost::SyncBindings(Clip* root) {
    std::vector<TextFieldObject*> fields;
    CollectFields(root, fields);
    for (TextFieldObject* f : fields) {
        if (f->variable.empty() || f->removed || !f->parent) continue;
        avm1::Value v = vm_.GetVariablePath(f->parent, f->variable);
        if (v.IsUndefined()) {
            if (!f->Text().empty()) WriteVariable(*f);
            continue;
        }
        std::string text = vm_.ToStringQuiet(v);
        if (f->bindingValid && text == f->boundValue) continue;
        f->boundValue = text;
        f->bindingValid = true;
        if (f->html)
            f->SetHtmlText(text);
        else
            f->SetText(text);
    }
}

void TextFieldHost::WriteVariable(TextFieldObject& field) {
    if (field.variable.empty() || !field.parent) return;
    field.boundValue = field.html ? field.HtmlText() : field.Text();
    field.bindingValid = true;
    vm_.SetVariablePath(field.parent, field.variable, avm1::Value::String(field.boundValue));
}

std::shared_ptr<TextFieldObject> TextFieldHost::FieldAt(Clip* root, Point p) {
    DisplayObject* hit = TopmostAt(*root, Matrix{}, p, [](DisplayObject& obj, Point local) {
        if (obj.kind != DisplayObject::Kind::Text || !static_cast<TextFieldObject&>(obj).editable) return false;
        const Rect& b = static_cast<TextFieldObject&>(obj).bounds;
        return local.x >= b.xMin && local.x < b.xMax && local.y >= b.yMin && local.y < b.yMax;
    });
    return hit ? std::static_pointer_cast<TextFieldObject>(hit->shared_from_this()) : nullptr;
}

void TextFieldHost::Click(Clip* root, Point p) {
    if (auto old = focused_.lock()) {
        old->focused = false;
        old->caret = old->anchor = old->Styled().chars.size();
    }
    auto field = FieldAt(root, p);
    focused_ = field;
    if (field) {
        field->focused = true;
        field->caret = field->anchor = field->Styled().chars.size();
    }
}

bool TextFieldHost::Key(int virtualKey, int character) {
    auto field = focused_.lock();
    if (!field || field->removed) return false;
    if (field->Key(virtualKey, character)) {
        WriteVariable(*field);
        if (Changed) Changed(*field);
    }
    return true;
}

bool TextFieldHost::OverText(Clip* root, Point p) { return FieldAt(root, p) != nullptr; }

TextFieldObject* TextFieldHost::Focused() const { return focused_.lock().get(); }

} // namespace axplayer
