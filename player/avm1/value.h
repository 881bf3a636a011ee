#pragma once
// AVM1 values: the primitive kinds plus a movie clip reference, which is held
// as the clip's absolute target path and resolved on use (a removed clip
// simply stops resolving).
#include <cstdint>
#include <string>

namespace axplayer::avm1 {

class Value {
public:
    enum class Kind { Undefined, Null, Bool, Number, String, Clip };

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
    static Value Clip(std::string targetPath) {
        Value v(Kind::Clip);
        v.str_ = std::move(targetPath);
        return v;
    }

    Kind GetKind() const { return kind_; }
    bool IsUndefined() const { return kind_ == Kind::Undefined; }
    const std::string& ClipPath() const { return str_; }

    // Conversions as the player applies them; `swfVersion` matters for
    // undefined ("undefined" and NaN from SWF 7 on, "" and 0 before).
    double ToNumber(int swfVersion = 6) const;
    std::string ToString(int swfVersion = 6) const;
    bool ToBool(int swfVersion = 6) const;
    int32_t ToInt32() const;

private:
    explicit Value(Kind k) : kind_(k) {}
    Kind kind_ = Kind::Undefined;
    double num_ = 0;
    std::string str_;
};

std::string NumberToString(double d);

} // namespace axplayer::avm1
