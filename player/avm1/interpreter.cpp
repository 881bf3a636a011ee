/*
 * Runs AVM1 action bytes. RunTimeline and CallScript each build a Frame holding the operand stack,
 * registers, scope chain, constant pool and current target, then call Execute in a loop until the
 * code ends or an End or Return action sets returned. Execute decodes one action at a time through
 * DecodeAction and dispatches on its code. With and Try call Execute again over a sub-range of the
 * same code, and a branch that leaves that range returns its target so the outer loop carries on
 * there. Variable names pass through GetVariable and SetVariable, which handle special names,
 * slash and dot paths and the scope chain, innermost first.
 */
#include "avm1/interpreter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "avm1/decoder.h"
#include "avm1/operators.h"
#include "avm1/script_chars.h"
#include "avm1/vm.h"
#include "swf/swf_reader.h"

namespace axplayer::avm1 {

namespace {

// Push throws ScriptAbort past this depth, so a loop of Push actions cannot grow the stack without
// bound.
constexpr size_t kMaxStack = 100'000;
using Pool = std::shared_ptr<const std::vector<std::string>>;

// Any dot, slash or colon sends a name through path resolution instead of the scope chain, so
// "a.b" is never looked up as one variable.
bool IsPath(const std::string& name) { return name.find_first_of("./:") != std::string::npos; }

// One activation of action code. It lives for one RunTimeline, CallScript or path lookup and is
// shared by the nested Execute calls that With and Try make.
struct Frame {
    Frame(Vm& v, std::span<const uint8_t> c) : vm(v), code(c) {}
    Vm& vm;
    std::span<const uint8_t> code;
    std::vector<Object*> scope; // outermost first
    // Timeline code: the scope slot that follows SetTarget. Functions: none.
    size_t targetSlot = SIZE_MAX;
    Value self;
    ScriptTarget* target = nullptr; // frame actions, tellTarget
    ScriptTarget* base = nullptr;   // where SetTarget("") returns
    Object* locals = nullptr;       // a function's activation
    Object* home = nullptr;         // for super
    Pool pool;
    std::vector<Value> regs;
    std::vector<Value> stack;
    Value result;
    bool returned = false;

