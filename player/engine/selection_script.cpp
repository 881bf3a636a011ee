/*
 * Installs the global Selection object and its native methods, which read and change the keyboard
 * focus through the TextFieldHost the object was made with. Each method finds that host by casting
 * `this` to SelectionObject, so called on any other object they return -1, null, false or
 * undefined. The index getters report the focused field's selection, getFocus turns the focus into
 * a path string, setFocus accepts paths or objects, and setSelection clamps its arguments before
 * selecting.
 */
#include "engine/selection_script.h"

#include "avm1/builtins.h"
#include "engine/text_field_host.h"

namespace axplayer {

namespace {

using avm1::Value;

TextFieldHost* HostOf(const Value& self) {
    auto* o = dynamic_cast<SelectionObject*>(self.AsObject());
    return o ? &o->host : nullptr;
}

// The focused field's selection: begin, end or caret; -1 without a focused field.
template <size_t (*Index)(const TextFieldObject&)>
Value FieldIndex(avm1::Vm&, const Value& self, std::span<const Value>) {
    TextFieldHost* host = HostOf(self);
    TextFieldObject* field = host ? host->Focused() : nullptr;
    // -1 when no field has the focus or `this` is not the Selection object.
    return Value::Number(field ? double(Index(*field)) : -1);
}
size_t Begin(const TextFieldObject& f) { return f.SelectionBegin(); }
size_t End(const TextFieldObject& f) { return f.SelectionEnd(); }
size_t Caret(const TextFieldObject& f) { return f.caret; }

Value GetFocus(avm1::Vm& vm, const Value& self, std::span<const Value>) {
    TextFieldHost* host = HostOf(self);
    if (!host) return Value::Null();
    const Value focus = host->Focus();
    // A focused text field reports its field path and a clip its dot path; any other focus gives
    // null.
    if (auto field = TextFieldScripting::FieldOf(focus)) return vm.MakeString(TextFieldScripting::Path(*field));
    avm1::ScriptTarget* clip = vm.TargetOf(focus);
    return clip ? vm.MakeString(clip->DotPath()) : Value::Null();
}

// setFocus(target): a field or clip, by object or by path; null lets the
// focus go. False when the target names nothing.
Value SetFocus(avm1::Vm& vm, const Value& self, std::span<const Value> args) {
    TextFieldHost* host = HostOf(self);
    const Value target = avm1::Arg(args, 0);
    if (!host) return Value::Bool(false);
    Value to = Value::Null();
    if (target.IsString()) {
        // A string is tried first as a clip path from the root, then as a variable path whose
        // value must be a text field.
        avm1::ScriptTarget* root = vm.host.RootClip();
        if (avm1::ScriptTarget* clip = avm1::ResolveTarget(root, target.Str()))
            to = vm.ClipValue(clip);
        else if (Value named = vm.GetVariablePath(root, target.Str()); TextFieldScripting::FieldOf(named))
            to = named;
    } else if (TextFieldScripting::FieldOf(target) || vm.TargetOf(target)) {
        to = target;
    }
    // A non-null target that resolved to nothing leaves the focus as it was and returns false; a
    // null or undefined target clears the focus.
    if (to.IsNullish() && !target.IsNullish()) return Value::Bool(false);
    host->SetFocus(to);
    return Value::Bool(true);
}

Value SetSelection(avm1::Vm& vm, const Value& self, std::span<const Value> args) {
    TextFieldHost* host = HostOf(self);
    TextFieldObject* field = host ? host->Focused() : nullptr;
    if (!field) return {};
    auto index = [&](size_t i) {
        const double n = vm.ToNumber(avm1::Arg(args, i));
        // NaN, infinities, negatives and 0 become 0, large values cap at 1e9, and fractions
        // truncate: 3.7 becomes 3.
        return std::isfinite(n) && n > 0 ? size_t(std::min(n, 1e9)) : size_t(0);
    };
    // The end is never before the begin: setSelection(5, 2) selects from 5 to 5.
    field->Select(index(0), std::max(index(0), index(1)));
    return {};
}

} // namespace

void SelectionObject::Trace(std::vector<avm1::Object*>& work) const {
    avm1::Object::Trace(work);
    // Pushes the focused object so the collector keeps it while Selection refers to it.
    if (avm1::Object* o = focus.AsObject()) work.push_back(o);
}

SelectionObject* InstallSelection(avm1::Vm& vm, TextFieldHost& host) {
    auto* selection = vm.New<SelectionObject>(host);
    selection->proto = vm.objectProto;
    // DontEnum keeps Selection out of enumerations of the globals.
    vm.global->Put("Selection", Value::From(selection), avm1::prop::DontEnum);
    const avm1::NativeMethod methods[] = {{"getFocus", GetFocus},
                                          {"setFocus", SetFocus},
                                          {"getBeginIndex", FieldIndex<Begin>},
                                          {"getEndIndex", FieldIndex<End>},
                                          {"getCaretIndex", FieldIndex<Caret>},
                                          {"setSelection", SetSelection},
                                          {"addListener", avm1::AddListener},
                                          {"removeListener", avm1::RemoveListener}};
    vm.Methods(selection, methods);
    return selection;
}

} // namespace axplayer
