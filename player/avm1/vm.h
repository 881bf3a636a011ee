#pragma once
// The AVM1 virtual machine: the heap of script objects and its collector,
// member access along prototypes, calls, conversions that run script, the
// global object, timers, and the entry points the engine calls (frame
// actions, clip events, handlers, listeners).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "avm1/clip_actions.h"
#include "avm1/object.h"
#include "avm1/script_target.h"

namespace axplayer::avm1 {

struct VmLimits {
    size_t maxObjects = 500'000;
    size_t maxStringLength = 8u << 20;
    size_t maxArrayLength = 4u << 20;
    // An estimate of the heap's bytes, checked when the heap is collected.
    size_t maxHeapBytes = 256u << 20;
    int maxCallDepth = 256; // as the reference player
    // Actions one step (a frame, an input event) may run before its script
    // is abandoned, the player's "script is running slowly" case.
    uint64_t maxActionsPerStep = 2'000'000;
};

// Ends every running script of the step (a limit was reached).
class ScriptAbort : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An ActionScript throw on its way to a catch.
struct ScriptThrow {
    Value value;
};

// The handler a clip event calls on the clip object ("onEnterFrame"); empty if none.
const char* HandlerName(ClipEvent e);

class Vm {
public:
    Vm(ScriptHost& host, int swfVersion);
    ~Vm();
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    ScriptHost& host;
    const int version;
    VmLimits limits;

    // ---- heap
    template <class T, class... A> T* New(A&&... args) {
        CountObject();
        auto obj = std::make_unique<T>(std::forward<A>(args)...);
        obj->caseSensitive = version >= 7;
        T* raw = obj.get();
        heap_.push_back(std::move(obj));
        return raw;
    }
    Object* NewObject(Object* proto = nullptr); // default Object.prototype
    ArrayObject* NewArray(std::vector<Value> items = {});
    FunctionObject* NewNative(NativeFn fn, const std::string& name);
    // A function object with its prototype object, as DefineFunction makes.
    FunctionObject* NewScriptFunction(std::unique_ptr<ScriptFunction> f);
    // Adds a native method, hidden from for-in as built-ins are.
    FunctionObject* Method(Object* on, const std::string& name, NativeFn fn);
    struct NativeMethodEntry {
        const char* name;
        NativeFn fn;
    };
    void Methods(Object* on, std::span<const NativeMethodEntry> table) {
        for (const NativeMethodEntry& m : table) Method(on, m.name, m.fn);
    }
    // Names that exist but do nothing here yet: calling one reports it.
    void Unimplemented(Object* on, const std::string& owner, const std::string& name);
    // Between steps only: nothing may be running.
    void Collect();
    // Objects the host keeps alive (its text fields' objects).
    std::function<void(std::vector<Object*>& work)> hostRoots;
    size_t LiveObjects() const { return heap_.size(); }

    // ---- built-ins
    Object* global = nullptr;
    Object* objectProto = nullptr;
    Object* functionProto = nullptr;
    Object* arrayProto = nullptr;
    Object* stringProto = nullptr;
    Object* numberProto = nullptr;
    Object* booleanProto = nullptr;
    Object* clipProto = nullptr;
    Object* dateProto = nullptr;
    Object* errorProto = nullptr;
    Object* keyObject = nullptr;
    Object* mouseObject = nullptr;
    Object* stageObject = nullptr;
    Object* xmlNodeProto = nullptr;

    // ---- members
    Value GetMember(const Value& obj, const std::string& name);
    void SetMember(const Value& obj, const std::string& name, const Value& v);
    bool DeleteMember(const Value& obj, const std::string& name);
    // The member found along the prototype chain, getters run; `found` tells
    // an undefined value from a missing one.
    // `holder`, when given, receives the object the member was found on.
    Value Lookup(Object* obj, const Value& self, const std::string& name, bool& found, Object** holder = nullptr);
    // The object whose members a value has: a primitive's prototype
    // (String.prototype, ...), an object itself, or for a removed clip the
    // clip now at its path.
    Object* PrototypeOf(const Value& v);
    Object* Live(Object* o);

    // ---- calls
    // `home`: the prototype the function was found on, for `super`.
    Value Call(const Value& fn, const Value& self, std::span<const Value> args, Object* home = nullptr);
    Value CallMethod(const Value& obj, const std::string& name, std::span<const Value> args);
    Value Construct(const Value& ctor, std::span<const Value> args);
    int callDepth = 0;