    // An empty stack yields undefined instead of failing, so code that pops more than it pushed
    // keeps running.
    Value Pop() {
        if (stack.empty()) return {};
        Value v = std::move(stack.back());
        stack.pop_back();
        return v;
    }
    void Push(Value v) {
        if (stack.size() >= kMaxStack) throw ScriptAbort("stack deeper than " + std::to_string(kMaxStack));
        stack.push_back(std::move(v));
    }
    // Argument counts come from the file: never pop more than there is.
    std::vector<Value> PopArgs() {
        // The count is popped first. Then args[0] takes the value that was on top, so arguments
        // come out in the order they were pushed in reverse.
        double n = vm.ToNumber(Pop());
        size_t count = CountWithin(n, stack.size());
        std::vector<Value> args(count);
        for (size_t i = 0; i < count; ++i) args[i] = Pop();
        return args;
    }
    // Before version 5 comparison and logic results are the numbers 1 and 0. From version 5 on
    // they are booleans.
    Value Bool(bool b) const { return vm.version < 5 ? Value::Number(b ? 1 : 0) : Value::Bool(b); }
};

// ---- variables

Value SpecialVariable(Frame& f, const std::string& name, bool& found) {
    // Names match without regard to case. found tells the caller whether the name was special,
    // because undefined is itself a possible result.
    found = true;
    Vm& vm = f.vm;
    if (EqualsNoCase(name, "this")) return f.self;
    // Below version 6, _global is not special and falls through to an ordinary scope lookup.
    if (EqualsNoCase(name, "_global") && vm.version >= 6) return Value::From(vm.global);
    if (EqualsNoCase(name, "_root")) return vm.ClipValue(f.target ? f.target->RootTarget() : vm.host.RootClip());
    // A level that does not exist gives undefined but still counts as found, so a variable with
    // that name is never consulted.
    if (int level = LevelNumber(name); level >= 0) {
        ScriptTarget* root = vm.host.RootClip();
        ScriptTarget* levelRoot = root ? root->LevelTarget(level) : nullptr;
        return levelRoot ? vm.ClipValue(levelRoot) : Value();
    }
    // _parent and super are special only when the frame has a target or a home object. Otherwise
    // they are looked up like ordinary names.
    if (EqualsNoCase(name, "_parent") && f.target)
        return f.target->ParentTarget() ? vm.ClipValue(f.target->ParentTarget()) : Value();
    if (EqualsNoCase(name, "super") && f.home) return Value::From(vm.New<SuperObject>(f.home, f.self));
    found = false;
    return {};
}

Value ResolvePath(Frame& f, const std::string& path);

Value GetVariable(Frame& f, const std::string& name) {
    if (IsPath(name)) return ResolvePath(f, name);
    bool found;
    Value v = SpecialVariable(f, name, found);
    if (found) return v;
    // Scope is stored outermost first, so the walk runs from the back. A name found nowhere gives
    // undefined.
    for (size_t i = f.scope.size(); i-- > 0;) {
        Object* o = f.scope[i];
        Value r = f.vm.Lookup(o, Value::From(o), name, found);
        if (found) return r;
    }
    return {};
}

// The object a plain assignment lands on when no scope has the name: the
// innermost timeline.
Object* AssignmentScope(Frame& f) {
    // Only the innermost clip object takes the assignment. With no clip in the chain, the
    // innermost scope does. The scope chain must not be empty here.
    for (size_t i = f.scope.size(); i-- > 0;)
        if (f.scope[i]->cls == Object::Class::Clip) return f.scope[i];
    return f.scope.back();
}

void SetVariable(Frame& f, const std::string& name, const Value& v);

// "a.b.c", "/a/b:c", "_root.x", "../:y": the clip part names a clip (or,
// with dots, any object); the last part is the member.
void SplitPath(Frame& f, const std::string& path, Value& holder, std::string& member) {
    // With no target part the holder is the assignment scope. Slash or colon paths resolve a clip
    // from the current target, or from base when there is none. Dotted targets start with a
    // variable lookup of the first segment and then walk members.
    VariablePath vp = SplitVariablePath(path);
    member = vp.name;
    if (!vp.hasTarget) {
        holder = Value::From(AssignmentScope(f));
        return;
    }
    bool slash = path.find('/') != std::string::npos || path.find(':') != std::string::npos;
    if (slash) {
        ScriptTarget* t = ResolveTarget(f.target ? f.target : f.base, vp.target);
        holder = t ? f.vm.ClipValue(t) : Value();
        return;
    }
    size_t dot = vp.target.find('.');
    // For target "a.b", holder starts as the value of a and then becomes its member b. The walk
    // stops early on null or undefined.
    holder = GetVariable(f, vp.target.substr(0, dot));
    while (dot != std::string::npos && !holder.IsNullish()) {
        size_t next = vp.target.find('.', dot + 1);
        // On the last segment next is npos, and substr clamps the huge length to the rest of the
        // string.
        holder = f.vm.GetMember(holder, vp.target.substr(dot + 1, next - dot - 1));
        dot = next;
    }
}

Value ResolvePath(Frame& f, const std::string& path) {
    Value holder;
    std::string member;
    SplitPath(f, path, holder, member);
    if (holder.IsNullish()) return {};
    // A path with no member part, such as one naming only a clip, returns the clip itself.
    if (member.empty()) return holder;
    return f.vm.GetMember(holder, member);
}

void SetVariable(Frame& f, const std::string& name, const Value& v) {
    Vm& vm = f.vm;
    if (IsPath(name)) {
        Value holder;
        std::string member;
        SplitPath(f, name, holder, member);
        // A path whose holder is missing, or whose member is empty, drops the assignment silently.
        if (!holder.IsNullish() && !member.empty()) vm.SetMember(holder, member, v);
        return;
    }
    // The walk stops at the global object, so scopes outside it are never written by a plain name.
    // An existing member catches the assignment first.
    for (size_t i = f.scope.size(); i-- > 0;) {
        Object* o = f.scope[i];
        if (o == vm.global) break; // globals are set through _global
        // The underscore test lets a clip property name such as one listed by PropertyIndex be
        // assigned on the clip even though it is not stored as a member.
        if (o->Find(name) || (o->cls == Object::Class::Clip && name[0] == '_' && PropertyIndex(name) >= 0)) {
            vm.SetMember(Value::From(o), name, v);
            return;
        }
    }
    // A name that already exists on global is updated there, unless the timeline also holds it.
    // Any other new name lands on the assignment scope.
    if (vm.global->Find(name) && !AssignmentScope(f)->Find(name)) {
        vm.SetMember(Value::From(vm.global), name, v);
        return;
    }
    vm.SetMember(Value::From(AssignmentScope(f)), name, v);
}

// Declarations go to a function's activation object. In timeline code they go to the innermost
// clip.
Object* LocalScope(Frame& f) { return f.locals ? f.locals : AssignmentScope(f); }

// ---- frame control

void GotoValue(Frame& f, const Value& frame, bool play, int bias) {
    // Without a target every form is ignored.
    ScriptTarget* t = f.target;
    if (!t) return;
    Vm& vm = f.vm;
    // A string may carry "path:frame". A label is tried before a number, and numbers are 1-based
    // with bias added after truncation. For example "3" with bias 2 becomes 5 and goes to frame
    // index 4. String numbers below 1 are ignored.
    if (frame.IsString()) {
        std::string s = frame.Str();
        size_t colon = s.rfind(':');
        if (colon != std::string::npos) {
            t = ResolveTarget(t, s.substr(0, colon));
            s = s.substr(colon + 1);
            if (!t) return;
        }
        int label = t->FrameOfLabel(s);
        if (label >= 0) {
            t->GotoFrame(uint32_t(label), play);
            return;
        }
        double n = StringToNumber(s, vm.version);
        if (!std::isfinite(n)) return;
        n = std::trunc(n) + bias;
        if (n >= 1 && n < 16e6) t->GotoFrame(uint32_t(n) - 1, play);
        return;
    }
    // Numeric frames below 1 clamp to the first frame rather than being ignored as strings are.
    // Frames of 16e6 or more are ignored in both forms.
    double n = vm.ToNumber(frame);
    if (!std::isfinite(n)) return;
    n = std::trunc(n) + bias;
    if (n < 1) n = 1;
    if (n < 16e6) t->GotoFrame(uint32_t(n) - 1, play);
}

// An object gives its own target, which may be null. An empty string means the current target. Any
// other string is a path from the target, or from base.
ScriptTarget* TargetFromValue(Frame& f, const Value& v) {
    if (v.IsObject()) return f.vm.TargetOf(v);
    std::string path = f.vm.ToString(v);
    if (path.empty()) return f.target;
    return ResolveTarget(f.target ? f.target : f.base, path);
}

void GetUrl(Frame& f, const std::string& url, const std::string& target, uint8_t flags) {
    ScriptHost& host = f.vm.host;
    // The low two bits choose the method: 1 is Get, 2 or 3 is Post, and 0 leaves the enum value 0.
    auto method = static_cast<SendMethod>(flags & 3 ? (flags & 3) : 0);
    if (flags & 3) method = (flags & 3) == 1 ? SendMethod::Get : SendMethod::Post;
    // A clip target is named absolutely for the host.
    std::string where = target;
    // For loads, a resolved clip target is replaced by its dot path. The plain GetUrl branch still
    // receives the target text unchanged.
    if (ScriptTarget* t = ResolveTarget(f.target ? f.target : f.base, target); t && !target.empty())
        where = t->DotPath();
    // A "_level" target needs at least one more character, so "_level" alone does not count.
    bool level = target.size() > 6 && EqualsNoCase(target.substr(0, 6), "_level");
    // Bit 0x80 loads variables. Bit 0x40, or a _level target, loads a movie. Otherwise the host
    // opens the URL.
    if (flags & 0x80)
        host.LoadVariables(url, where, method);
    else if ((flags & 0x40) || level)
        host.LoadMovie(url, where, method);
    else
        host.GetUrl(url, target);
}

// ---- functions and enumeration

Value DefineFunction(Frame& f, const Action& a, size_t& next) {
    // The body is the codeSize bytes after the action. next is moved past them so the caller does
    // not run the body inline.
    FunctionHeader h = DecodeFunction(a);
    if (h.codeSize > f.code.size() - a.next) throw SwfError("function body runs past the end of its block");
    auto s = std::make_unique<ScriptFunction>();
    s->name = h.name;
    s->body = f.code.subspan(a.next, h.codeSize);
    s->pool = f.pool;
    s->v2 = h.v2;
    s->registerCount = h.registerCount;
    s->flags = h.flags;
    for (auto& p : h.params) s->params.push_back({p.reg, p.name});
    // The function keeps a copy of the current scope vector and pool, and the defining clip as its
    // object.
    s->scope = f.scope;
    s->definingClip = f.target ? f.vm.ObjectOf(f.target) : nullptr;
    next = a.next + h.codeSize;
    FunctionObject* fn = f.vm.NewScriptFunction(std::move(s));
    Value v = Value::From(fn);
    // A named function is stored in the local scope and nothing is pushed. An anonymous one is
    // returned for the caller to push.
    if (!h.name.empty()) {
        LocalScope(f)->Put(h.name, v);
        return {};
    }
    return v;
}

void Enumerate(Frame& f, const Value& v) {
    // A null is pushed first as the terminator. A non-object operand leaves only that null.
    f.Push(Value::Null());
    Object* o = v.AsObject();
    if (!o) return;
    std::vector<std::string> names;
    o->SpecialNames(names);
    o->OwnNames(names);
    int hops = 0;
    // Names come from the object first and then up to 256 prototype levels, so a long or cyclic
    // chain still ends.
    for (Object* p = o->proto; p && hops < 256; p = p->proto, ++hops) p->OwnNames(names);
    std::vector<std::string> seen;
    // Only the first occurrence of a name is kept, so an own name hides the same name further down
    // the chain.
    for (const std::string& n : names) {
        if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
        seen.push_back(n);
    }
    // Pushing in reverse leaves the first collected name on top. For example, names a, b, a become
    // seen a, b, and a is popped first.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) f.Push(Value::String(*it));
}

size_t Execute(Frame& f, size_t begin, size_t end);

size_t RunTry(Frame& f, const Action& a) {
    // The try, catch and finally bodies follow the action back to back. With a.next 20 and sizes
    // 10, 5 and 3, catch starts at 30, finally at 35, and after is 38.
    TryHeader t = DecodeTry(a);
    size_t tryStart = a.next, catchStart = tryStart + t.trySize, finallyStart = catchStart + t.catchSize,
           after = finallyStart + t.finallySize;
    if (after > f.code.size()) throw SwfError("Try blocks run past the end of their block");
    size_t resume = after;
    bool pending = false;
    Value thrown;
    // An Execute that stopped at or past its block's end, but not beyond after, resumes at after,
    // so the catch and finally bodies are not run a second time. A branch elsewhere keeps its own
    // target.
    auto settle = [&](size_t stop, size_t blockEnd) { return stop >= blockEnd - 0 && stop <= after ? after : stop; };
    try {
        resume = settle(Execute(f, tryStart, catchStart), catchStart);
    } catch (ScriptThrow& e) {
        if (t.hasCatch) {
            if (t.catchInRegister) {
                // A catch register outside regs drops the thrown value.
                if (t.catchRegister < f.regs.size()) f.regs[t.catchRegister] = e.value;
            } else {
                LocalScope(f)->Put(t.catchName, e.value);
            }
            try {
                resume = settle(Execute(f, catchStart, finallyStart), finallyStart);
            } catch (ScriptThrow& again) {
                pending = true;
                thrown = again.value;
            }
        } else {
            pending = true;
            thrown = e.value;
        }
    }
    if (t.hasFinally) {
        // finally runs with returned cleared so its code executes even after a return in try. Its
        // own stopping offset is ignored.
        bool returned = f.returned;
        Value result = f.result;
        f.returned = false;
        Execute(f, finallyStart, after);
        if (f.returned) {
            pending = false; // a return in finally wins
        } else {
            f.returned = returned;
            f.result = result;
        }
    }
    // A held throw is rethrown only if no return is in force, so a return, in finally for example,
    // drops it.
    if (pending && !f.returned) throw ScriptThrow{thrown};
    return resume;
}

// Runs actions from begin until end, a return, or a branch that leaves [begin, end]. It returns
// the offset where the caller should continue.
size_t Execute(Frame& f, size_t begin, size_t end) {
    Vm& vm = f.vm;
    const int ver = vm.version;
    size_t pc = begin;
    while (pc < end && !f.returned) {
        // Each action is charged to the VM before it is decoded.
        vm.Spend();
        Action a = DecodeAction(f.code, pc);
        size_t next = a.next;
        ByteReader r(a.body, "action", a.offset);
        switch (static_cast<Op>(a.code)) {
        case Op::End:
            // End stops the whole frame, not just the current With or Try block, because returned
            // ends every enclosing loop.
            f.returned = true;
            return end;
        // ---- timeline
        case Op::NextFrame:
            if (f.target) f.target->NextFrame();
            break;
        case Op::PreviousFrame:
            if (f.target) f.target->PrevFrame();
            break;
        case Op::Play:
            if (f.target) f.target->Play();
            break;
        case Op::Stop:
            if (f.target) f.target->Stop();
            break;
        case Op::ToggleQuality:
            vm.host.ToggleQuality();
            break;
        case Op::StopSounds:
            vm.host.StopSounds();
            break;
        case Op::GotoFrame: {
            uint16_t frame = r.U16();
            // The U16 is passed as the frame index unchanged. GotoFrame2 and Call treat their
            // numbers as 1-based.
            if (f.target) f.target->GotoFrame(frame, false);
            break;
        }
        case Op::GoToLabel: {
            std::string label = r.CString();
            if (f.target) {
                int frame = f.target->FrameOfLabel(label);
                if (frame >= 0) f.target->GotoFrame(uint32_t(frame), false);
            }
            break;
        }
        case Op::GotoFrame2: {
            uint8_t flags = r.U8();
            // Flag bit 1 means play after the jump. Bit 2 means a bias follows in the body.
            int bias = (flags & 2) ? r.U16() : 0;
            GotoValue(f, f.Pop(), flags & 1, bias);
            break;
        }
        case Op::GetURL: {
            std::string url = r.CString();
            GetUrl(f, url, r.CString(), 0);
            break;
        }
        case Op::GetURL2: {
            uint8_t flags = r.U8();
            // The target was pushed last, so it is popped before the URL.
            std::string target = vm.ToString(f.Pop());
            GetUrl(f, vm.ToString(f.Pop()), target, flags);
            break;
        }
        case Op::WaitForFrame:
        case Op::WaitForFrame2:
            // WaitForFrame2 pops its frame operand so the stack stays balanced. The skip count in
            // the body is never read.
            if (a.code == uint8_t(Op::WaitForFrame2)) f.Pop();
            break; // every frame is loaded
        case Op::SetTarget: {
            std::string path = r.CString();
            // Paths resolve from base, not from the current target, so consecutive SetTargets do
            // not compound. A path that fails leaves target null, and timeline actions are then
            // skipped. The scope slot keeps its previous object in that case.
            f.target = path.empty() ? f.base : ResolveTarget(f.base, path);
            if (f.targetSlot < f.scope.size() && f.target) f.scope[f.targetSlot] = vm.ObjectOf(f.target);
            break;
        }
        case Op::SetTarget2: {
            Value v = f.Pop();
            // An object names its target directly. Anything else is converted to a path string and
            // resolved like SetTarget.
            ScriptTarget* t = v.IsObject() ? vm.TargetOf(v) : nullptr;
            if (!v.IsObject()) {
                std::string path = vm.ToString(v);
                t = path.empty() ? f.base : ResolveTarget(f.base, path);
            }
            f.target = t;
            if (f.targetSlot < f.scope.size() && t) f.scope[f.targetSlot] = vm.ObjectOf(t);
            break;
        }
        case Op::Call: {
            Value frame = f.Pop();
            ScriptTarget* t = f.target;
            std::string s = vm.ToString(frame);
            size_t colon = s.rfind(':');
            if (colon != std::string::npos && t) {
                t = ResolveTarget(t, s.substr(0, colon));
                s = s.substr(colon + 1);
            }
            if (!t) break;
            // A label wins over a number. Numbers are 1-based, so "3" runs the actions of frame
            // index 2.
            int n = t->FrameOfLabel(s);
            if (n < 0) {
                double d = StringToNumber(s, ver);
                if (std::isfinite(d) && d >= 1 && d < 16e6) n = int(d) - 1;
            }
            if (n >= 0) {
                // Nesting is capped by maxCallDepth. Leave restores callDepth on every exit,
                // including a throw out of RunTimeline.
                if (vm.callDepth >= vm.limits.maxCallDepth) throw ScriptAbort("Call actions nested too deeply");
                ++vm.callDepth;
                struct Leave {
                    int& d;
                    ~Leave() { --d; }
                } leave{vm.callDepth};
                // Each block runs as timeline code in a fresh Frame, so the caller's stack and
                // registers are untouched.
                for (auto block : t->FrameActions(uint32_t(n))) RunTimeline(vm, block, t);
            }
            break;
        }
        case Op::GetProperty: {
            int index = ToInt32(vm.ToNumber(f.Pop()));
            Value tv = f.Pop();
            ScriptTarget* t = TargetFromValue(f, tv);
            // An unresolved target, or an index outside 0 to PropCount-1, pushes undefined.
            f.Push(t && index >= 0 && index < PropCount ? t->GetProp(index) : Value());
            break;
        }
        case Op::SetProperty: {
            // Pop order is value, index, then target.
            Value v = f.Pop();
            int index = ToInt32(vm.ToNumber(f.Pop()));
            ScriptTarget* t = TargetFromValue(f, f.Pop());
            if (t && index >= 0 && index < PropCount) vm.SetClipProperty(t, index, v);
            break;
        }
        case Op::CloneSprite: {
            int depth = ToInt32(vm.ToNumber(f.Pop()));
            std::string name = vm.ToString(f.Pop());
            if (ScriptTarget* src = TargetFromValue(f, f.Pop())) src->Duplicate(name, depth);
            break;
        }
        case Op::RemoveSprite:
            if (ScriptTarget* t = TargetFromValue(f, f.Pop())) t->RemoveSelf();
            break;
        case Op::StartDrag: {
            ScriptTarget* t = TargetFromValue(f, f.Pop());
            bool lock = vm.ToBool(f.Pop());
            // Pop order is target, lock, the constrained flag, then, only when constrained, yMax,
            // xMax, yMin and xMin.
            bool constrained = vm.ToBool(f.Pop());
            Box box;
            if (constrained) {
                box.yMax = vm.ToNumber(f.Pop());
                box.xMax = vm.ToNumber(f.Pop());
                box.yMin = vm.ToNumber(f.Pop());
                box.xMin = vm.ToNumber(f.Pop());
            }
            if (t) vm.host.StartDrag(t, lock, constrained ? &box : nullptr);
            break;
        }
        case Op::EndDrag:
            vm.host.StopDrag();
            break;
        case Op::Trace: {
            Value v = f.Pop();
            // undefined is traced as the text "undefined" rather than through ToString.
            vm.host.Trace(v.IsUndefined() ? "undefined" : vm.ToString(v));
            break;
        }
        case Op::GetTime:
            f.Push(Value::Number(std::floor(vm.host.TimeMs())));
            break;
        case Op::RandomNumber: {
            double max = vm.ToNumber(f.Pop());
            // max below 1, NaN, or 2^32 and above gives 0. Otherwise the conversion truncates, so
            // 10.7 calls Random(10).
            f.Push(Value::Number(max >= 1 && max < 4294967296.0 ? vm.Random(uint32_t(max)) : 0));
            break;
        }
        // ---- stack, registers, constants
        case Op::Push: {
            size_t pos = 0;
            PushItem item;
            // One Push action may hold several items, pushed in body order. A register outside
            // regs, a missing pool or a constant index past the pool pushes undefined.
            while (NextPushItem(a.body, pos, item)) {
                switch (item.type) {
                case PushType::String:
                    f.Push(Value::String(std::move(item.text)));
                    break;
                case PushType::Float:
                case PushType::Double:
                case PushType::Integer:
                    f.Push(Value::Number(item.number));
                    break;
                case PushType::Null:
                    f.Push(Value::Null());
                    break;
                case PushType::Undefined:
                    f.Push(Value());
                    break;
                case PushType::Register:
                    f.Push(item.index < f.regs.size() ? f.regs[item.index] : Value());
                    break;
                case PushType::Boolean:
                    f.Push(Value::Bool(item.boolean));
                    break;
                case PushType::Constant8:
                case PushType::Constant16:
                    f.Push(f.pool && item.index < f.pool->size() ? Value::String((*f.pool)[item.index]) : Value());
                    break;
                }
            }
            break;
        }
        case Op::Pop:
            f.Pop();
            break;
        case Op::PushDuplicate: {
            // On an empty stack the duplicate is undefined.
            Value v = f.stack.empty() ? Value() : f.stack.back();
            f.Push(std::move(v));
            break;
        }
        case Op::StackSwap: {
            // b is the old top. After both pushes c is on top, so the two values trade places.
            Value b = f.Pop(), c = f.Pop();
            f.Push(std::move(b));
            f.Push(std::move(c));
            break;
        }
        case Op::StoreRegister: {
            uint8_t reg = r.U8();
            // The top is copied without being popped. A register outside regs is ignored.
            if (reg < f.regs.size()) f.regs[reg] = f.stack.empty() ? Value() : f.stack.back();
            break;
        }
        case Op::ConstantPool:
            // The new pool replaces the old one for the rest of this frame. Functions defined
            // before keep the pool they captured.
            f.pool = std::make_shared<const std::vector<std::string>>(DecodeConstantPool(a));
            break;
        case Op::Jump: {
            int16_t off = r.S16();
            // Offsets count from the following action: a.next 50 with an offset of -10 gives 40.
            // Targets outside the block are dealt with after the switch.
            next = size_t(int64_t(a.next) + off);
            break;
        }
        case Op::If: {
            int16_t off = r.S16();
            if (vm.ToBool(f.Pop())) next = size_t(int64_t(a.next) + off);
            break;
        }
        // ---- arithmetic and comparison
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide: {
            double b = vm.ToNumber(f.Pop()), x = vm.ToNumber(f.Pop());
            // The code byte picks +, -, * or /, with 0x0D taken as division.
            double res = a.code == 0x0A ? x + b : a.code == 0x0B ? x - b : a.code == 0x0C ? x * b : x / b;
            // Before version 5, division by zero pushes the string "#ERROR#". From version 5 on,
            // the IEEE result (Infinity or NaN) is pushed.
            if (a.code == 0x0D && b == 0 && ver < 5)
                f.Push(Value::String("#ERROR#"));
            else
                f.Push(Value::Number(res));
            break;
        }
        case Op::Equals: {
            // A NaN operand makes both Equals and Less false.
            double b = vm.ToNumber(f.Pop()), x = vm.ToNumber(f.Pop());
            f.Push(f.Bool(x == b));
            break;
        }
        case Op::Less: {
            double b = vm.ToNumber(f.Pop()), x = vm.ToNumber(f.Pop());
            f.Push(f.Bool(x < b));
            break;
        }
        case Op::And: {
            bool b = vm.ToBool(f.Pop()), x = vm.ToBool(f.Pop());
            f.Push(f.Bool(x && b));
            break;
        }
        case Op::Or: {
            bool b = vm.ToBool(f.Pop()), x = vm.ToBool(f.Pop());
            f.Push(f.Bool(x || b));
            break;
        }
        case Op::Not:
            f.Push(f.Bool(!vm.ToBool(f.Pop())));
            break;
        case Op::StringEquals: {
            // Strings compare byte by byte through std::string ordering.
            std::string b = vm.ToString(f.Pop()), x = vm.ToString(f.Pop());
            f.Push(f.Bool(x == b));
            break;
        }
        case Op::StringLess:
        case Op::StringGreater: {
            std::string b = vm.ToString(f.Pop()), x = vm.ToString(f.Pop());
            f.Push(f.Bool(a.code == uint8_t(Op::StringLess) ? x < b : x > b));
            break;
        }
        case Op::StringLength:
        case Op::MBStringLength:
            // The length counts characters as ScriptChars splits them for the VM's version, not
            // bytes.
            f.Push(Value::Number(double(ScriptChars(vm.ToString(f.Pop()), vm.version).size())));
            break;
        case Op::StringAdd: {
            std::string b = vm.ToString(f.Pop()), x = vm.ToString(f.Pop());
            // The length limit is checked before the concatenation is built.
            vm.CheckStringLength(x.size() + b.size());
            f.Push(Value::String(x + b));
            break;
        }
        case Op::StringExtract:
        case Op::MBStringExtract: {
            // Pop order is count, index, then string. For "hello" with index 2 and count 3, first
            // is 1 and the slice [1, 4) gives "ell". An index of 0 or below clamps to the start.
            double count = vm.ToNumber(f.Pop()), index = vm.ToNumber(f.Pop());
            ScriptChars s(vm.ToString(f.Pop()), vm.version);
            if (!std::isfinite(index) || !std::isfinite(count)) {
                f.Push(Value::String(""));
                break;
            }
            // 1-based; a negative count runs to the end.
            double first = std::clamp(std::trunc(index) - 1, 0.0, double(s.size()));
            double n = count < 0 ? double(s.size()) : std::trunc(count);
            f.Push(Value::String(s.Slice(size_t(first), size_t(std::min(first + n, double(s.size()))))));
            break;
        }
        case Op::ToInteger: {
            double d = vm.ToNumber(f.Pop());
            // NaN becomes 0, infinities are kept, and finite values truncate toward zero.
            f.Push(Value::Number(std::isfinite(d) ? std::trunc(d) : (std::isnan(d) ? 0 : d)));
            break;
        }
        case Op::CharToAscii:
        case Op::MBCharToAscii: {
            ScriptChars s(vm.ToString(f.Pop()), vm.version);
            // An empty string gives 0.
            f.Push(Value::Number(s.size() == 0 ? 0 : s[0]));
            break;
        }
        case Op::AsciiToChar:
        case Op::MBAsciiToChar: {
            auto code = uint32_t(ToInt32(vm.ToNumber(f.Pop())));
            // Only MBAsciiToChar passes true for its flag.
            f.Push(Value::String(ScriptChars::FromCode(code, vm.version, a.code == uint8_t(Op::MBAsciiToChar))));
            break;
        }
        case Op::Add2: {
            Value b = f.Pop(), x = f.Pop();
            f.Push(Add2(vm, x, b));
            break;
        }
        case Op::Less2: {
            Value b = f.Pop(), x = f.Pop();
            f.Push(LessThan(vm, x, b));
            break;
        }
        case Op::Greater: {
            Value b = f.Pop(), x = f.Pop();
            // Greater reuses LessThan with its operands swapped.
            f.Push(LessThan(vm, b, x));
            break;
        }
        case Op::Equals2: {
            Value b = f.Pop(), x = f.Pop();
            // Equals2 and StrictEquals always push booleans, whatever the version, unlike the
            // older comparisons that use f.Bool.
            f.Push(Value::Bool(LooseEquals(vm, x, b)));
            break;
        }
        case Op::StrictEquals: {
            Value b = f.Pop(), x = f.Pop();
            f.Push(Value::Bool(StrictEquals(x, b)));
            break;
        }
        case Op::Modulo: {
            double b = vm.ToNumber(f.Pop()), x = vm.ToNumber(f.Pop());
            // fmod keeps the sign of the dividend: -7 modulo 3 gives -1.
            f.Push(Value::Number(std::fmod(x, b)));
            break;
        }
        case Op::Increment:
            f.Push(Value::Number(vm.ToNumber(f.Pop()) + 1));
            break;
        case Op::Decrement:
            f.Push(Value::Number(vm.ToNumber(f.Pop()) - 1));
            break;
        case Op::BitAnd:
        case Op::BitOr:
        case Op::BitXor:
        case Op::BitLShift:
        case Op::BitRShift:
        case Op::BitURShift: {
            // Shift counts keep only their low five bits. URShift reinterprets as unsigned, so -1
            // shifted by 0 gives 4294967295.
            int32_t b = ToInt32(vm.ToNumber(f.Pop())), x = ToInt32(vm.ToNumber(f.Pop()));
            double res = 0;
            switch (static_cast<Op>(a.code)) {
            case Op::BitAnd:
                res = x & b;
                break;
            case Op::BitOr:
                res = x | b;
                break;
            case Op::BitXor:
                res = x ^ b;
                break;
            case Op::BitLShift:
                res = int32_t(uint32_t(x) << (b & 31));
                break;
            case Op::BitRShift:
                res = x >> (b & 31);
                break;
            default:
                res = uint32_t(x) >> (b & 31);
                break;
            }
            f.Push(Value::Number(res));
            break;
        }
        case Op::ToNumber:
            f.Push(Value::Number(vm.ToNumber(f.Pop())));
            break;
        case Op::ToString:
            f.Push(vm.MakeString(vm.ToString(f.Pop())));
            break;
        case Op::TypeOf:
            f.Push(Value::String(vm.TypeOf(f.Pop())));
            break;
        case Op::TargetPath: {
            Value v = f.Pop();
            // Only a ClipObject that still has a target yields its dot path. Anything else gives
            // undefined.
            auto* clip = dynamic_cast<ClipObject*>(v.AsObject());
            ScriptTarget* t = clip ? clip->Target(vm) : nullptr;
            f.Push(t ? Value::String(t->DotPath()) : Value());
            break;
        }
        // ---- variables
        case Op::GetVariable:
            f.Push(GetVariable(f, vm.ToString(f.Pop())));
            break;
        case Op::SetVariable: {
            Value v = f.Pop();
            SetVariable(f, vm.ToString(f.Pop()), v);
            break;
        }
        case Op::DefineLocal: {
            Value v = f.Pop();
            // The value is popped before the name. It is put straight on the local scope without
            // searching the chain.
            LocalScope(f)->Put(vm.ToString(f.Pop()), v);
            break;
        }
        case Op::DefineLocal2: {
            std::string name = vm.ToString(f.Pop());
            Object* scope = LocalScope(f);
            // A bare declaration keeps any existing value.
            if (!scope->Find(name)) scope->Put(name, Value());
            break;
        }
        case Op::Delete: {
            std::string name = vm.ToString(f.Pop());
            // The name is popped before the object.
            f.Push(Value::Bool(vm.DeleteMember(f.Pop(), name)));
            break;
        }
        case Op::Delete2: {
            std::string name = vm.ToString(f.Pop());
            bool done = false;
            for (size_t i = f.scope.size(); i-- > 0 && !done;)
                if (f.scope[i]->Find(name)) done = f.scope[i]->Remove(name), i = 0;
            f.Push(Value::Bool(done));
            break;
        }
        // ---- objects
        case Op::GetMember: {
            std::string name = vm.ToString(f.Pop());
            Value obj = f.Pop();
            f.Push(vm.GetMember(obj, name));
            break;
        }
        case Op::SetMember: {
            Value v = f.Pop();
            std::string name = vm.ToString(f.Pop());
            // Pop order is value, name, then object.
            vm.SetMember(f.Pop(), name, v);
            break;
        }
        case Op::InitArray: {
            std::vector<Value> items = f.PopArgs();
            f.Push(Value::From(vm.NewArray(std::move(items))));
            break;
        }
        case Op::InitObject: {
            double n = vm.ToNumber(f.Pop());
            // Each pair takes two stack slots, so the count is bounded by half the stack. The
            // value is popped before its name.
            size_t count = CountWithin(n, f.stack.size() / 2);
            std::vector<std::pair<std::string, Value>> pairs(count);
            for (size_t i = 0; i < count; ++i) {
                pairs[i].second = f.Pop();
                pairs[i].first = vm.ToString(f.Pop());
            }
            // Members are made in the order written, so for-in (newest
            // first) gives them back reversed, as the player does.
            Object* o = vm.NewObject();
            for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
                vm.SetMember(Value::From(o), it->first, it->second);
            f.Push(Value::From(o));
            break;
        }
        case Op::CallFunction: {
            std::string name = vm.ToString(f.Pop());
            std::vector<Value> args = f.PopArgs();
            // The name is popped before the argument count. A name that is not a function is
            // reported and pushes undefined.
            Value fn = GetVariable(f, name);
            if (!dynamic_cast<FunctionObject*>(fn.AsObject())) {
                vm.Report("call of undefined function '" + name + "'");
                f.Push(Value());
                break;
            }
            // this is the current target's clip, or undefined when there is no target.
            Value self = f.target ? vm.ClipValue(f.target) : Value();
            f.Push(vm.Call(fn, self, args));
            break;
        }
        case Op::CallMethod: {
            Value nameValue = f.Pop();
            Value obj = f.Pop();
            std::vector<Value> args = f.PopArgs();
            // An undefined name is passed on as an empty string.
            std::string name = nameValue.IsUndefined() ? std::string() : vm.ToString(nameValue);
            f.Push(vm.CallMethod(obj, name, args));
            break;
        }
        case Op::NewObject: {
            std::string name = vm.ToString(f.Pop());
            std::vector<Value> args = f.PopArgs();
            Value ctor = GetVariable(f, name);
            if (!dynamic_cast<FunctionObject*>(ctor.AsObject())) {
                vm.Report("new of undefined class '" + name + "'");
                f.Push(Value());
                break;
            }
            f.Push(vm.Construct(ctor, args));
            break;
        }
        case Op::NewMethod: {
            Value nameValue = f.Pop();
            Value obj = f.Pop();
            std::vector<Value> args = f.PopArgs();
            std::string name = nameValue.IsUndefined() ? std::string() : vm.ToString(nameValue);
            // An empty name constructs obj itself instead of one of its members.
            Value ctor = name.empty() ? obj : vm.GetMember(obj, name);
            f.Push(vm.Construct(ctor, args));
            break;
        }
        case Op::Enumerate:
            Enumerate(f, GetVariable(f, vm.ToString(f.Pop())));
            break;
        case Op::Enumerate2:
            Enumerate(f, f.Pop());
            break;
        case Op::InstanceOf: {
            // InstanceOf pops the constructor first. CastOp below pops the object first.
            Value ctor = f.Pop();
            Value obj = f.Pop();
            f.Push(Value::Bool(vm.InstanceOf(obj, ctor.AsObject())));
            break;
        }
        case Op::CastOp: {
            Value obj = f.Pop();
            Value ctor = f.Pop();
            // A cast that fails pushes null instead of the object.
            f.Push(vm.InstanceOf(obj, ctor.AsObject()) ? obj : Value::Null());
            break;
        }
        case Op::Extends: {
            Value super = f.Pop();
            Value sub = f.Pop();
            if (!sub.IsObject() || !super.IsObject()) break;
            // The new prototype inherits from super.prototype and records super as a
            // non-enumerable __constructor__. A non-object operand leaves both values unchanged.
            Object* p = vm.NewObject(vm.GetMember(super, "prototype").AsObject());
            p->Put("__constructor__", super, prop::DontEnum);
            vm.SetMember(sub, "prototype", Value::From(p));
            break;
        }
        case Op::ImplementsOp: {
            Value cls = f.Pop();
            // The class is popped before the counted interface list. The list is stored as a
            // hidden __implements__ array only when the class has an object prototype.
            std::vector<Value> interfaces = f.PopArgs();
            Value proto = vm.GetMember(cls, "prototype");
            if (Object* p = proto.AsObject())
                p->Put("__implements__", Value::From(vm.NewArray(std::move(interfaces))), prop::DontEnum);
            break;
        }
        case Op::DefineFunction:
        case Op::DefineFunction2: {
            // DefineFunction moves next past the function body.
            Value fn = DefineFunction(f, a, next);
            if (!fn.IsUndefined()) f.Push(fn);
            break;
        }
        case Op::Return:
            // The popped result ends every enclosing Execute loop of this frame, because they all
            // test returned.
            f.result = f.Pop();
            f.returned = true;
            return end;
        case Op::With: {
            uint16_t size = r.U16();
            Value obj = f.Pop();
            // The body is cut at the end of the code. For a non-object operand no scope is pushed
            // and next stays at a.next, so the body runs as ordinary code at this level.
            size_t bodyEnd = std::min(a.next + size, f.code.size());
            if (Object* o = obj.AsObject()) {
                f.scope.push_back(o);
                size_t stop;
                try {
                    stop = Execute(f, a.next, bodyEnd);
                } catch (...) {
                    // The scope is popped on any exception too, so a throw out of the body does
                    // not leave the object in the chain.
                    f.scope.pop_back();
                    throw;
                }
                f.scope.pop_back();
                next = stop;
            }
            break;
        }
        case Op::Throw:
            // The value travels to the nearest RunTry in this frame, or out to whatever called the
            // script.
            throw ScriptThrow{f.Pop()};
        case Op::Try:
            next = RunTry(f, a);
            break;
        default: {
            std::string_view name = OpName(a.code);
            // An unknown code is reported and skipped. Execution goes on with the next action.
            vm.ReportUnimplemented(name.empty() ? "action 0x" + std::to_string(a.code) : "action " + std::string(name));
            break;
        }
        }
        if (next > f.code.size()) return f.code.size(); // a branch out of the block ends it
        if (next < begin || next > end) return next;    // out of a with or try block
        pc = next;
    }
    return pc;
}

} // namespace

void RunTimeline(Vm& vm, std::span<const uint8_t> code, ScriptTarget* clip) {
    // Both target and base start as the clip. Scope is global then the clip's object, and slot 1
    // follows SetTarget. Four registers are given.
    Frame f(vm, code);
    f.target = f.base = clip;
    f.scope = {vm.global, vm.ObjectOf(clip)};
    f.targetSlot = 1;
    f.self = vm.ClipValue(clip);
    f.regs.resize(4);
    size_t pc = 0;
    // Branches out of nested blocks land here and go on at the top level.
    while (pc < code.size() && !f.returned) pc = Execute(f, pc, code.size());
}

Value CallScript(Vm& vm, FunctionObject& fn, const Value& self, std::span<const Value> args, Object* home) {
    // The frame runs over the function's own body, with its captured pool and scope. Its target
    // and base are the clip that defined it, when that clip still has a target.
    const ScriptFunction& s = *fn.script;
    Frame f(vm, s.body);
    f.pool = s.pool;
    f.scope = s.scope;
    f.self = self;
    f.home = home;
    auto* defining = dynamic_cast<ClipObject*>(s.definingClip);
    f.target = f.base = defining ? defining->Target(vm) : nullptr;
    // The activation object has no prototype, so local lookups do not fall through to inherited
    // members.
    Object* locals = vm.NewObject(nullptr);
    locals->proto = nullptr;
    f.locals = locals;
    f.scope.push_back(locals);
    // v2 functions get registerCount registers, at least 1. Other functions get 4. Either grows to
    // hold the highest parameter register.
    size_t registers = s.v2 ? std::max<size_t>(s.registerCount, 1) : 4;
    for (const auto& p : s.params) registers = std::max<size_t>(registers, size_t(p.reg) + 1);
    f.regs.resize(registers);
    // The arguments array is built when it is not suppressed or when it is to be preloaded. Its
    // callee is hidden from enumeration.
    bool wantArguments = !s.v2 || !(s.flags & fn2::SuppressArguments);
    Value arguments;
    if (wantArguments || (s.flags & fn2::PreloadArguments)) {
        ArrayObject* list = vm.NewArray(std::vector<Value>(args.begin(), args.end()));
        list->Put("callee", Value::From(&fn), prop::DontEnum);
        arguments = Value::From(list);
    }
    if (s.v2) {
        // Preloads fill registers from 1 upward, in the fixed order this, arguments, super, _root,
        // _parent, _global, and only for flags that are set. With PreloadThis and PreloadRoot,
        // this goes to r1 and _root to r2. Preloading stops once registers run out.
        size_t reg = 1;
        auto preload = [&](uint16_t flag, const Value& v) {
            if ((s.flags & flag) && reg < f.regs.size()) f.regs[reg++] = v;
        };
        preload(fn2::PreloadThis, self);
        preload(fn2::PreloadArguments, arguments);
        if ((s.flags & fn2::PreloadSuper) && reg < f.regs.size())
            f.regs[reg++] = Value::From(vm.New<SuperObject>(home, self));
        ScriptTarget* t = f.target;
        preload(fn2::PreloadRoot, vm.ClipValue(t ? t->RootTarget() : vm.host.RootClip()));
        preload(fn2::PreloadParent, t && t->ParentTarget() ? vm.ClipValue(t->ParentTarget()) : Value());
        preload(fn2::PreloadGlobal, Value::From(vm.global));
    }
    if (wantArguments) locals->Put("arguments", arguments);
    for (size_t i = 0; i < s.params.size(); ++i) {
        Value v = i < args.size() ? args[i] : Value();
        // A v2 parameter with a nonzero register inside regs goes to that register. Every other
        // parameter becomes a local by name. Missing arguments are undefined.
        if (s.v2 && s.params[i].reg && s.params[i].reg < f.regs.size())
            f.regs[s.params[i].reg] = v;
        else
            locals->Put(s.params[i].name, v);
    }
    size_t pc = 0;
    while (pc < s.body.size() && !f.returned) pc = Execute(f, pc, s.body.size());
    return f.result;
}

Value GetPathVariable(Vm& vm, ScriptTarget* base, const std::string& path) {
    // The frame has no code, only the scope and target a path lookup needs from outside script.
    Frame f(vm, {});
    f.target = f.base = base;
    f.scope = {vm.global, vm.ObjectOf(base)};
    f.self = vm.ClipValue(base);
    return GetVariable(f, path);
}

void SetPathVariable(Vm& vm, ScriptTarget* base, const std::string& path, const Value& v) {
    // This is the same code-less frame as GetPathVariable, so the assignment follows SetVariable's
    // rules for timeline code.
    Frame f(vm, {});
    f.target = f.base = base;
    f.scope = {vm.global, vm.ObjectOf(base)};
    f.self = vm.ClipValue(base);
    SetVariable(f, path, v);
}

} // namespace axplayer::avm1
