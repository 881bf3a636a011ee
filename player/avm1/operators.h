#pragma once
// The value operators whose rules depend on the SWF version: Add2's
// string-or-number choice, the loose and strict equalities and the
// ordering comparisons (strings against strings, else numbers).
#include "avm1/value.h"

namespace axplayer::avm1 {

class Vm;

Value Add2(Vm& vm, const Value& a, const Value& b);
bool LooseEquals(Vm& vm, const Value& a, const Value& b);
bool StrictEquals(const Value& a, const Value& b);
// a < b: true, false, or undefined when either side is NaN.
Value LessThan(Vm& vm, const Value& a, const Value& b);

} // namespace axplayer::avm1
