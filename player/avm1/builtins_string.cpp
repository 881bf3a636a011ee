// String, Number and Boolean: conversion functions, wrapper objects and
// their methods. Characters are counted as script_chars.h says.
#include <cmath>

#include "avm1/builtins.h"
#include "avm1/script_chars.h"

namespace axplayer::avm1 {

namespace {

// new String(...) initialises the object NewObject made; String(...) converts.
Object* Constructing(Vm&, const Value& self, Object* proto) {
    // Provides the String, Number and Boolean constructors and their prototype methods. Called as
    // functions, the constructors convert. When Constructing recognises a freshly made instance,
    // they store the converted value in that object's primitive slot instead. Methods read their
    // subject through Primitive, so wrapped and bare values behave alike, and string methods count
    // characters through ScriptChars built for the VM's version.
    Object* o = self.AsObject();
    return o && o->cls == Object::Class::Object && o->proto == proto && o->primitive.IsUndefined() ? o : nullptr;
}

// The primitive a method works on: the wrapped one, or `self` itself.
Value Primitive(const Value& self) {
    Object* o = self.AsObject();
    // An undefined primitive slot means self is no wrapper and is used directly.
    return o && !o->primitive.IsUndefined() ? o->primitive : self;
}

std::string Text(Vm& vm, const Value& self) { return vm.ToString(Primitive(self)); }

Value StringCtor(Vm& vm, const Value& self, std::span<const Value> args) {
    // String() with no argument gives the empty string.
    Value s = Value::String(args.empty() ? "" : vm.ToString(args[0]));
    if (Object* o = Constructing(vm, self, vm.stringProto)) {
        o->primitive = s;
        return self;
    }
    return s;
}

Value StringValue(Vm& vm, const Value& self, std::span<const Value>) { return Value::String(Text(vm, self)); }

// The characters a method works on (see script_chars.h).
ScriptChars Chars(Vm& vm, const Value& self) { return ScriptChars(Text(vm, self), vm.version); }

Value CharAt(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptChars s = Chars(vm, self);
    // NaN fails the negated test too, so it gives the empty string like any out-of-range index.
    double i = std::trunc(vm.ToNumber(Arg(args, 0)));
    if (!(i >= 0 && i < double(s.size()))) return Value::String("");
    return Value::String(s.Slice(size_t(i), size_t(i) + 1));
}

Value CharCodeAt(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptChars s = Chars(vm, self);
    double i = std::trunc(vm.ToNumber(Arg(args, 0)));
    // NaN and out-of-range indexes give NaN.
    if (!(i >= 0 && i < double(s.size()))) return Value::Number(std::nan(""));
    return Value::Number(s[size_t(i)]);
}

Value Concat(Vm& vm, const Value& self, std::span<const Value> args) {
    std::string s = Text(vm, self);
    for (const Value& v : args) {
        s += vm.ToString(v);
        // The length limit is checked after each appended argument, not only at the end.
        vm.CheckStringLength(s.size());
    }
    return Value::String(s);
}

Value IndexOf(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptChars s = Chars(vm, self), what(vm.ToString(Arg(args, 0)), vm.version);
    double from = args.size() > 1 ? std::trunc(vm.ToNumber(args[1])) : 0;
    // Negative and NaN starts become 0. A start equal to the length is still searched, so
    // "ab".indexOf("", 2) gives 2.
    if (!(from >= 0)) from = 0;
    if (from > double(s.size())) return Value::Number(-1);
    size_t at = s.Units().find(what.Units(), size_t(from));
    return Value::Number(at == std::u16string::npos ? -1 : double(at));
}

Value LastIndexOf(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptChars s = Chars(vm, self), what(vm.ToString(Arg(args, 0)), vm.version);
    size_t from = std::u16string::npos;
    if (args.size() > 1) {
        // A negative start finds nothing, while NaN or a start at or past the end searches the
        // whole string.
        double d = std::trunc(vm.ToNumber(args[1]));
        if (d < 0) return Value::Number(-1);
        if (d < double(s.size())) from = size_t(d);
    }
    size_t at = s.Units().rfind(what.Units(), from);
    return Value::Number(at == std::u16string::npos ? -1 : double(at));
}

// Turns a position argument into an offset in 0..size. NaN gives 0. Negatives count back from the
// end when negativeFromEnd is set and clamp to 0 otherwise, so with size 5, -2 gives 3 or 0.
size_t Index(Vm& vm, const Value& v, size_t size, bool negativeFromEnd) {
    double d = std::trunc(vm.ToNumber(v));
    if (std::isnan(d)) return 0;
    if (d < 0) d = negativeFromEnd ? std::max(0.0, double(size) + d) : 0;
    return size_t(std::min(d, double(size)));
}

Value Slice(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptChars s = Chars(vm, self);
    size_t b = Index(vm, Arg(args, 0), s.size(), true);
    size_t e = Arg(args, 1).IsUndefined() ? s.size() : Index(vm, args[1], s.size(), true);
    return Value::String(s.Slice(b, e));
}

Value Substring(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptChars s = Chars(vm, self);
    size_t b = Index(vm, Arg(args, 0), s.size(), false);
    size_t e = Arg(args, 1).IsUndefined() ? s.size() : Index(vm, args[1], s.size(), false);
    // substring accepts its two bounds in either order.
    if (b > e) std::swap(b, e);
    return Value::String(s.Slice(b, e));
}

Value Substr(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptChars s = Chars(vm, self);
    size_t b = Index(vm, Arg(args, 0), s.size(), true);
    // A missing length takes the rest of the string, and a zero, negative or NaN length gives the
    // empty string.
    double n = Arg(args, 1).IsUndefined() ? double(s.size()) : std::trunc(vm.ToNumber(args[1]));
    if (!(n > 0)) return Value::String("");
    // "hello".substr(-3, 2) has b = 2 and n = 2, giving "ll".
    return Value::String(s.Slice(b, b + size_t(std::min(n, double(s.size() - b)))));
}

Value Split(Vm& vm, const Value& self, std::span<const Value> args) {
    ScriptChars s = Chars(vm, self);
    ArrayObject* out = vm.NewArray();
    // With no separator, the result is the whole string as its only element.
    if (Arg(args, 0).IsUndefined()) {
        out->items.push_back(Value::String(s.Slice(0, s.size())));
        return Value::From(out);
    }
    ScriptChars sep(vm.ToString(args[0]), vm.version);
    // The limit caps the number of elements, and a NaN limit fails every room() test, giving an
    // empty array.
    double limit = args.size() > 1 && !args[1].IsUndefined() ? vm.ToNumber(args[1]) : 4294967295.0;
    auto room = [&] { return double(out->items.size()) < limit; };
    if (sep.size() == 0) {
        // An empty separator splits the string into single characters.
        for (size_t i = 0; i < s.size() && room(); ++i) out->items.push_back(Value::String(s.Slice(i, i + 1)));
        return Value::From(out);
    }
    size_t start = 0;
    while (room()) {
        size_t at = s.Units().find(sep.Units(), start);
        out->items.push_back(Value::String(s.Slice(start, at == std::u16string::npos ? s.size() : at)));
        if (at == std::u16string::npos) break;
        // Adjacent separators give empty elements: "a,,b" gives a, an empty string and b.
        start = at + sep.size();
    }
    return Value::From(out);
}

Value ToLower(Vm& vm, const Value& self, std::span<const Value>) { return Value::String(Chars(vm, self).LowerCase()); }

Value ToUpper(Vm& vm, const Value& self, std::span<const Value>) { return Value::String(Chars(vm, self).UpperCase()); }

Value FromCharCode(Vm& vm, const Value&, std::span<const Value> args) {
    std::string s;
    // Version 6 and later keep the low 16 bits of each code and drop zeros, so 65601 becomes A.
    if (vm.version >= 6) {
        // Units of UTF-16, so that a surrogate pair given as two codes joins.
        std::u16string units;
        for (const Value& v : args)
            if (char16_t c = char16_t(uint32_t(ToInt32(vm.ToNumber(v))) & 0xFFFF)) units += c;
        s = ScriptChars::Utf8(units);
    } else {
        for (const Value& v : args) s += ScriptChars::FromCode(uint32_t(ToInt32(vm.ToNumber(v))), vm.version, true);
    }
    return vm.MakeString(s);
}

// ---- Number

Value NumberCtor(Vm& vm, const Value& self, std::span<const Value> args) {
    Value n = Value::Number(args.empty() ? 0 : vm.ToNumber(args[0]));
    if (Object* o = Constructing(vm, self, vm.numberProto)) {
        o->primitive = n;
        return self;
    }
    return n;
}

Value NumberToStringMethod(Vm& vm, const Value& self, std::span<const Value> args) {
    double d = vm.ToNumber(Primitive(self));
    // Radix 10, radixes outside 2..36, and NaN or infinite numbers all print in decimal.
    int radix = Arg(args, 0).IsUndefined() ? 10 : ToInt32(vm.ToNumber(args[0]));
    if (radix == 10 || radix < 2 || radix > 36 || !std::isfinite(d)) return Value::String(NumberToString(d));
    // Other radixes print the integer part, as the player does.
    bool negative = d < 0;
    // The magnitude is capped at 1.8e19 to fit uint64_t. (255).toString(16) gives ff, and
    // (-10.7).toString(2) gives -1010.
    auto v = uint64_t(std::min(std::fabs(std::trunc(d)), 1.8e19));
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % uint64_t(radix)]);
        v /= uint64_t(radix);
    } while (v);
    return Value::String(negative ? "-" + digits : digits);
}

