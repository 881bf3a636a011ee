/*
 * The Vm owns every script object in heap_; New counts each against the limits, and Collect marks
 * from the built-in objects, timer targets and arguments, host roots and attached clips, then
 * frees the rest. Member reads go through Lookup, which walks prototype chains for at most
 * kMaxChain hops and runs getters with the original self. Writes in SetMember pass through
 * watches, special members, own setters and inherited accessors before a plain Put. Call tracks
 * callDepth and dispatches to natives or the interpreter. The engine's entry points wrap their
 * work in Guarded, which turns ScriptAbort, ScriptThrow and SwfError into deduplicated reports,
 * and BeginStep refills the action budget that Spend draws on.
 */
#include "avm1/vm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "avm1/builtins.h"
#include "avm1/interpreter.h"
#include "avm1/script_chars.h"
#include "swf/swf_reader.h"

namespace axplayer::avm1 {

namespace {
// Prototype chains longer than this are cycles made by a script.
constexpr int kMaxChain = 256;
// The cap on one object's own property count, checked by SetMember just before it adds a new name.
constexpr size_t kMaxProperties = 1'000'000;
} // namespace

const char* HandlerName(ClipEvent e) {
    switch (e) {
    case ClipEvent::Load:
        return "onLoad";
    case ClipEvent::EnterFrame:
        return "onEnterFrame";
    case ClipEvent::Unload:
        return "onUnload";
    case ClipEvent::MouseMove:
        return "onMouseMove";
    case ClipEvent::MouseDown:
        return "onMouseDown";
    case ClipEvent::MouseUp:
        return "onMouseUp";
    case ClipEvent::KeyDown:
        return "onKeyDown";
    case ClipEvent::KeyUp:
        return "onKeyUp";
    case ClipEvent::Data:
        return "onData";
    case ClipEvent::Press:
        return "onPress";
    case ClipEvent::Release:
        return "onRelease";
    case ClipEvent::ReleaseOutside:
        return "onReleaseOutside";
    case ClipEvent::RollOver:
        return "onRollOver";
    case ClipEvent::RollOut:
        return "onRollOut";
    case ClipEvent::DragOver:
        return "onDragOver";
    case ClipEvent::DragOut:
        return "onDragOut";
    // These three events have no handler name; the empty string they get lets callers look up
    // nothing.
    case ClipEvent::Initialize:
    case ClipEvent::Construct:
    case ClipEvent::KeyPress:
        break;
    }
    return "";
}

Vm::Vm(ScriptHost& h, int swfVersion) : host(h), version(swfVersion) {
    // The seed combines random_device with the steady clock's tick count.
    rngState_ = std::random_device{}() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // The budget starts full, so scripts run before the first BeginStep, such as any
    // InstallBuiltins runs, get a whole step's allowance.
    budget_ = limits.maxActionsPerStep;
    InstallBuiltins(*this);
}

Vm::~Vm() {
    // Clips still alive must not point at freed objects.
    for (auto& o : heap_)
        if (o->cls == Object::Class::Clip) static_cast<ClipObject*>(o.get())->Detach();
}

void Vm::CountObject() {
    // heapFull_ is set only by Collect, so the memory limit starts refusing allocations after a
    // collection has measured the heap; the count limit applies at once.
    if (heap_.size() >= limits.maxObjects)
        throw ScriptAbort("object limit reached: more than " + std::to_string(limits.maxObjects) + " script objects");
    if (heapFull_) throw ScriptAbort("script memory limit reached");
}

[[noreturn]] void Vm::ThrowBudget() {
    throw ScriptAbort("action limit reached: scripts ran more than " + std::to_string(limits.maxActionsPerStep) +
                      " actions in one step; the block was abandoned, the movie plays on");
}

uint32_t Vm::Random(uint32_t below) {
    // xorshift64*: cheap, and seeded per run.
    rngState_ ^= rngState_ >> 12;
    rngState_ ^= rngState_ << 25;
    rngState_ ^= rngState_ >> 27;
    uint64_t r = rngState_ * 0x2545F4914F6CDD1DULL;
    // The high 32 bits are reduced modulo below, so Random(6) gives 0 to 5, and below == 0 gives 0
    // rather than dividing by zero.
    return below ? uint32_t((r >> 32) % below) : 0;
}

Object* Vm::NewObject(Object* proto) {
    Object* o = New<Object>();
    // A null proto means Object.prototype, so an object without a prototype needs its proto
    // cleared afterwards.
    o->proto = proto ? proto : objectProto;
    return o;
}

ArrayObject* Vm::NewArray(std::vector<Value> items) {
    auto* a = New<ArrayObject>();
    a->proto = arrayProto;
    a->items = std::move(items);
    return a;
}

FunctionObject* Vm::NewNative(NativeFn fn, const std::string& name) {
    auto* f = New<FunctionObject>(fn, name);
    f->proto = functionProto;
    return f;
}

FunctionObject* Vm::NewScriptFunction(std::unique_ptr<ScriptFunction> s) {
    auto* f = New<FunctionObject>(std::move(s));
    f->proto = functionProto;
    // Each script function gets a fresh prototype object whose constructor points back at it; both
    // links are DontEnum, so for-in skips them.
    Object* p = NewObject();
    p->Put("constructor", Value::From(f), prop::DontEnum);
    f->Put("prototype", Value::From(p), prop::DontEnum);
    return f;
}

FunctionObject* Vm::Method(Object* on, const std::string& name, NativeFn fn) {
    FunctionObject* f = NewNative(fn, name);
    on->Put(name, Value::From(f), prop::DontEnum);
    return f;
}

void Vm::Unimplemented(Object* on, const std::string& owner, const std::string& name) {
    // The stub returns undefined; Call reports it through isStub on each call, and Report shows
    // each text once.
    FunctionObject* f = Method(on, name, [](Vm&, const Value&, std::span<const Value>) { return Value(); });
    f->name = owner + "." + name;
    f->isStub = true;
}

void Vm::Report(const std::string& problem) {
    // Reports are deduplicated by exact text and capped at 256 distinct messages; later problems
    // are dropped without a word to the host.
    if (reported_.size() >= 256 || !reported_.insert(problem).second) return;
    host.Report(problem);
}

void Vm::ReportUnimplemented(const std::string& what) { Report("not implemented: " + what); }

void Vm::CheckStringLength(size_t length) {
    if (length > limits.maxStringLength)
        throw ScriptAbort("a string longer than " + std::to_string(limits.maxStringLength) + " characters");
}

// ---- members

Object* Vm::Live(Object* o) {
    // Null and non-clip objects pass through unchanged.
    if (!o || o->cls != Object::Class::Clip) return o;
    auto* c = static_cast<ClipObject*>(o);
    ScriptTarget* attached = c->Attached();
    if (attached && !attached->IsRemoved()) return o;
    // A reference to a removed clip speaks for the clip now at its path.
    ScriptTarget* now = c->Target(*this);
    // The clip path is resolved again; if another clip now stands there its object is returned,
    // and if nothing does the stale object is kept.
    return now && now != attached ? ObjectOf(now) : o;
}

Object* Vm::PrototypeOf(const Value& v) {
    switch (v.GetKind()) {
    case Value::Kind::String:
        return stringProto;
    case Value::Kind::Number:
        return numberProto;
    case Value::Kind::Bool:
        return booleanProto;
    case Value::Kind::Object:
        // An object yields itself, so a lookup starts at its own properties; undefined and null
        // give nullptr, and lookups on them find nothing.
        return Live(v.AsObject());
    default:
        return nullptr;
    }
}

Value Vm::Lookup(Object* obj, const Value& self, const std::string& name, bool& found, Object** holder) {
    found = false;
    if (!obj) return {};
    // __proto__ is answered before special members and the chain; a null proto reads as undefined.
    if (name == "__proto__") {
        found = true;
        return obj->proto ? Value::From(obj->proto) : Value();
    }
    Value out;
    // Special members (GetSpecial) are asked only of the starting object, never of its prototypes.
    if (obj->GetSpecial(*this, name, out)) {
        found = true;
        if (holder) *holder = obj;
        return out;
    }
    int hops = 0;
    for (Object* cur = obj; cur && hops < kMaxChain; cur = cur->proto, ++hops) {
        Property* p = cur->Find(name);
        if (!p) continue;
        found = true;
        if (holder) *holder = cur;
        // A getter runs with the original self, not the holder, so a getter on a prototype sees
        // the instance.
        if (p->getter) return Call(Value::From(p->getter), self, {});
        return p->value;
    }
    return {};
}

Value Vm::GetMember(const Value& objValue, const std::string& name) {
    // A string's length counts ScriptChars for the movie's version, not bytes of the std::string.
    if (objValue.IsString() && name == "length")
        return Value::Number(double(ScriptChars(objValue.Str(), version).size()));
    // super.name starts the search at the prototype of the method's home while this stays the
    // original object.
    if (auto* s = dynamic_cast<SuperObject*>(objValue.AsObject())) {
        bool found;
        return Lookup(s->home ? s->home->proto : nullptr, s->self, name, found);
    }
    bool found;
    return Lookup(PrototypeOf(objValue), objValue, name, found);
}

void Vm::SetMember(const Value& objValue, const std::string& name, const Value& value) {
    // Live redirects writes through a stale clip reference to the clip now at its path.
    Object* o = Live(objValue.AsObject());
    if (!o) return; // members of primitives are not kept
    if (name == "__proto__") {
        // Only an object or null is accepted; AsObject of null is nullptr, which clears the chain,
        // and other values are ignored.
        if (value.IsObject() || value.GetKind() == Value::Kind::Null) o->proto = value.AsObject();
        return;
    }
    Value v = value;
    if (o->watches) {
        auto it = o->watches->find(name);
        if (it != o->watches->end()) {
            // The old value is read with GetMember, which may run a getter; the watcher gets name,
            // old value, new value and its data, and what it returns is stored, even undefined.
            Value old = GetMember(objValue, name);
            Value args[] = {Value::String(name), old, v, it->second.data};
            v = Call(Value::From(it->second.callback), objValue, args);
        }
    }
    // True means the object handled the name itself (SetSpecial); nothing else is written.
    if (o->SetSpecial(*this, name, v)) return;
    if (Property* p = o->Find(name)) {
        if (p->setter) {
            Value args[] = {v};
            Call(Value::From(p->setter), objValue, args);
        } else if (!(p->flags & prop::ReadOnly)) {
            p->value = v;
        }
        return;
    }
    // A getter/setter pair added to a prototype serves its instances.
    int hops = 0;
    // Only accessors on prototypes matter: the first plain property found ends the search, and the
    // value is then put on o itself, shadowing it. An inherited getter without a setter swallows
    // the write.
    for (Object* cur = o->proto; cur && hops < kMaxChain; cur = cur->proto, ++hops) {
        Property* p = cur->Find(name);
        if (!p) continue;
        if (p->setter || p->getter) {
            if (p->setter) {
                Value args[] = {v};
                Call(Value::From(p->setter), objValue, args);
            }
            return;
        }
        break;
    }
    if (o->PropertyCount() >= kMaxProperties) throw ScriptAbort("an object with more than a million properties");
    o->Put(name, v);
}

bool Vm::DeleteMember(const Value& objValue, const std::string& name) {
    Object* o = objValue.AsObject();
    if (!o) return false;
    // An in-range array index turns that slot to undefined without shortening the array and
    // returns true; other names fall through to Remove.
    if (auto* a = dynamic_cast<ArrayObject*>(o)) {
        int64_t i = ArrayIndex(name);
        if (i >= 0 && size_t(i) < a->items.size()) {
            a->items[size_t(i)] = Value();
            return true;
        }
    }
    return o->Remove(name);
}

// ---- calls

Value Vm::Call(const Value& fn, const Value& self, std::span<const Value> args, Object* home) {
    auto* f = dynamic_cast<FunctionObject*>(fn.AsObject());
    if (!f) return {};
    // The depth is checked before counting this call; Leave decrements it on every exit,
    // exceptions included.
    if (callDepth >= limits.maxCallDepth)
        throw ScriptAbort("more than " + std::to_string(limits.maxCallDepth) + " nested calls");
    ++callDepth;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{callDepth};
    if (f->native) {
        // callLog counts native calls only, by the function's name.
        if (callLog) ++(*callLog)[f->name];
        if (f->isStub) ReportUnimplemented(f->name);
        return f->native(*this, self, args);
    }
    // Script functions run in the interpreter, with home kept for super inside them.
    return CallScript(*this, *f, self, args, home);
}

Value Vm::CallMethod(const Value& objValue, const std::string& name, std::span<const Value> args) {
    if (auto* s = dynamic_cast<SuperObject*>(objValue.AsObject())) {
        Object* above = s->home ? s->home->proto : nullptr;
        bool found;
        if (name.empty()) {
            // super(...): the superclass constructor, with this object.
            Value ctor = Lookup(s->home, s->self, "__constructor__", found);
            return Call(ctor, s->self, args, above);
        }
        Object* holder = nullptr;
        Value fn = Lookup(above, s->self, name, found, &holder);
        // The holder becomes home, so a super inside the found method resolves from where it was
        // found.
        return Call(fn, s->self, args, holder);
    }
    // An empty name calls the value itself, with undefined as this.
    if (name.empty()) return Call(objValue, Value(), args);
    bool found;
    Object* holder = nullptr;
    Value fn = Lookup(PrototypeOf(objValue), objValue, name, found, &holder);
    if (!dynamic_cast<FunctionObject*>(fn.AsObject())) {
        // Calling a missing method on undefined or null stays silent; on other values it is
        // reported once.
        if (!objValue.IsNullish()) Report("call of '" + name + "', which is not a function here");
        return {};
    }
    return Call(fn, objValue, args, holder);
}

Value Vm::Construct(const Value& ctor, std::span<const Value> args) {
    auto* f = dynamic_cast<FunctionObject*>(ctor.AsObject());
    if (!f) return {};
    // Such constructors build their own result: they get no fresh object, and what they return is
    // the result.
    if (f->constructsItself) return Call(ctor, Value(), args);
    Value protoValue = GetMember(ctor, "prototype");
    // A prototype that is not an object leaves the instance inheriting from Object.prototype.
    Object* obj = NewObject(protoValue.AsObject() ? protoValue.AsObject() : objectProto);
    obj->Put("__constructor__", ctor, prop::DontEnum);
    // Before SWF 7 each instance also holds its own 'constructor'; later it is inherited from the
    // prototype object.
    if (version < 7) obj->Put("constructor", ctor, prop::DontEnum);
    Value self = Value::From(obj);
    // The constructor's return value is discarded; the new object is always the result.
    Call(ctor, self, args, obj->proto);
    return self;
}

// ---- conversions

Value Vm::ToPrimitive(const Value& v, bool stringHint) {
    Object* o = v.AsObject();
    if (!o) return v;
    // Clips convert to their dot path, or "" when no clip is found, without running valueOf or
    // toString.
    if (auto* c = dynamic_cast<ClipObject*>(o)) {
        ScriptTarget* t = c->Target(*this);
        return t ? Value::String(t->DotPath()) : Value::String("");
    }
    // Without a string hint, and for Dates always, valueOf is tried first; its result is kept
    // unless it is an object.
    if (!stringHint || o->cls == Object::Class::Date) {
        Value r = CallMethod(v, "valueOf", {});
        if (!r.IsObject()) return r;
    }
    Value r = CallMethod(v, "toString", {});
    // A toString that returns an object or undefined falls back to the fixed texts below.
    if (!r.IsObject() && !r.IsUndefined()) return r;
    if (o->cls == Object::Class::Function) return Value::String("[type Function]");
    return Value::String("[object Object]");
}

double Vm::ToNumber(const Value& v) { return v.IsObject() ? ToPrimitive(v).ToNumber(version) : v.ToNumber(version); }

std::string Vm::ToString(const Value& v) {
    return v.IsObject() ? ToPrimitive(v, true).ToString(version) : v.ToString(version);
}

std::string Vm::TypeOf(const Value& v) {
    switch (v.GetKind()) {
    case Value::Kind::Undefined:
        return "undefined";
    case Value::Kind::Null:
        return "null";
    case Value::Kind::Bool:
        return "boolean";
    case Value::Kind::Number:
        return "number";
    case Value::Kind::String:
        return "string";
    case Value::Kind::Object:
        break;
    }
    // A clip object reports "movieclip", a function "function", anything else "object".
    switch (v.AsObject()->cls) {
    case Object::Class::Clip:
        return "movieclip";
    case Object::Class::Function:
        return "function";
    default:
        return "object";
    }
}

bool Vm::InstanceOf(const Value& v, Object* ctor) {
    Object* o = v.AsObject();
    if (!o || !ctor) return false;
    Object* want = GetMember(Value::From(ctor), "prototype").AsObject();
    if (!want) return false;
    int hops = 0;
    // The walk starts at o->proto, so an object is never an instance by being the prototype
    // itself; each prototype's __implements__ list is checked too.
    for (Object* p = o->proto; p && hops < kMaxChain; p = p->proto, ++hops) {
        if (p == want) return true;
        // Interfaces named by `implements` count too.
        if (Property* ifs = p->Find("__implements__"))
            if (auto* list = dynamic_cast<ArrayObject*>(ifs->value.AsObject()))
                for (const Value& i : list->items)
                    if (i.AsObject() == ctor) return true;
    }
    return false;
}

// ---- clips

ClipObject* Vm::ObjectOf(ScriptTarget* clip) {
    // One ClipObject per clip, cached on the clip, so the same clip always yields the same object.
    if (clip->scriptObject) return clip->scriptObject;
    auto* o = New<ClipObject>(clip);
    o->proto = clipProto;
    clip->scriptObject = o;
    return o;
}

ScriptTarget* Vm::TargetOf(const Value& v) {
    if (auto* c = dynamic_cast<ClipObject*>(v.AsObject())) return c->Target(*this);
    // A string is taken as a target path resolved from the root clip.
    if (v.IsString()) return ResolveTarget(host.RootClip(), v.Str());
    return nullptr;
}

void Vm::SetClipProperty(ScriptTarget* clip, int index, const Value& v) {
    switch (index) {
    // These four player-wide properties are only reported; the clip is not changed.
    case PropHighQuality:
        return ReportUnimplemented("setting _highquality");
    case PropFocusRect:
        return ReportUnimplemented("setting _focusrect");
    case PropSoundBufTime:
        return ReportUnimplemented("setting _soundbuftime");
    case PropQuality:
        return ReportUnimplemented("setting _quality");
    default:
        clip->SetProp(index, v);
    }
}

// ---- entry points

void Vm::BeginStep() { budget_ = limits.maxActionsPerStep; }

template <class F> void Vm::Guarded(ScriptTarget* clip, F&& body) {
    try {
        body();
    } catch (const ScriptAbort& e) {
        // Without a clip the report names _level0; exceptions of other types are not caught here.
        Report(std::string("actions in ") + (clip ? clip->DotPath() : "_level0") + ": " + e.what());
    } catch (const ScriptThrow& t) {
        // ToStringQuiet, because converting the thrown value may run script that throws again.
        Report("uncaught exception: " + ToStringQuiet(t.value));
    } catch (const SwfError& e) {
        Report(std::string("malformed actions: ") + e.what());
    }
    // callDepth goes back to 0 after each entry point, so the next one starts at the bottom.
    callDepth = 0;
}

std::string Vm::ToStringQuiet(const Value& v) {
    try {
        return ToString(v);
    } catch (...) {
        return "(a value that cannot be printed)";
    }
}

void Vm::RunBlock(std::span<const uint8_t> code, ScriptTarget* clip) {
    Guarded(clip, [&] { RunTimeline(*this, code, clip); });
}

bool Vm::CallHandler(ScriptTarget* clip, const std::string& name, std::span<const Value> args) {
    return CallHandlerIn(clip, ClipValue(clip), name, args);
}

bool Vm::CallHandler(Object* self, const std::string& name, std::span<const Value> args) {
    // A null object gives false without any lookup.
    return self && CallHandlerIn(nullptr, Value::From(self), name, args);
}

bool Vm::CallHandlerIn(ScriptTarget* clip, const Value& self, const std::string& name, std::span<const Value> args) {
    bool called = false;
    Guarded(clip, [&] {
        bool found;
        Value fn = Lookup(self.AsObject(), self, name, found);
        if (!dynamic_cast<FunctionObject*>(fn.AsObject())) return;
        // called is set before the call, so a handler that throws still counts as called.
        called = true;
        Call(fn, self, args);
    });
    return called;
}

void Vm::Broadcast(Object* source, const std::string& name, std::span<const Value> args) {
    if (!source) return;
    Guarded(nullptr, [&] {
        auto* list = dynamic_cast<ArrayObject*>(GetMember(Value::From(source), "_listeners").AsObject());
        if (!list) return;
        // A listener may remove itself (or others) while being told.
        std::vector<Value> listeners = list->items;
        for (const Value& l : listeners) CallMethod(l, name, args);
    });
}

int Vm::AddTimer(Timer t) {
    // Ids only grow and are never reused within a run.
    if (timers_.size() >= 10'000) throw ScriptAbort("more than 10000 intervals");
    t.id = nextTimerId_++;
    // The first call falls one interval after now.
    t.dueMs = host.TimeMs() + t.intervalMs;
    timers_.push_back(std::move(t));
    return timers_.back().id;
}

void Vm::RemoveTimer(int id) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }),
                  timers_.end());
}

