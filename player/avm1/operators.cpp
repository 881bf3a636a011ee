/*
 * Implements the operators that convert their operands before comparing or adding: addition that
 * joins strings when either side becomes a string, loose and strict equality, and less-than.
 * Conversions go through the Vm's ToPrimitive and the Value's ToNumber/ToString, which are given
 * vm.version, so the SWF version decides how the operands read.
 */
#include "avm1/operators.h"

#include <cmath>

#include "avm1/vm.h"

namespace axplayer::avm1 {

Value Add2(Vm& vm, const Value& a, const Value& b) {
    Value pa = vm.ToPrimitive(a), pb = vm.ToPrimitive(b);
    // If either primitive is a string, the addition becomes a concatenation: 1 + "2" gives "12",
    // while 1 + true gives 2.
    if (pa.IsString() || pb.IsString()) {
        std::string sa = pa.ToString(vm.version), sb = pb.ToString(vm.version);
        // The combined length goes to the Vm's check before the joined string is built.
        vm.CheckStringLength(sa.size() + sb.size());
        return Value::String(sa + sb);
    }
    return Value::Number(pa.ToNumber(vm.version) + pb.ToNumber(vm.version));
}

bool LooseEquals(Vm& vm, const Value& a, const Value& b) {
    using K = Value::Kind;
    K ka = a.GetKind(), kb = b.GetKind();
    // Null and undefined equal each other and nothing else, so null == 0 is false.
    if (a.IsNullish() || b.IsNullish()) return a.IsNullish() && b.IsNullish();
    if (ka == kb) {
        switch (ka) {
        case K::String:
            return a.Str() == b.Str();
        case K::Object:
            return a.AsObject() == b.AsObject();
        default:
            // Any other kind that both sides share compares through Num(), where NaN is unequal to
            // itself.
            return a.Num() == b.Num();
        }
    }
    if (ka == K::Object || kb == K::Object) {
        // A clip compares by its path, other objects by their primitive.
        Value pa = vm.ToPrimitive(a), pb = vm.ToPrimitive(b);
        // If a side is still an object after conversion, the result is false; otherwise the
        // recursion sees only primitives, so it ends.
        if (pa.IsObject() || pb.IsObject()) return false;
        return LooseEquals(vm, pa, pb);
    }
    // Mixed primitives compare as numbers: "3" == 3 turns "3" into 3.
    return a.ToNumber(vm.version) == b.ToNumber(vm.version);
}

bool StrictEquals(const Value& a, const Value& b) {
    if (a.GetKind() != b.GetKind()) return false;
    switch (a.GetKind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null:
        return true;
    case Value::Kind::String:
        return a.Str() == b.Str();
    case Value::Kind::Object:
        return a.AsObject() == b.AsObject();
    default:
        return a.Num() == b.Num();
    }
}

Value LessThan(Vm& vm, const Value& a, const Value& b) {
    Value pa = vm.ToPrimitive(a), pb = vm.ToPrimitive(b);
    if (pa.IsString() && pb.IsString()) return Value::Bool(pa.Str() < pb.Str());
    double x = pa.ToNumber(vm.version), y = pb.ToNumber(vm.version);
    // NaN on either side, as in "a" < 1, gives an empty (undefined) Value rather than false.
    if (std::isnan(x) || std::isnan(y)) return {};
    return Value::Bool(x < y);
}

} // namespace axplayer::avm1
