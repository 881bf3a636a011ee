// The Sound object: sounds exported by linkage name, started, stopped and
// mixed for the clip it was made for (or the whole movie), and its
// onSoundComplete handler.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "avm1/builtins.h"

namespace axplayer::avm1 {

namespace {

// Hidden slots on each Sound instance, stored DontEnum.
constexpr const char* kTarget = "__target";   // the clip given to the constructor
constexpr const char* kLinkage = "__linkage"; // attachSound's name

// This is the clip the sounds belong to. It is null when the object has no __target slot, and the
// host then takes it as the whole movie.
ScriptTarget* OwnerOf(Vm& vm, const Value& self) {
    Property* target = self.IsObject() ? self.AsObject()->Find(kTarget) : nullptr;
    return target ? vm.TargetOf(target->value) : nullptr;
}

std::string LinkageOf(Vm& vm, const Value& self) {
    Property* linkage = self.IsObject() ? self.AsObject()->Find(kLinkage) : nullptr;
    return linkage ? vm.ToString(linkage->value) : std::string();
}

Value Construct(Vm& vm, const Value& self, std::span<const Value> args) {
    if (Object* o = self.AsObject()) {
        Value target = Arg(args, 0);
        // A string argument is resolved as a path from the root clip, and the resulting clip's
        // value is stored; any other value is stored as given.
        if (target.IsString()) target = vm.ClipValue(ResolveTarget(vm.host.RootClip(), vm.ToString(target)));
        o->Put(kTarget, target, prop::DontEnum);
    }
    return {};
}

Value AttachSound(Vm& vm, const Value& self, std::span<const Value> args) {
    // Only the name is stored; whether a sound is exported under it is learned when start asks the
    // host.
    if (Object* o = self.AsObject()) o->Put(kLinkage, Value::String(vm.ToString(Arg(args, 0))), prop::DontEnum);
    return {};
}

// Keeps the Sound object reachable while its sound plays: a timer that is
// never due is a root of the collector; it goes with the sound.
class KeepAlive {
public:
    // With an infinite due time the timer never fires, but it holds the Sound object as its
    // target.
    KeepAlive(Vm& vm, const Value& sound) : vm_(vm) {
        Vm::Timer t;
        t.target = sound;
        t.method = "valueOf";
        t.intervalMs = t.dueMs = std::numeric_limits<double>::infinity();
        t.once = true;
        id_ = vm.AddTimer(std::move(t));
    }
    // Removing the timer drops that root, so the object becomes collectable if nothing else holds
    // it.
    ~KeepAlive() { vm_.RemoveTimer(id_); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Vm& vm_;
    int id_ = 0;
};

Value Start(Vm& vm, const Value& self, std::span<const Value> args) {
    std::string linkage = LinkageOf(vm, self);
    // Without attachSound there is nothing to play.
    if (linkage.empty()) return {};
    double offset = args.size() > 0 ? vm.ToNumber(args[0]) : 0;
    double loops = args.size() > 1 ? vm.ToNumber(args[1]) : 1;
    // A negative or non-finite offset becomes 0. Loops below 1 or non-finite become 1, larger
    // counts are capped at 65535 and truncated, so 2.7 plays twice.
    if (!std::isfinite(offset) || offset < 0) offset = 0;
    int loopCount = std::isfinite(loops) && loops >= 1 ? int(std::min(loops, 65535.0)) : 1;
    // The callback's copies share the KeepAlive, which lasts until the host drops the last copy
    // once the sound stops.
    auto keep = std::make_shared<KeepAlive>(vm, self);
    Value sound = self;
    // onSoundComplete runs at the next step, from a timer due at once.
    vm.host.StartSound(OwnerOf(vm, self), linkage, offset, loopCount, [&vm, sound, keep] {
        // The callback captures the Vm by reference and the Sound value by copy.
        Vm::Timer t;
        t.target = sound;
        t.method = "onSoundComplete";
        t.dueMs = vm.host.TimeMs();
        t.once = true;
        vm.AddTimer(std::move(t));
    });
    return {};
}

Value Stop(Vm& vm, const Value& self, std::span<const Value> args) {
    // With no argument every sound of the owner stops; with a name only that linkage stops.
    vm.host.StopSound(OwnerOf(vm, self), args.empty() ? std::string() : vm.ToString(args[0]));
    return {};
}

Value SetVolume(Vm& vm, const Value& self, std::span<const Value> args) {
    // The mix is read first so that only the volume changes; NaN or infinity leaves it as it was,
    // and no range is enforced.
    SoundMix m = vm.host.GetSoundMix(OwnerOf(vm, self));
    double v = vm.ToNumber(Arg(args, 0));
    if (std::isfinite(v)) m.volume = v;
    vm.host.SetSoundMix(OwnerOf(vm, self), m);
    return {};
}

Value GetVolume(Vm& vm, const Value& self, std::span<const Value>) {
    return Value::Number(vm.host.GetSoundMix(OwnerOf(vm, self)).volume);
}

// Pan -100 (left only) .. 100 (right only): the other side is turned down.
Value SetPan(Vm& vm, const Value& self, std::span<const Value> args) {
    SoundMix m = vm.host.GetSoundMix(OwnerOf(vm, self));
    // NaN passes through clamp unchanged and is rejected below; infinity clamps to 100 and is
    // accepted.
    double pan = std::clamp(vm.ToNumber(Arg(args, 0)), -100.0, 100.0);
    if (!std::isfinite(pan)) return {};
    // Pan 40 gives ll 60 and rr 100; pan -40 gives ll 100 and rr 60; the cross terms are cleared.
    m.ll = pan > 0 ? 100 - pan : 100;
    m.rr = pan < 0 ? 100 + pan : 100;
    m.lr = m.rl = 0;
    vm.host.SetSoundMix(OwnerOf(vm, self), m);
    return {};
}

Value GetPan(Vm& vm, const Value& self, std::span<const Value>) {
    SoundMix m = vm.host.GetSoundMix(OwnerOf(vm, self));
    // This reverses SetPan: ll 60 reads as 40 and rr 60 reads as -40. The left side is tested
    // first, so a mix that lowers both sides reports only the left cut.
    return Value::Number(m.ll < 100 ? 100 - m.ll : m.rr < 100 ? m.rr - 100 : 0);
}

Value SetTransform(Vm& vm, const Value& self, std::span<const Value> args) {
    Value from = Arg(args, 0);
    if (!from.IsObject()) return {};
    SoundMix m = vm.host.GetSoundMix(OwnerOf(vm, self));
    // Member pointers let one loop handle the four channel fields; volume is not among them.
    struct Field {
        const char* name;
        double SoundMix::*value;
    } fields[] = {{"ll", &SoundMix::ll}, {"lr", &SoundMix::lr}, {"rl", &SoundMix::rl}, {"rr", &SoundMix::rr}};
    for (const Field& f : fields) {
        Value v = vm.GetMember(from, f.name);
        // A field that is missing or not finite keeps its current value.
        if (!v.IsUndefined() && std::isfinite(vm.ToNumber(v))) m.*f.value = vm.ToNumber(v);
    }
    vm.host.SetSoundMix(OwnerOf(vm, self), m);
    return {};
}

Value GetTransform(Vm& vm, const Value& self, std::span<const Value>) {
    SoundMix m = vm.host.GetSoundMix(OwnerOf(vm, self));
    // Each call builds a new object, so changing it has no effect on the mix.
    Object* o = vm.NewObject();
    o->Put("ll", Value::Number(m.ll));
    o->Put("lr", Value::Number(m.lr));
    o->Put("rl", Value::Number(m.rl));
    o->Put("rr", Value::Number(m.rr));
    return Value::From(o);
}

Value Position(Vm& vm, const Value& self, std::span<const Value>) {
    // An empty linkage, as before attachSound, asks for the owner's newest sound.
    return Value::Number(std::floor(vm.host.SoundPositionMs(OwnerOf(vm, self), LinkageOf(vm, self))));
}

Value Duration(Vm& vm, const Value& self, std::span<const Value>) {
    std::string linkage = LinkageOf(vm, self);
    // Without attachSound the duration is undefined.
    return linkage.empty() ? Value() : Value::Number(std::floor(vm.host.SoundDurationMs(OwnerOf(vm, self), linkage)));
}

} // namespace

void InstallSoundBuiltins(Vm& vm) {
    Object* p = vm.NewObject();
    const NativeMethod methods[] = {
        {"attachSound", AttachSound},
        {"start", Start},
        {"stop", Stop},
        {"setVolume", SetVolume},
        {"getVolume", GetVolume},
        {"setPan", SetPan},
        {"getPan", GetPan},
        {"setTransform", SetTransform},
        {"getTransform", GetTransform},
        {"getPosition", Position},
        {"getDuration", Duration},
    };
    vm.Methods(p, methods);
    // position and duration are read-only properties.
    p->Put("position", Value(), prop::DontEnum | prop::ReadOnly).getter = vm.NewNative(Position, "Sound.position");
    p->Put("duration", Value(), prop::DontEnum | prop::ReadOnly).getter = vm.NewNative(Duration, "Sound.duration");
    for (const char* name : {"loadSound", "getBytesLoaded", "getBytesTotal"}) vm.Unimplemented(p, "Sound", name);
    DefineClass(vm, "Sound", Construct, p);
}

} // namespace axplayer::avm1
