// Object, Function and the property machinery scripts reach through them
// (addProperty, watch, ASSetPropFlags, registerClass), and Error.
#include <algorithm>

#include "avm1/builtins.h"

namespace axplayer::avm1 {

namespace {

// Fills Object.prototype, Function.prototype and Error with native methods, and adds global
// helpers that change property flags, watches and class links. DefineClass links each constructor
// and its prototype both ways and puts the constructor on the global object. InstallBuiltins sets
// the order: the two root prototypes and the global object exist before any installer runs, and
// InstallObjectBuiltins runs first.
Value ObjectCtor(Vm& vm, const Value& self, std::span<const Value> args) {
    Value a = Arg(args, 0);
    if (a.IsObject()) return a;
    // A plain object with at most two properties is returned as is; anything else makes a new
    // empty object.
    if (Object* o = self.AsObject(); o && o->cls == Object::Class::Object && o->PropertyCount() <= 2) return self;
    return Value::From(vm.NewObject());
}

Value ObjectToString(Vm&, const Value& self, std::span<const Value>) {
    Object* o = self.AsObject();
    if (o && o->cls == Object::Class::Function) return Value::String("[type Function]");
    return Value::String("[object Object]");
}

Value ObjectValueOf(Vm&, const Value& self, std::span<const Value>) { return self; }

Value HasOwnProperty(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = self.AsObject();
    if (!o) return Value::Bool(false);
    std::string name = vm.ToString(Arg(args, 0));
    Value dummy;
    // Names answered through GetSpecial count as own properties even though they are not stored;
    // the fetched value is discarded.
    return Value::Bool(o->Find(name) != nullptr || o->GetSpecial(vm, name, dummy));
}

Value IsPropertyEnumerable(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = self.AsObject();
    Property* p = o ? o->Find(vm.ToString(Arg(args, 0))) : nullptr;
    // Only stored properties are checked, so special names are never reported enumerable.
    return Value::Bool(p && !(p->flags & prop::DontEnum));
}

Value IsPrototypeOf(Vm&, const Value& self, std::span<const Value> args) {
    Object* o = Arg(args, 0).AsObject();
    int hops = 0;
    // The walk starts at the argument's prototype, so an object is not its own prototype. It stops
    // after 256 links so that a prototype cycle cannot loop forever.
    for (Object* p = o ? o->proto : nullptr; p && hops < 256; p = p->proto, ++hops)
        if (p == self.AsObject()) return Value::Bool(true);
    return Value::Bool(false);
}

Value AddProperty(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = self.AsObject();
    std::string name = vm.ToString(Arg(args, 0));
    auto* getter = dynamic_cast<FunctionObject*>(Arg(args, 1).AsObject());
    Value setterValue = Arg(args, 2);
    auto* setter = dynamic_cast<FunctionObject*>(setterValue.AsObject());
    // Fails when the name is empty, the getter is not a function, or the setter is neither a
    // function nor null or undefined.
    if (!o || name.empty() || !getter || (!setter && !setterValue.IsNullish())) return Value::Bool(false);
    Property& p = o->Put(name, Value());
    p.getter = getter;
    p.setter = setter;
    if (!setter) p.flags |= prop::ReadOnly;
    return Value::Bool(true);
}

Value Watch(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = self.AsObject();
    auto* fn = dynamic_cast<FunctionObject*>(Arg(args, 1).AsObject());
    if (!o || !fn) return Value::Bool(false);
    // The watch table is made on first use, and watching a name again replaces its callback and
    // data.
    if (!o->watches) o->watches = std::make_unique<std::unordered_map<std::string, Object::Watch>>();
    (*o->watches)[vm.ToString(Arg(args, 0))] = {fn, Arg(args, 2)};
    return Value::Bool(true);
}

Value Unwatch(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = self.AsObject();
    if (!o || !o->watches) return Value::Bool(false);
    // True only when a watch for that name existed and was removed.
    return Value::Bool(o->watches->erase(vm.ToString(Arg(args, 0))) != 0);
}

// Object.registerClass(linkage, ctor): clips attached under that linkage
// name get the class's prototype and run its constructor.
Value RegisterClass(Vm& vm, const Value&, std::span<const Value> args) {
    std::string linkage = vm.ToString(Arg(args, 0));
    if (linkage.empty()) return Value::Bool(false);
    // The registry is a DontEnum property of Object.prototype mapping linkage names to
    // constructors, and registering a name again replaces the earlier entry.
    Object* registry = vm.GetMember(Value::From(vm.objectProto), "__registeredClasses__").AsObject();
    if (!registry) {
        registry = vm.NewObject();
        vm.objectProto->Put("__registeredClasses__", Value::From(registry), prop::DontEnum);
    }
    registry->Put(linkage, Arg(args, 1));
    return Value::Bool(true);
}

Value FunctionCall(Vm& vm, const Value& self, std::span<const Value> args) {
    // The first argument becomes this, and the rest pass through.
    std::span<const Value> rest = args.empty() ? args : args.subspan(1);
    return vm.Call(self, Arg(args, 0), rest);
}

Value FunctionApply(Vm& vm, const Value& self, std::span<const Value> args) {
    std::vector<Value> list;
    // Only an ArrayObject supplies arguments; any other second argument calls with none.
    if (auto* a = dynamic_cast<ArrayObject*>(Arg(args, 1).AsObject())) list = a->items;
    return vm.Call(self, Arg(args, 0), list);
}

// ASSetPropFlags(obj, names, set, clear): names as an array, a
// comma-separated string, or null for all.
Value SetPropFlags(Vm& vm, const Value&, std::span<const Value> args) {
    Object* o = Arg(args, 0).AsObject();
    if (!o) return {};
    std::vector<std::string> names;
    Value list = Arg(args, 1);
    if (auto* a = dynamic_cast<ArrayObject*>(list.AsObject())) {
        for (const Value& v : a->items) names.push_back(vm.ToString(v));
    } else if (list.IsNullish()) {
        o->OwnNames(names, true);
    } else {
        std::string s = vm.ToString(list);
        size_t start = 0;
        // The <= lets a trailing comma or an empty string add an empty name: "a,b," gives a, b and
        // "".
        while (start <= s.size()) {
            size_t comma = s.find(',', start);
            if (comma == std::string::npos) comma = s.size();
            names.push_back(s.substr(start, comma - start));
            start = comma + 1;
        }
    }
    // Only the low three flag bits can change. Bits are cleared before they are set, so a bit in
    // both masks ends up set. Names with no stored property are skipped.
    auto set = uint8_t(ToInt32(vm.ToNumber(Arg(args, 2))) & 7);
    auto clear = uint8_t(ToInt32(vm.ToNumber(Arg(args, 3))) & 7);
    for (const std::string& n : names)
        if (Property* p = o->Find(n)) p->flags = uint8_t((p->flags & ~clear) | set);
    return {};
}

Value ErrorCtor(Vm& vm, const Value& self, std::span<const Value> args) {
    // Without an argument, the message is inherited from Error.prototype.
    if (!Arg(args, 0).IsUndefined()) vm.SetMember(self, "message", Value::String(vm.ToString(Arg(args, 0))));
    return {};
}

Value ErrorToString(Vm& vm, const Value& self, std::span<const Value>) {
    return Value::String(vm.ToString(vm.GetMember(self, "message")));
}

} // namespace

FunctionObject* DefineClass(Vm& vm, const std::string& name, NativeFn ctor, Object* proto) {
    FunctionObject* f = vm.NewNative(ctor, name);
    // prototype cannot be deleted, and neither link is enumerable.
    f->Put("prototype", Value::From(proto), prop::DontEnum | prop::DontDelete);
    proto->Put("constructor", Value::From(f), prop::DontEnum);
    vm.global->Put(name, Value::From(f), prop::DontEnum);
    return f;
}

void InstallObjectBuiltins(Vm& vm) {
    Object* op = vm.objectProto;
    vm.Method(op, "toString", ObjectToString);
    vm.Method(op, "valueOf", ObjectValueOf);
    vm.Method(op, "hasOwnProperty", HasOwnProperty);
    vm.Method(op, "isPropertyEnumerable", IsPropertyEnumerable);
    vm.Method(op, "isPrototypeOf", IsPrototypeOf);
    vm.Method(op, "addProperty", AddProperty);
    vm.Method(op, "watch", Watch);
    vm.Method(op, "unwatch", Unwatch);
    FunctionObject* object = DefineClass(vm, "Object", ObjectCtor, op);
    vm.Method(object, "registerClass", RegisterClass);

    Object* fp = vm.functionProto;
    vm.Method(fp, "call", FunctionCall);
    vm.Method(fp, "apply", FunctionApply);
    DefineClass(
        vm, "Function", [](Vm&, const Value& self, std::span<const Value>) { return self; }, fp);

    vm.global->Put("ASSetPropFlags", Value::From(vm.NewNative(SetPropFlags, "ASSetPropFlags")), prop::DontEnum);

    vm.errorProto = vm.NewObject();
    vm.errorProto->Put("name", Value::String("Error"), prop::DontEnum);
    vm.errorProto->Put("message", Value::String("Error"), prop::DontEnum);
    vm.Method(vm.errorProto, "toString", ErrorToString);
    DefineClass(vm, "Error", ErrorCtor, vm.errorProto);
}

void InstallBuiltins(Vm& vm) {
    // Object.prototype and Function.prototype come first: every other
    // object hangs from them.
    vm.objectProto = vm.New<Object>();
    // functionProto is chained to objectProto by hand.
    vm.functionProto = vm.New<Object>();
    vm.functionProto->proto = vm.objectProto;
    // Every installer below puts names on vm.global, so it is made before them.
    vm.global = vm.NewObject();
    InstallObjectBuiltins(vm);
    InstallGlobalFunctions(vm);
    InstallArrayBuiltins(vm);
    InstallStringBuiltins(vm);
    InstallMathBuiltins(vm);
    InstallInputBuiltins(vm);
    InstallClipBindings(vm);
    InstallDataBuiltins(vm);
    InstallSoundBuiltins(vm);
    InstallXmlBuiltins(vm);
}

} // namespace axplayer::avm1