void Vm::RunTimers() {
    double now = host.TimeMs();
    // Due ids are gathered first because callbacks may add or remove timers, which would
    // invalidate iterators over timers_.
    std::vector<int> due;
    for (const Timer& t : timers_)
        if (t.dueMs <= now) due.push_back(t.id);
    for (int id : due) {
        auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
        if (it == timers_.end()) continue; // cleared by an earlier callback
        // A copy, since erasing and the callback itself may move or remove the stored timer.
        Timer t = *it;
        if (t.once)
            timers_.erase(it);
        else
            // One call per check however late, as the player does.
            it->dueMs = std::max(it->dueMs + t.intervalMs, now);
        Guarded(nullptr, [&] {
            if (t.method.empty())
                Call(t.target, Value(), t.args);
            else
                CallMethod(t.target, t.method, t.args);
        });
    }
}

Vm::Member Vm::HasMember(ScriptTarget* clip, const std::string& name) {
    // A clip without a script object has no members; only stored properties are checked, special
    // members are not.
    Object* o = clip->scriptObject;
    int hops = 0;
    for (; o && hops < kMaxChain; o = o->proto, ++hops) {
        Property* p = o->Find(name);
        if (!p) continue;
        if (p->getter) return Member::Getter;
        // A stored false is told apart from a missing member.
        if (p->value.GetKind() == Value::Kind::Bool && !p->value.ToBool(version)) return Member::False;
        return p->value.AsObject() && p->value.AsObject()->cls == Object::Class::Function ? Member::Function
                                                                                          : Member::Other;
    }
    return Member::None;
}

