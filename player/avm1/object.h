#pragma once
// The AVM1 object model: objects with ordered, flagged properties and a
// prototype, arrays, and functions (script or native). Objects live on the
// Vm's heap, which owns and collects them; values hold plain pointers.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "avm1/value.h"

namespace axplayer::avm1 {

class Vm;
class ScriptTarget;

// ASSetPropFlags bits.
namespace prop {
enum : uint8_t { DontEnum = 1, DontDelete = 2, ReadOnly = 4 };
}

struct Property {
    std::string name; // as first written
    Value value;
    Object* getter = nullptr; // addProperty
    Object* setter = nullptr;
    uint8_t flags = 0;
};

class Object {
public:
    enum class Class : uint8_t { Object, Array, Function, Clip, Boxed, Date, Other };
    explicit Object(Class c = Class::Object) : cls(c) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const Class cls;
    Object* proto = nullptr; // __proto__
    // Names compare without regard to case before SWF 7; set by the heap.
    bool caseSensitive = true;

    // Own properties only; null when absent.
    Property* Find(const std::string& name);
    // Creates or overwrites an own property (flags kept on overwrite unless given).
    Property& Put(const std::string& name, const Value& v, uint8_t flags = 0);
    bool Remove(const std::string& name, bool force = false);
    // Own property names in the order for-in gives them (newest first),
    // enumerable ones only unless `all`.
    void OwnNames(std::vector<std::string>& out, bool all = false) const;
    size_t PropertyCount() const { return live_; }

    // GC: mark what this object references.
    virtual void Trace(std::vector<Object*>& work) const;
    bool marked = false;

    // Per-kind members that are not stored properties (array length and
    // indices, clip properties and children); true when handled.
    virtual bool GetSpecial(Vm&, const std::string&, Value&) { return false; }
    virtual bool SetSpecial(Vm&, const std::string&, const Value&) { return false; }
    virtual void SpecialNames(std::vector<std::string>&) const {}

    // watch(): name -> callback and its user data.
    struct Watch {
        Object* callback;
        Value data;
    };
    std::unique_ptr<std::unordered_map<std::string, Watch>> watches;

    // A primitive wrapped by new Number/String/Boolean, the time of a Date.
    Value primitive;

private:
    std::string Key(const std::string& name) const;
    int IndexOf(const std::string& key) const;
    std::vector<Property> props_;
    std::vector<std::string> keys_;              // parallel to props_; empty key: deleted slot
    std::unordered_map<std::string, int> index_; // once there are many
    size_t live_ = 0;
};

class ArrayObject : public Object {
public:
    ArrayObject() : Object(Class::Array) {}
    std::vector<Value> items;

    void Trace(std::vector<Object*>& work) const override;
    bool GetSpecial(Vm& vm, const std::string& name, Value& out) override;
    bool SetSpecial(Vm& vm, const std::string& name, const Value& v) override;
    void SpecialNames(std::vector<std::string>& out) const override;
};

// "12" -> 12; -1 for names that are not array indices.
int64_t ArrayIndex(const std::string& name);

using NativeFn = Value (*)(Vm& vm, const Value& self, std::span<const Value> args);

// What a DefineFunction or DefineFunction2 made: its code and the scope it
// closes over.
struct ScriptFunction {
    std::string name;
    std::span<const uint8_t> body;
    std::shared_ptr<const std::vector<std::string>> pool;
    struct Param {
        uint8_t reg = 0; // 0: an ordinary local
        std::string name;
    };
    std::vector<Param> params;
    bool v2 = false;
    uint8_t registerCount = 0;
    uint16_t flags = 0;
    std::vector<Object*> scope; // outermost first
    Object* definingClip = nullptr;
};

class FunctionObject : public Object {
public:
    explicit FunctionObject(NativeFn n, std::string nativeName = {})
        : Object(Class::Function), native(n), name(std::move(nativeName)) {}
    explicit FunctionObject(std::unique_ptr<ScriptFunction> s) : Object(Class::Function), script(std::move(s)) {}
    NativeFn native = nullptr;
    std::unique_ptr<ScriptFunction> script;
    std::string name;
    // A native constructor builds its own object (Array, Date) rather than
    // initialising the one NewObject made.
    bool constructsItself = false;
    // A name the player knows but does not implement: calls are reported.
    bool isStub = false;

    void Trace(std::vector<Object*>& work) const override;
};

// `super` inside a method or constructor. `home` is the prototype the
// running function was found on (a constructor's: its class prototype);
// super.m() looks from the prototype above it, super() calls home's
// __constructor__, the superclass that Extends recorded. Both keep this.
class SuperObject : public Object {
public:
    SuperObject(Object* h, Value s) : Object(Class::Other), home(h), self(std::move(s)) {}
    Object* home;
    Value self;
    void Trace(std::vector<Object*>& work) const override;
};

// The script side of a movie clip: its variables are this object's
// properties; the clip's own properties and children are special members.
// The reference holds the clip itself, so renaming does not break it; once
// the clip is gone it resolves its last path again, as the player does.
class ClipObject : public Object {
public:
    explicit ClipObject(ScriptTarget* t);
    ~ClipObject() override;
    // The live clip, or the one now at the path this clip had; null if none.
    ScriptTarget* Target(Vm& vm);
    ScriptTarget* Attached() const { return target_; }
    // The clip is going away (its destructor calls this; no virtual calls).
    void Detach();
    // Keeps the path for later: the clip is being removed.
    void RememberPath();

    bool GetSpecial(Vm& vm, const std::string& name, Value& out) override;
    bool SetSpecial(Vm& vm, const std::string& name, const Value& v) override;
    void SpecialNames(std::vector<std::string>& out) const override;

private:
    ScriptTarget* target_;
    std::string lastPath_;
};

} // namespace axplayer::avm1