    // ---- conversions that may run script
    Value ToPrimitive(const Value& v, bool stringHint = false);
    double ToNumber(const Value& v);
    std::string ToString(const Value& v);
    bool ToBool(const Value& v) { return v.ToBool(version); }
    std::string TypeOf(const Value& v);
    bool InstanceOf(const Value& v, Object* ctor);
    // Fails (ScriptAbort) when a string would pass the length limit.
    void CheckStringLength(size_t length);
    Value MakeString(std::string s) {
        CheckStringLength(s.size());
        return Value::String(std::move(s));
    }

    // ---- clips
    ClipObject* ObjectOf(ScriptTarget* clip);
    Value ClipValue(ScriptTarget* clip) { return Value::From(clip ? ObjectOf(clip) : nullptr); }
    ScriptTarget* TargetOf(const Value& v);
    // Sets a clip property by number; the player-wide ones this player does
    // not change (_quality, _highquality, _focusrect, _soundbuftime) are reported.
    void SetClipProperty(ScriptTarget* clip, int index, const Value& v);

    // ---- the engine's entry points; each catches what scripts throw and
    // reports it, the movie keeps playing.
    void BeginStep(); // a new action budget
    void RunBlock(std::span<const uint8_t> code, ScriptTarget* clip);
    // Calls clip[name](args) when it is a function; false when there is none.
    bool CallHandler(ScriptTarget* clip, const std::string& name, std::span<const Value> args = {});
    // The same for an object that is no clip (a text field's).
    bool CallHandler(Object* self, const std::string& name, std::span<const Value> args = {});
    // Calls name(args) on every listener added to `source` (Key, Mouse, Stage).
    void Broadcast(Object* source, const std::string& name, std::span<const Value> args = {});
    // Runs the setInterval and setTimeout callbacks that are due.
    void RunTimers();
    bool HasTimers() const { return !timers_.empty(); }
    // What a clip's member is, without running getters (for the engine's
    // button test and its idle test).
    enum class Member { None, False, Function, Getter, Other };
    Member HasMember(ScriptTarget* clip, const std::string& name);
    // A clip of an exported symbol whose linkage name Object.registerClass
    // tied to a class: it takes the class's prototype and runs its constructor.
    void ConstructClip(ScriptTarget* clip, const std::string& linkage);
    // ToString for the host: a script that fails prints as a placeholder.
    std::string ToStringQuiet(const Value& v);
    // Variables by path for the host (SetVariable/GetVariable of the control).
    Value GetVariablePath(ScriptTarget* base, const std::string& path);
    void SetVariablePath(ScriptTarget* base, const std::string& path, const Value& v);
    // Variables a loadVariables read, set on the clip as strings.
    void SetLoadedVariables(ScriptTarget* clip, const std::vector<std::pair<std::string, std::string>>& pairs);

    // ---- diagnostics: each distinct problem once.
    void Report(const std::string& problem);
    void ReportUnimplemented(const std::string& what);

    // ---- timers
    struct Timer {
        int id = 0;
        double intervalMs = 0, dueMs = 0;
        Value target;       // function, or object with `method`
        std::string method; // empty: call `target` itself
        std::vector<Value> args;
        bool once = false;
    };
    int AddTimer(Timer t);
    void RemoveTimer(int id);

    // Input the scripts read (Key.getCode, Key.getAscii).
    int lastKeyCode = 0;
    int lastAscii = 0;

    // Spent by the interpreter per action; throws ScriptAbort when gone.
    void Spend() {
        if (budget_ == 0) ThrowBudget();
        --budget_;
        ++actionsRun;
    }
    uint64_t actionsRun = 0;
    // When set, counts the calls of each native function by name (swfdump
    // --calls reports what a movie uses).
    std::map<std::string, uint64_t>* callLog = nullptr;

    // Seeded once per run, so movies do not repeat the same "random" path.
    uint32_t Random(uint32_t below);

private:
    void CountObject();
    [[noreturn]] void ThrowBudget();
    void Mark(std::vector<Object*>& work);
    static size_t EstimateBytes(const Object& o);
    // Runs `body`, turning what a script throws into a report.
    // Calls self[name](args) if it is a function, guarded as a handler of `clip`'s.
    bool CallHandlerIn(ScriptTarget* clip, const Value& self, const std::string& name, std::span<const Value> args);
    template <class F> void Guarded(ScriptTarget* clip, F&& body);

    std::vector<std::unique_ptr<Object>> heap_;
    std::vector<Timer> timers_;
    int nextTimerId_ = 1;
    uint64_t budget_ = 0;
    size_t collectAt_ = 50'000;
    std::set<std::string> reported_;
    uint64_t rngState_;
    bool heapFull_ = false;
};

} // namespace axplayer::avm1
