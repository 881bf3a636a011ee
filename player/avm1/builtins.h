#pragma once
// The built-in classes and functions of the global object, each family in
// a file of its own; InstallBuiltins puts them all on a new Vm.
#include <span>
#include <string>

#include "avm1/vm.h"

namespace axplayer::avm1 {

void InstallBuiltins(Vm& vm);

void InstallObjectBuiltins(Vm& vm);                     // Object, Function, ASSetPropFlags, Error
void InstallGlobalFunctions(Vm& vm);                    // parseInt, isNaN, setInterval, escape, ...
void InstallArrayBuiltins(Vm& vm);                      // Array
void InstallStringBuiltins(Vm& vm);                     // String, Number, Boolean
void InstallMathBuiltins(Vm& vm);                       // Math, Date
void InstallInputBuiltins(Vm& vm);                      // Key, Mouse, Stage, System, AsBroadcaster
void InstallDataBuiltins(Vm& vm);                       // LoadVars, SharedObject, Color
void InstallXmlBuiltins(Vm& vm);                        // XMLNode, XML
void InstallClipBindings(Vm& vm);                       // MovieClip
void InstallDrawingBindings(Vm& vm, Object* clipProto); // beginFill, lineTo, ...
void InstallSoundBuiltins(Vm& vm);                      // Sound

// A row of a built-in's method table.
using NativeMethod = Vm::NativeMethodEntry;

inline Value Arg(std::span<const Value> args, size_t i) { return i < args.size() ? args[i] : Value(); }
// The send method argument of the loading functions: "GET", "POST" or none.
inline SendMethod SendMethodOf(Vm& vm, const Value& v) {
    std::string m = vm.ToString(v);
    return EqualsNoCase(m, "GET") ? SendMethod::Get : EqualsNoCase(m, "POST") ? SendMethod::Post : SendMethod::None;
}
// load(url) of LoadVars and XML: reads the url through the host and calls
// self.onData(text) on the next frame.
Value LoadText(Vm& vm, const Value& self, std::span<const Value> args);
// addListener and removeListener of the broadcasters (Key, Mouse, Stage,
// text fields, ...): the listeners live in the object's hidden _listeners.
Value AddListener(Vm& vm, const Value& self, std::span<const Value> args);
Value RemoveListener(Vm& vm, const Value& self, std::span<const Value> args);
// A class: the constructor function on _global, its prototype object and
// the prototype's hidden constructor link.
FunctionObject* DefineClass(Vm& vm, const std::string& name, NativeFn ctor, Object* proto);
// The object a native method was called on, when it is of class `c`.
template <class T = Object> T* SelfAs(const Value& self, Object::Class c) {
    Object* o = self.AsObject();
    return o && o->cls == c ? static_cast<T*>(o) : nullptr;
}

} // namespace axplayer::avm1
