#pragma once
// AVM1 values: the primitive kinds and a reference to an object of the
// script heap (plain objects, arrays, functions and movie clips alike).
#include <cstddef>
#include <cstdint>
#include <string>

namespace axplayer::avm1 {

class Object;

class Value {
public:
    enum class Kind : uint8_t { Undefined, Null, Bool, Number, String, Object };

    Value() = default;
    static Value Undefined() { return {}; }
    static Value Null() { return Value(Kind::Null); }
    static Value Bool(bool b) {
        Value v(Kind::Bool);
        v.num_ = b ? 1 : 0;
        return v;
    }
    static Value Number(double d) {
        Value v(Kind::Number);
        v.num_ = d;
        return v;
    }
    static Value String(std::string s) {
        Value v(Kind::String);
        v.str_ = std::move(s);
        return v;
    }
    // Null for a null pointer.
    static Value From(Object* o) {
        if (!o) return Null();
        Value v(Kind::Object);
        v.obj_ = o;
        return v;
    }

    Kind GetKind() const { return kind_; }
    bool IsUndefined() const { return kind_ == Kind::Undefined; }
    bool IsNullish() const { return kind_ == Kind::Undefined || kind_ == Kind::Null; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsObject() const { return kind_ == Kind::Object; }
    // The object, or null for primitives.
    Object* AsObject() const { return kind_ == Kind::Object ? obj_ : nullptr; }
    // The string of a String value (empty for other kinds).
    const std::string& Str() const { return str_; }
    double Num() const { return num_; }

    // Conversions of primitives as the player applies them; objects convert
    // through the Vm (valueOf/toString), here they give NaN and "[object]".
    // `swfVersion` matters for undefined ("undefined" and NaN from SWF 7 on,
    // "" and 0 before).
    double ToNumber(int swfVersion) const;
    std::string ToString(int swfVersion) const;
    bool ToBool(int swfVersion) const;

private:
    explicit Value(Kind k) : kind_(k) {}
    Kind kind_ = Kind::Undefined;
    double num_ = 0;
    Object* obj_ = nullptr;
    std::string str_;
};

// Numbers as the player prints them: 15 significant digits, "1e+21", "1e-7".
std::string NumberToString(double d);
// String to number as Number("...") does: decimal, hex "0x..", blanks around.
double StringToNumber(const std::string& s, int swfVersion);
// ToInt32 of the bit operators.
int32_t ToInt32(double d);
// A count or an index a script gives, kept within [0, most]: what is not a
// positive finite number is 0.
size_t CountWithin(double n, size_t most);
// Names compared as SWF 6 and older compare all names, and as clip
// properties ("_x") always are.
bool EqualsNoCase(const std::string& a, const char* b);

} // namespace axplayer::avm1