Value NumberValueOf(Vm& vm, const Value& self, std::span<const Value>) {
    return Value::Number(vm.ToNumber(Primitive(self)));
}

// ---- Boolean

Value BooleanCtor(Vm& vm, const Value& self, std::span<const Value> args) {
    // Boolean() with no argument is false.
    Value b = Value::Bool(!args.empty() && vm.ToBool(args[0]));
    if (Object* o = Constructing(vm, self, vm.booleanProto)) {
        o->primitive = b;
        return self;
    }
    return b;
}

Value BooleanToString(Vm&, const Value& self, std::span<const Value>) {
    return Value::String(Primitive(self).ToBool(7) ? "true" : "false");
}

Value BooleanValueOf(Vm&, const Value& self, std::span<const Value>) { return Value::Bool(Primitive(self).ToBool(7)); }

} // namespace

void InstallStringBuiltins(Vm& vm) {
    vm.stringProto = vm.NewObject();
    const NativeMethod strings[] = {{"toString", StringValue},    {"valueOf", StringValue}, {"charAt", CharAt},
                                    {"charCodeAt", CharCodeAt},   {"concat", Concat},       {"indexOf", IndexOf},
                                    {"lastIndexOf", LastIndexOf}, {"slice", Slice},         {"substring", Substring},
                                    {"substr", Substr},           {"split", Split},         {"toLowerCase", ToLower},
                                    {"toUpperCase", ToUpper}};
    vm.Methods(vm.stringProto, strings);
    FunctionObject* string = DefineClass(vm, "String", StringCtor, vm.stringProto);
    vm.Method(string, "fromCharCode", FromCharCode);

    vm.numberProto = vm.NewObject();
    vm.Method(vm.numberProto, "toString", NumberToStringMethod);
    vm.Method(vm.numberProto, "valueOf", NumberValueOf);
    FunctionObject* number = DefineClass(vm, "Number", NumberCtor, vm.numberProto);
    const std::pair<const char*, double> constants[] = {{"MAX_VALUE", 1.7976931348623157e308},
                                                        {"MIN_VALUE", 4.9406564584124654e-324},
                                                        {"NaN", std::nan("")},
                                                        {"NEGATIVE_INFINITY", -HUGE_VAL},
                                                        {"POSITIVE_INFINITY", HUGE_VAL}};
    // The constants sit on the Number constructor itself as ReadOnly and DontEnum.
    for (auto [name, v] : constants) number->Put(name, Value::Number(v), prop::DontEnum | prop::ReadOnly);

    vm.booleanProto = vm.NewObject();
    vm.Method(vm.booleanProto, "toString", BooleanToString);
    vm.Method(vm.booleanProto, "valueOf", BooleanValueOf);
    DefineClass(vm, "Boolean", BooleanCtor, vm.booleanProto);
}

} // namespace axplayer::avm1
