// LoadVars (url-encoded variables from a file the host reads), SharedObject
// (local data kept for the run) and Color (a clip's colour transform).
#include <cmath>

#include "avm1/builtins.h"
#include "avm1/url_variables.h"

namespace axplayer::avm1 {

namespace {

void Decode(Vm& vm, const Value& self, const std::string& text) {
    // Every name/value pair becomes a string member, so numbers in the data arrive as strings. A
    // name that repeats later overwrites the earlier value.
    for (const auto& [name, value] : ParseUrlVariables(text)) vm.SetMember(self, name, Value::String(value));
}

Value DecodeMethod(Vm& vm, const Value& self, std::span<const Value> args) {
    Decode(vm, self, vm.ToString(Arg(args, 0)));
    return {};
}

Value OnData(Vm& vm, const Value& self, std::span<const Value> args) {
    // An undefined argument means the read failed. In that case nothing is decoded, loaded is left
    // as it is, and onLoad gets false. Otherwise the variables are set, loaded becomes true, and
    // onLoad gets true.
    bool ok = !Arg(args, 0).IsUndefined();
    if (ok) {
        Decode(vm, self, vm.ToString(args[0]));
        vm.SetMember(self, "loaded", Value::Bool(true));
    }
    Value result[] = {Value::Bool(ok)};
    // A script that replaces onData bypasses this method, and with it the call to onLoad.
    vm.CallMethod(self, "onLoad", result);
    return {};
}

Value Encode(Vm& vm, const Value& self, std::span<const Value>) {
    Object* o = self.AsObject();
    if (!o) return Value::String("");
    std::vector<std::string> names;
    o->OwnNames(names);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        Value v = vm.GetMember(self, *it);
        // Members that hold functions are left out, so methods a script adds to the object are not
        // encoded as variables.
        if (!v.IsObject() || v.AsObject()->cls != Object::Class::Function) pairs.emplace_back(*it, vm.ToString(v));
    }
    return vm.MakeString(EncodeUrlVariables(pairs));
}

// ---- SharedObject
// getLocal gives one object per name for the whole run; nothing reaches
// the disk, so data does not outlive the player. flush reports success, as
// the player does when the user allows local storage.

Value GetLocal(Vm& vm, const Value& self, std::span<const Value> args) {
    std::string name = vm.ToString(Arg(args, 0));
    // Names the player refuses: it answers null.
    if (name.empty() || name.find_first_of("~%&\\;:\"',<>?# ") != std::string::npos) return Value::Null();
    // The key joins the name and the optional path with '|', so getLocal("prefs") and
    // getLocal("prefs", "/") are distinct objects. The key is stored hidden on the constructor
    // itself.
    std::string key = "__local__" + name + "|" + (Arg(args, 1).IsUndefined() ? "" : vm.ToString(args[1]));
    Object* ctor = self.AsObject();
    if (!ctor) return Value::Null();
    // A second call with the same name and path returns the same object, with whatever data was
    // put in it.
    if (Property* known = ctor->Find(key)) return known->value;
    // The new object inherits from the constructor's prototype member, which gives it flush, clear
    // and getSize.
    Object* so = vm.NewObject(vm.GetMember(self, "prototype").AsObject());
    // DontDelete keeps a script from deleting data, though the script can still replace it.
    so->Put("data", Value::From(vm.NewObject()), prop::DontDelete);
    ctor->Put(key, Value::From(so), prop::DontEnum | prop::DontDelete);
    return Value::From(so);
}

// Always true, whatever data holds.
Value Flush(Vm&, const Value&, std::span<const Value>) { return Value::Bool(true); }

Value ClearData(Vm& vm, const Value& self, std::span<const Value>) {
    // A new empty data object replaces the old one, so a reference a script kept to the old data
    // still sees the old members.
    if (Object* o = self.AsObject()) o->Put("data", Value::From(vm.NewObject()), prop::DontDelete);
    return {};
}

// What the data would take on disk: the names and texts of its members.
Value GetSize(Vm& vm, const Value& self, std::span<const Value>) {
    Value data = vm.GetMember(self, "data");
    Object* o = data.AsObject();
    if (!o) return Value::Number(0);
    std::vector<std::string> names;
    o->OwnNames(names);
    double size = 0;
    // Only own members count, each by its name length plus the length of its text. For example,
    // data {score: 42} gives 5 + 2 = 7.
    for (const std::string& n : names) size += double(n.size() + vm.ToStringQuiet(vm.GetMember(data, n)).size());
    return Value::Number(size);
}

// ---- Color

ScriptTarget* ColorTarget(Vm& vm, const Value& self) { return vm.TargetOf(vm.GetMember(self, "__target__")); }

Value ColorCtor(Vm&, const Value& self, std::span<const Value> args) {
    // The target argument is stored as given, hidden from enumeration. It is resolved anew by
    // TargetOf on every call, so if the clip is gone the methods do nothing.
    if (Object* o = self.AsObject()) o->Put("__target__", Arg(args, 0), prop::DontEnum);
    return {};
}

Value SetRgb(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = ColorTarget(vm, self);
    if (!t) return {};
    // Converted with ToInt32 and then to unsigned, so a negative number keeps its low bits.
    auto rgb = uint32_t(ToInt32(vm.ToNumber(Arg(args, 0))));
    ColorAdjust c = t->GetColorAdjust();
    // setRGB makes a solid colour: the colour multipliers drop to 0 and the offsets take the
    // channels. For example, 0xFF8000 gives offsets 255, 128 and 0. Alpha is left alone.
    c.rm = c.gm = c.bm = 0;
    c.ra = (rgb >> 16) & 255;
    c.ga = (rgb >> 8) & 255;
    c.ba = rgb & 255;
    t->SetColorAdjust(c);
    return {};
}

Value GetRgb(Vm& vm, const Value& self, std::span<const Value>) {
    ScriptTarget* t = ColorTarget(vm, self);
    if (!t) return {};
    ColorAdjust c = t->GetColorAdjust();
    // Offsets outside 0..255 are clamped before packing, and the multipliers are ignored. After
    // setRGB(0xFF8000) this returns 16744448.
    auto channel = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
    return Value::Number(double(channel(c.ra) << 16 | channel(c.ga) << 8 | channel(c.ba)));
}

// {ra, rb, ga, gb, ba, bb, aa, ab}: multipliers in percent, offsets in units.
struct TransformField {
    const char* name;
    double ColorAdjust::*field;
    double scale;
};
// Each script field is divided by its scale when set and multiplied back when read. An ra of 50
// stores 0.5 in rm, and getTransform reports 50 again.
constexpr TransformField kFields[] = {
    {"ra", &ColorAdjust::rm, 100}, {"rb", &ColorAdjust::ra, 1},   {"ga", &ColorAdjust::gm, 100},
    {"gb", &ColorAdjust::ga, 1},   {"ba", &ColorAdjust::bm, 100}, {"bb", &ColorAdjust::ba, 1},
    {"aa", &ColorAdjust::am, 100}, {"ab", &ColorAdjust::aa, 1},
};

Value SetTransform(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = ColorTarget(vm, self);
    Value from = Arg(args, 0);
    if (!t || !from.IsObject()) return {};
    ColorAdjust c = t->GetColorAdjust();
    for (const TransformField& f : kFields) {
        Value v = vm.GetMember(from, f.name);
        // Only the fields the object has are changed. A field left out keeps the clip's current
        // value.
        if (!v.IsUndefined()) c.*f.field = vm.ToNumber(v) / f.scale;
    }
    t->SetColorAdjust(c);
    return {};
}

Value GetTransform(Vm& vm, const Value& self, std::span<const Value>) {
    ScriptTarget* t = ColorTarget(vm, self);
    if (!t) return {};
    ColorAdjust c = t->GetColorAdjust();
    Object* o = vm.NewObject();
    for (const TransformField& f : kFields) o->Put(f.name, Value::Number(c.*f.field * f.scale));
    return Value::From(o);
}

// getBytesLoaded, getBytesTotal and the two constructors use this and return undefined.
Value Nothing(Vm&, const Value&, std::span<const Value>) { return {}; }

} // namespace