void Vm::ConstructClip(ScriptTarget* clip, const std::string& linkage) {
    Guarded(clip, [&] {
        // The registry lives on Object.prototype as __registeredClasses__; without it, or without
        // a function under the linkage name, the clip is left as it is.
        Object* registry = GetMember(Value::From(objectProto), "__registeredClasses__").AsObject();
        if (!registry) return;
        bool found;
        Value ctor = Lookup(registry, Value::From(registry), linkage, found);
        if (!dynamic_cast<FunctionObject*>(ctor.AsObject())) return;
        ClipObject* self = ObjectOf(clip);
        // The clip takes the class prototype before the constructor runs; when the prototype is
        // not an object it keeps its current one.
        if (Object* proto = GetMember(ctor, "prototype").AsObject()) self->proto = proto;
        self->Put("__constructor__", ctor, prop::DontEnum);
        Call(ctor, Value::From(self), {}, self->proto);
    });
}

Value Vm::GetVariablePath(ScriptTarget* base, const std::string& path) {
    Value out;
    // out stays undefined when the path lookup throws.
    Guarded(base, [&] { out = GetPathVariable(*this, base, path); });
    return out;
}

void Vm::SetVariablePath(ScriptTarget* base, const std::string& path, const Value& v) {
    Guarded(base, [&] { SetPathVariable(*this, base, path, v); });
}

