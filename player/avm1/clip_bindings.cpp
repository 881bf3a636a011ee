// MovieClip.prototype: the methods scripts call on clips, over the
// ScriptTarget the engine gives each clip.
#include <cmath>

#include "avm1/builtins.h"

namespace axplayer::avm1 {

namespace {

// Gives nullptr unless `self` is a ClipObject with a target, so every method below does nothing,
// or returns undefined or false, on other values.
ScriptTarget* Clip(Vm& vm, const Value& self) {
    auto* c = dynamic_cast<ClipObject*>(self.AsObject());
    return c ? c->Target(vm) : nullptr;
}

// A frame given as a number (1-based) or a label.
void Goto(Vm& vm, const Value& self, std::span<const Value> args, bool play) {
    ScriptTarget* t = Clip(vm, self);
    if (!t || args.empty()) return;
    // A label is tried only for string arguments. An unknown label falls through to a numeric
    // conversion, so "5" means frame 5 unless a label named "5" exists.
    if (args[0].IsString()) {
        int label = t->FrameOfLabel(args[0].Str());
        if (label >= 0) {
            t->GotoFrame(uint32_t(label), play);
            return;
        }
    }
    // Truncates the number and converts it from 1-based to 0-based. Values below 1, NaN and values
    // of 16e6 or more are ignored. For example, 3.9 becomes 3, which calls GotoFrame(2).
    double n = std::trunc(vm.ToNumber(args[0]));
    if (n >= 1 && n < 16e6) t->GotoFrame(uint32_t(n) - 1, play);
}

Value GotoAndPlay(Vm& vm, const Value& self, std::span<const Value> args) {
    Goto(vm, self, args, true);
    return {};
}

Value GotoAndStop(Vm& vm, const Value& self, std::span<const Value> args) {
    Goto(vm, self, args, false);
    return {};
}

// Binds a ScriptTarget member that takes no arguments; it is used for play, stop, nextFrame and
// prevFrame.
template <void (ScriptTarget::*F)()> Value Simple(Vm& vm, const Value& self, std::span<const Value>) {
    if (ScriptTarget* t = Clip(vm, self)) (t->*F)();
    return {};
}

// Copies the init object's own properties onto the new clip with SetMember, walking names in
// reverse of OwnNames order. It does nothing when init is not an object or the clip value is null
// or undefined.
void CopyInto(Vm& vm, const Value& clip, const Value& init) {
    Object* o = init.AsObject();
    if (!o || clip.IsNullish()) return;
    std::vector<std::string> names;
    o->OwnNames(names);
    for (auto it = names.rbegin(); it != names.rend(); ++it) vm.SetMember(clip, *it, vm.GetMember(init, *it));
}

int Depth(Vm& vm, const Value& v) { return ToInt32(vm.ToNumber(v)); }

// Needs the linkage name, the new instance name and the depth. It reports a missing export and
// returns undefined. On success it applies the optional init object and returns the new clip.
Value AttachMovie(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = Clip(vm, self);
    if (!t || args.size() < 3) return {};
    std::string linkage = vm.ToString(args[0]);
    ScriptTarget* made = t->AttachMovie(linkage, vm.ToString(args[1]), Depth(vm, args[2]));
    if (!made) {
        vm.Report("attachMovie: no symbol exported as '" + linkage + "'");
        return {};
    }
    Value v = vm.ClipValue(made);
    CopyInto(vm, v, Arg(args, 3));
    return v;
}

// Returns undefined silently if duplication fails.
Value DuplicateMovieClip(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = Clip(vm, self);
    if (!t || args.size() < 2) return {};
    ScriptTarget* made = t->Duplicate(vm.ToString(args[0]), Depth(vm, args[1]));
    if (!made) return {};
    Value v = vm.ClipValue(made);
    CopyInto(vm, v, Arg(args, 2));
    return v;
}

Value CreateEmptyMovieClip(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = Clip(vm, self);
    if (!t || args.size() < 2) return {};
    ScriptTarget* made = t->CreateEmptyClip(vm.ToString(args[0]), Depth(vm, args[1]));
    return made ? vm.ClipValue(made) : Value();
}

// createTextField(name, depth, x, y, width, height)
Value CreateTextField(Vm& vm, const Value& self, std::span<const Value> args) {
    // The box is x, x + width, y, y + height. For example, (10, 20, 100, 50) spans x 10..110 and y
    // 20..70.
    ScriptTarget* t = Clip(vm, self);
    if (!t || args.size() < 6) return {};
    const Box box{vm.ToNumber(args[2]), vm.ToNumber(args[2]) + vm.ToNumber(args[4]), vm.ToNumber(args[3]),
                  vm.ToNumber(args[3]) + vm.ToNumber(args[5])};
    return t->CreateTextField(vm, vm.ToString(args[0]), Depth(vm, args[1]), box);
}

Value RemoveMovieClip(Vm& vm, const Value& self, std::span<const Value>) {
    if (ScriptTarget* t = Clip(vm, self)) t->RemoveSelf();
    return {};
}

Value GetDepth(Vm& vm, const Value& self, std::span<const Value>) {
    ScriptTarget* t = Clip(vm, self);
    return t ? Value::Number(t->Depth()) : Value();
}

Value GetNextHighestDepth(Vm& vm, const Value& self, std::span<const Value>) {
    ScriptTarget* t = Clip(vm, self);
    return t ? Value::Number(t->NextHighestDepth()) : Value();
}

// Given an object, swaps only with a different clip that shares this clip's parent, taking the
// other clip's depth. Given a number, non-finite values are ignored and others go through ToInt32.
Value SwapDepths(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = Clip(vm, self);
    if (!t || args.empty()) return {};
    if (args[0].IsObject()) {
        ScriptTarget* other = vm.TargetOf(args[0]);
        if (other && other->ParentTarget() == t->ParentTarget() && other != t) t->SwapDepths(other->Depth());
    } else {
        double d = vm.ToNumber(args[0]);
        if (std::isfinite(d)) t->SwapDepths(ToInt32(d));
    }
    return {};
}

// Reports the bounds in the coordinate space of the clip given as argument 0. An argument that
// does not resolve falls back to the clip's own space.
Value GetBounds(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = Clip(vm, self);
    if (!t) return {};
    ScriptTarget* space = args.empty() ? t : vm.TargetOf(args[0]);
    Box b = t->Bounds(space ? space : t);
    Object* o = vm.NewObject();
    o->Put("xMin", Value::Number(b.xMin));
    o->Put("xMax", Value::Number(b.xMax));
    o->Put("yMin", Value::Number(b.yMin));
    o->Put("yMax", Value::Number(b.yMax));
    return Value::From(o);
}

// Given two or more arguments, this is a point test, with argument 2 taken as a bool; non-finite
// coordinates return false. Given one argument, it compares both bounding boxes in root space with
// inclusive edges, so boxes that only touch count as a hit: a.xMax 10 and b.xMin 10 overlap.
Value HitTest(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = Clip(vm, self);
    if (!t || args.empty()) return Value::Bool(false);
    if (args.size() >= 2) {
        double x = vm.ToNumber(args[0]), y = vm.ToNumber(args[1]);
        if (!std::isfinite(x) || !std::isfinite(y)) return Value::Bool(false);
        return Value::Bool(t->HitTestPoint(x, y, vm.ToBool(Arg(args, 2))));
    }
    ScriptTarget* other = vm.TargetOf(args[0]);
    if (!other) return Value::Bool(false);
    ScriptTarget* root = t->RootTarget();
    Box a = t->Bounds(root), b = other->Bounds(root);
    return Value::Bool(a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax);
}

// Converts the point object's x and y in place and returns undefined. A non-finite coordinate
// leaves the point unchanged.
template <bool ToGlobal> Value ConvertPoint(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = Clip(vm, self);
    Value pt = Arg(args, 0);
    if (!t || !pt.IsObject()) return {};
    double x = vm.ToNumber(vm.GetMember(pt, "x")), y = vm.ToNumber(vm.GetMember(pt, "y"));
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    if (ToGlobal)
        t->LocalToGlobal(x, y);
    else
        t->GlobalToLocal(x, y);
    vm.SetMember(pt, "x", Value::Number(x));
    vm.SetMember(pt, "y", Value::Number(y));
    return {};
}

// A constraint box is used only when all five arguments are present. Arguments 1 to 4 are taken as
// left, top, right and bottom, and reordered into the x range and then the y range.
Value StartDrag(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = Clip(vm, self);
    if (!t) return {};
    bool lock = vm.ToBool(Arg(args, 0));
    if (args.size() >= 5) {
        Box box{vm.ToNumber(args[1]), vm.ToNumber(args[3]), vm.ToNumber(args[2]), vm.ToNumber(args[4])};
        vm.host.StartDrag(t, lock, &box);
    } else {
        vm.host.StartDrag(t, lock, nullptr);
    }
    return {};
}

Value StopDrag(Vm& vm, const Value&, std::span<const Value>) {
    vm.host.StopDrag();
    return {};
}

// Both getBytesLoaded and getBytesTotal return 1, so a loaded/total ratio always comes out as 1.
Value BytesTotal(Vm&, const Value&, std::span<const Value>) { return Value::Number(1); }

// Needs no clip: argument 0 is the URL, and argument 1 is passed on as text.
Value GetUrl(Vm& vm, const Value&, std::span<const Value> args) {
    vm.host.GetUrl(vm.ToString(Arg(args, 0)), vm.ToString(Arg(args, 1)));
    return {};
}

// The clip's dot path tells the host where the variables go. Argument 1 selects the send method.
Value LoadVariables(Vm& vm, const Value& self, std::span<const Value> args) {
    if (ScriptTarget* t = Clip(vm, self))
        vm.host.LoadVariables(vm.ToString(Arg(args, 0)), t->DotPath(), SendMethodOf(vm, Arg(args, 1)));
    return {};
}

Value LoadMovie(Vm& vm, const Value& self, std::span<const Value> args) {
    if (ScriptTarget* t = Clip(vm, self))
        vm.host.LoadMovie(vm.ToString(Arg(args, 0)), t->DotPath(), SendMethodOf(vm, Arg(args, 1)));
    return {};
}

// Unloads by loading an empty URL into the clip's path, with no variables sent.
Value UnloadMovie(Vm& vm, const Value& self, std::span<const Value>) {
    if (ScriptTarget* t = Clip(vm, self)) vm.host.LoadMovie("", t->DotPath(), SendMethod::None);
    return {};
}

// setMask(clip or path); null takes the mask away.
Value SetMask(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptTarget* t = Clip(vm, self);
    if (!t) return {};
    Value m = Arg(args, 0);
    // A string is resolved as a path relative to this clip, and other values go through TargetOf.
    // A value that does not resolve gives nullptr and, like null, removes the mask.
    t->SetMask(m.IsNullish() ? nullptr : m.IsString() ? ResolveTarget(t, m.Str()) : vm.TargetOf(m));
    return {};
}

} // namespace

// clipProto must be set before clips use it. The drawing bindings are added to the same prototype.
// The MovieClip constructor does nothing and returns undefined.
void InstallClipBindings(Vm& vm) {
    vm.clipProto = vm.NewObject();
    Object* p = vm.clipProto;
    const NativeMethod fns[] = {
        {"play", Simple<&ScriptTarget::Play>},
        {"stop", Simple<&ScriptTarget::Stop>},
        {"nextFrame", Simple<&ScriptTarget::NextFrame>},
        {"prevFrame", Simple<&ScriptTarget::PrevFrame>},
        {"gotoAndPlay", GotoAndPlay},
        {"gotoAndStop", GotoAndStop},
        {"attachMovie", AttachMovie},
        {"duplicateMovieClip", DuplicateMovieClip},
        {"createEmptyMovieClip", CreateEmptyMovieClip},
        {"createTextField", CreateTextField},
        {"removeMovieClip", RemoveMovieClip},
        {"getDepth", GetDepth},
        {"getNextHighestDepth", GetNextHighestDepth},
        {"swapDepths", SwapDepths},
        {"getBounds", GetBounds},
        {"hitTest", HitTest},
        {"localToGlobal", ConvertPoint<true>},
        {"globalToLocal", ConvertPoint<false>},
        {"startDrag", StartDrag},
        {"stopDrag", StopDrag},
        {"getBytesLoaded", BytesTotal},
        {"getBytesTotal", BytesTotal},
        {"getURL", GetUrl},
        {"loadVariables", LoadVariables},
        {"loadMovie", LoadMovie},
        {"unloadMovie", UnloadMovie},
        {"setMask", SetMask},
    };
    vm.Methods(p, fns);
    p->Put("enabled", Value::Bool(true), prop::DontEnum);
    p->Put("useHandCursor", Value::Bool(true), prop::DontEnum);
    InstallDrawingBindings(vm, p);
    // Text fields, masks and sounds arrive with their issues.
    for (const char* name : {"attachAudio", "getSWFVersion", "getInstanceAtDepth", "getTextSnapshot", "attachBitmap"})
        vm.Unimplemented(p, "MovieClip", name);
    DefineClass(
        vm, "MovieClip", [](Vm&, const Value&, std::span<const Value>) { return Value(); }, p);
    // Classes of later issues: constructing one is reported by name.
    for (const char* cls : {"LocalConnection", "NetConnection", "NetStream", "Video", "Camera", "Microphone",
                            "PrintJob", "XMLSocket", "Button", "Accessibility"}) {
        // Each stub class is a native that returns undefined, flagged with isStub and stored on
        // the global object as DontEnum.
        FunctionObject* f = vm.NewNative([](Vm&, const Value&, std::span<const Value>) { return Value(); }, cls);
        f->isStub = true;
        vm.global->Put(cls, Value::From(f), prop::DontEnum);
    }
}

} // namespace axplayer::avm1