// The player answers a load later, never inside the call: onData gets the
// text (undefined when it could not be read) on the next frame.
Value LoadText(Vm& vm, const Value& self, std::span<const Value> args) {
    // A receiver that is not an object gets false and no timer.
    if (!self.IsObject()) return Value::Bool(false);
    std::string text;
    // The host reads the whole text during this call; only the delivery to onData waits.
    bool ok = vm.host.ReadText(vm.ToString(Arg(args, 0)), text);
    // The length limit applies before the text is kept in the timer's arguments.
    vm.CheckStringLength(text.size());
    // loaded stays false until OnData receives text.
    vm.SetMember(self, "loaded", Value::Bool(false));
    Vm::Timer t;
    t.target = self;
    t.method = "onData";
    t.args.push_back(ok ? Value::String(std::move(text)) : Value());
    t.once = true;
    vm.AddTimer(std::move(t));
    // Returns true whether or not the read succeeded. A failure shows only as the undefined passed
    // to onData.
    return Value::Bool(true);
}

void InstallDataBuiltins(Vm& vm) {
    Object* lv = vm.NewObject();
    const NativeMethod loadVars[] = {{"load", LoadText},   {"decode", DecodeMethod},    {"onData", OnData},
                                     {"toString", Encode}, {"getBytesLoaded", Nothing}, {"getBytesTotal", Nothing}};
    vm.Methods(lv, loadVars);
    for (const char* name : {"send", "sendAndLoad", "addRequestHeader"}) vm.Unimplemented(lv, "LoadVars", name);
    DefineClass(vm, "LoadVars", Nothing, lv);

    Object* shared = vm.NewObject();
    const NativeMethod sharedObjects[] = {{"flush", Flush}, {"clear", ClearData}, {"getSize", GetSize}};
    vm.Methods(shared, sharedObjects);
    for (const char* name : {"connect", "send", "close"}) vm.Unimplemented(shared, "SharedObject", name);
    FunctionObject* sharedClass = DefineClass(vm, "SharedObject", Nothing, shared);
    // getLocal is a method of the SharedObject function itself, which is the receiver GetLocal
    // stores its objects on.
    vm.Method(sharedClass, "getLocal", GetLocal);
    vm.Unimplemented(sharedClass, "SharedObject", "getRemote");

    Object* color = vm.NewObject();
    const NativeMethod colors[] = {
        {"setRGB", SetRgb}, {"getRGB", GetRgb}, {"setTransform", SetTransform}, {"getTransform", GetTransform}};
    vm.Methods(color, colors);
    DefineClass(vm, "Color", ColorCtor, color);
}

} // namespace axplayer::avm1