void Vm::SetLoadedVariables(ScriptTarget* clip, const std::vector<std::pair<std::string, std::string>>& pairs) {
    Guarded(clip, [&] {
        Value self = ClipValue(clip);
        // Pairs are set in order, so a later duplicate name overwrites an earlier one; an overlong
        // value aborts the pairs after it.
        for (const auto& [name, value] : pairs) SetMember(self, name, MakeString(value));
    });
}

// ---- collector

void Vm::Mark(std::vector<Object*>& work) {
    // A work list instead of recursion keeps deep object graphs off the call stack; nulls, such as
    // primitive timer targets, are skipped.
    while (!work.empty()) {
        Object* o = work.back();
        work.pop_back();
        if (!o || o->marked) continue;
        o->marked = true;
        o->Trace(work);
    }
}

void Vm::Collect() {
    // A collection runs only once the heap reaches collectAt_, or while heapFull_ is set so that
    // freed space can clear it.
    if (heap_.size() < collectAt_ && !heapFull_) return;
    std::vector<Object*> work = {global,      objectProto,  functionProto, arrayProto,  stringProto,
                                 numberProto, booleanProto, clipProto,     dateProto,   errorProto,
                                 keyObject,   mouseObject,  stageObject,   xmlNodeProto};
    for (const Timer& t : timers_) {
        work.push_back(t.target.AsObject());
        for (const Value& a : t.args) work.push_back(a.AsObject());
    }
    if (hostRoots) hostRoots(work);
    // Clips on stage keep their objects.
    for (auto& o : heap_)
        if (o->cls == Object::Class::Clip && static_cast<ClipObject*>(o.get())->Attached()) work.push_back(o.get());
    Mark(work);
    size_t bytes = 0;
    size_t kept = 0;
    for (auto& o : heap_) {
        if (!o->marked) {
            // Unmarked objects are freed, and survivors are packed to the front of heap_ in their
            // old order.
            o.reset();
            continue;
        }
        // The mark is cleared for the next collection.
        o->marked = false;
        bytes += EstimateBytes(*o);
        heap_[kept++] = std::move(o);
    }
    heap_.resize(kept);
    // The next threshold is at least 50000, otherwise twice the survivors: 80000 kept gives
    // 160000.
    collectAt_ = std::max<size_t>(50'000, kept * 2);
    // Recomputed on each collection, so allocation resumes once the estimate drops below the
    // limit.
    heapFull_ = bytes > limits.maxHeapBytes;
    if (heapFull_) Report("script memory limit reached: scripts stop allocating");
}

size_t Vm::EstimateBytes(const Object& o) {
    // 96 bytes per object plus 96 per property; arrays add their slots and their strings' bytes.
    // An object with 10 properties counts 1056.
    size_t n = 96 + o.PropertyCount() * 96;
    if (auto* a = dynamic_cast<const ArrayObject*>(&o)) {
        n += a->items.size() * sizeof(Value);
        for (const Value& v : a->items) n += v.Str().size();
    }
    return n;
}

} // namespace axplayer::avm1
