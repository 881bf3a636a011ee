// Array: construction, the mutators, join and the sorts with their flags.
#include <cctype>
#include <cmath>
#include <functional>

#include "avm1/builtins.h"
#include "avm1/operators.h"

namespace axplayer::avm1 {

namespace {

// Bit flags that a script combines with |. For example, Array.NUMERIC | Array.DESCENDING is 18.
// InstallArrayBuiltins publishes them as read-only constants on the Array constructor.
enum SortFlag { CaseInsensitive = 1, Descending = 2, UniqueSort = 4, ReturnIndexedArray = 8, Numeric = 16 };

// Null when the receiver is not an Array object. Every method below checks for that first, and
// Concat treats it as an empty array.
ArrayObject* Self(const Value& self) { return SelfAs<ArrayObject>(self, Object::Class::Array); }

// A length in a double, so that no script number is cut to fit before the check.
void CheckLength(Vm& vm, double n) {
    // Throws ScriptAbort so the script stops before the vector grows past the limit. Callers pass
    // the size the array would reach, not the number of items being added.
    if (n > double(vm.limits.maxArrayLength)) throw ScriptAbort("array longer than the limit");
}

// new Array(n) with one number makes n undefined slots and truncates a fraction, so 3.7 gives 3. A
// single negative, NaN or infinite number leaves the array empty. Any other arguments become the
// items in order.
Value ArrayCtor(Vm& vm, const Value&, std::span<const Value> args) {
    ArrayObject* a = vm.NewArray();
    if (args.size() == 1 && args[0].IsNumber()) {
        double n = args[0].Num();
        if (n >= 0 && std::isfinite(n)) {
            CheckLength(vm, n);
            a->items.resize(size_t(n));
        }
    } else {
        a->items.assign(args.begin(), args.end());
    }
    return Value::From(a);
}

// Appends every argument in order and returns the new length, after checking the length the array
// would reach.
Value Push(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* a = Self(self);
    if (!a) return {};
    CheckLength(vm, a->items.size() + args.size());
    a->items.insert(a->items.end(), args.begin(), args.end());
    return Value::Number(double(a->items.size()));
}

// On an empty array or a non-array this returns undefined and changes nothing.
Value Pop(Vm&, const Value& self, std::span<const Value>) {
    ArrayObject* a = Self(self);
    if (!a || a->items.empty()) return {};
    Value v = a->items.back();
    a->items.pop_back();
    return v;
}

Value Shift(Vm&, const Value& self, std::span<const Value>) {
    ArrayObject* a = Self(self);
    if (!a || a->items.empty()) return {};
    Value v = a->items.front();
    // Erasing the front moves every remaining item down one place.
    a->items.erase(a->items.begin());
    return v;
}

Value Unshift(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* a = Self(self);
    if (!a) return {};
    CheckLength(vm, a->items.size() + args.size());
    // The arguments go in as one block at the front and keep their order: [c].unshift(a, b) gives
    // [a, b, c] and returns 3.
    a->items.insert(a->items.begin(), args.begin(), args.end());
    return Value::Number(double(a->items.size()));
}

// A start or end index as slice and splice read them: negative from the end.
size_t Clamp(Vm& vm, const Value& v, size_t size, size_t fallback) {
    // Undefined means the argument was left out, so the caller's fallback applies. For size 5, -2
    // gives 3, -10 gives 0, 7 gives 5 and NaN gives 0.
    if (v.IsUndefined()) return fallback;
    double d = vm.ToNumber(v);
    if (std::isnan(d)) return 0;
    d = std::trunc(d);
    if (d < 0) d = std::max(0.0, double(size) + d);
    return size_t(std::min(d, double(size)));
}

Value Slice(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* a = Self(self);
    if (!a) return {};
    size_t n = a->items.size();
    size_t b = Clamp(vm, Arg(args, 0), n, 0), e = Clamp(vm, Arg(args, 1), n, n);
    std::vector<Value> out;
    // An empty or inverted range (b >= e) yields an empty new array. The source array is never
    // changed.
    if (b < e) out.assign(a->items.begin() + long(b), a->items.begin() + long(e));
    return Value::From(vm.NewArray(std::move(out)));
}

Value Splice(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* a = Self(self);
    if (!a || args.empty()) return {};
    size_t n = a->items.size();
    size_t start = Clamp(vm, args[0], n, 0);
    // Without a count, everything from start to the end is removed.
    size_t count = n - start;
    if (args.size() > 1) {
        double c = vm.ToNumber(args[1]);
        // A NaN or negative count removes nothing, and a count past the end is cut to what
        // remains, so start + count never passes n.
        count = std::isnan(c) || c < 0 ? 0 : size_t(std::min(std::trunc(c), double(n - start)));
    }
    // Example: on [a, b, c, d], splice(1, 2, x) copies [b, c] here, erases them and inserts x.
    // That leaves [a, x, d] and returns [b, c].
    std::vector<Value> removed(a->items.begin() + long(start), a->items.begin() + long(start + count));
    a->items.erase(a->items.begin() + long(start), a->items.begin() + long(start + count));
    if (args.size() > 2) {
        // The limit is checked against the size after the removal, with every argument from the
        // third on counted as a new item.
        CheckLength(vm, a->items.size() + args.size() - 2);
        a->items.insert(a->items.begin() + long(start), args.begin() + 2, args.end());
    }
    return Value::From(vm.NewArray(std::move(removed)));
}

Value Concat(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* a = Self(self);
    // The items are copied, so the receiver is never changed.
    std::vector<Value> out = a ? a->items : std::vector<Value>{};
    for (const Value& v : args) {
        // An array argument is flattened one level. Any other value, including an object that is
        // not an array, is added as one item.
        if (auto* other = dynamic_cast<ArrayObject*>(v.AsObject()))
            out.insert(out.end(), other->items.begin(), other->items.end());
        else
            out.push_back(v);
        // Checked after each argument, so a run of large arrays stops as soon as the total passes
        // the limit.
        CheckLength(vm, out.size());
    }
    return Value::From(vm.NewArray(std::move(out)));
}

Value Join(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* a = Self(self);
    if (!a) return {};
    // Only an omitted or undefined separator gives the comma. Null is converted to its string like
    // any other value.
    std::string sep = Arg(args, 0).IsUndefined() ? "," : vm.ToString(args[0]);
    std::string out;
    for (size_t i = 0; i < a->items.size(); ++i) {
        if (i) out += sep;
        const Value& v = a->items[i];
        // Holes and undefined print as "undefined" from SWF 7 on, empty before.
        out += vm.ToString(v);
        // Checked after each item, so a huge result aborts early instead of after the whole string
        // is built.
        vm.CheckStringLength(out.size());
    }
    return Value::String(out);
}

// Same as join() with no arguments, so the items are separated by commas.
Value ToStringMethod(Vm& vm, const Value& self, std::span<const Value>) { return Join(vm, self, {}); }

Value Reverse(Vm&, const Value& self, std::span<const Value>) {
    // Reverses in place and returns the receiver, even when it is not an array.
    if (ArrayObject* a = Self(self)) std::reverse(a->items.begin(), a->items.end());
    return self;
}

// Merge sort: a script comparator may be inconsistent, which must not
// break the sort (std::sort would read out of bounds).
template <class Less> void MergeSort(std::vector<size_t>& v, Less less) {
    // Bottom-up: runs of width 1, 2, 4, ... are merged from v into tmp, then the buffers swap, so
    // v holds the result after the last pass.
    std::vector<size_t> tmp(v.size());
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            // At the tail, mid and hi are cut to the size, so a last run with no partner is copied
            // through unchanged.
            size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            // The right run is taken only when it is strictly less, so equal items keep their
            // order and the sort is stable.
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
            while (i < mid) tmp[k++] = v[i++];
            while (j < hi) tmp[k++] = v[j++];
        }
        v.swap(tmp);
    }
}

// -1, 0, 1 comparing two values under the sort flags.
int CompareValues(Vm& vm, const Value& a, const Value& b, int flags) {
    // NaN sorts after every number, and two NaNs count as equal. Comparing NaN with 3 gives 1, so
    // NaN goes last in ascending order.
    if (flags & Numeric) {
        double x = vm.ToNumber(a), y = vm.ToNumber(b);
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : std::isnan(x) ? 1 : -1;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Without NUMERIC the comparison is by string bytes, so 10 sorts before 9 because "1" < "9".
    std::string x = vm.ToString(a), y = vm.ToString(b);
    if (flags & CaseInsensitive) {
        // Folds case one byte at a time, so a character of several bytes is not folded as a whole.
        for (char& c : x) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : y) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

// Sorts the items by `compare` (negative, zero, positive) with the flags.
Value SortWith(Vm& vm, ArrayObject* a, int flags, const std::function<int(const Value&, const Value&)>& compare) {
    // The sort moves indices, not values, so the original positions are still known for
    // RETURNINDEXEDARRAY.
    std::vector<size_t> order(a->items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    bool tie = false;
    const std::vector<Value>& items = a->items;
    MergeSort(order, [&](size_t x, size_t y) {
        int c = compare(items[x], items[y]);
        // A single comparison that finds two items equal marks a tie, which is all that UNIQUESORT
        // looks at.
        if (c == 0) tie = true;
        // DESCENDING flips the test instead of reversing the result afterwards, so equal items
        // still keep their original order.
        return (flags & Descending) ? c > 0 : c < 0;
    });
    // With UNIQUESORT and any equal pair, the array is left unsorted and 0 is returned.
    if ((flags & UniqueSort) && tie) return Value::Number(0);
    // Returns the new order as an array of original indices and leaves the items untouched.
    // Sorting [c, a, b] this way gives [1, 2, 0].
    if (flags & ReturnIndexedArray) {
        std::vector<Value> idx;
        for (size_t i : order) idx.push_back(Value::Number(double(i)));
        return Value::From(vm.NewArray(std::move(idx)));
    }
    std::vector<Value> sorted;
    sorted.reserve(order.size());
    for (size_t i : order) sorted.push_back(items[i]);
    // The array changes only here, after the sort has finished.
    a->items = std::move(sorted);
    return Value::From(a);
}

Value Sort(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* a = Self(self);
    if (!a) return {};
    Value fn = Arg(args, 0);
    // sort(fn, flags) reads the flags from the second argument, and sort(flags) reads them from
    // the first, as in sort(Array.NUMERIC).
    bool hasFn = dynamic_cast<FunctionObject*>(fn.AsObject()) != nullptr;
    int flags = ToInt32(vm.ToNumber(Arg(args, hasFn ? 1 : 0)));
    if (!hasFn && Arg(args, 0).IsUndefined()) flags = 0;
    if (hasFn)
        return SortWith(vm, a, flags, [&](const Value& x, const Value& y) {
            Value pair[] = {x, y};
            // The comparator is called with undefined as this, and only the sign of its result is
            // used. A NaN result counts as 0, meaning equal.
            double c = vm.ToNumber(vm.Call(fn, Value(), pair));
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        });
    return SortWith(vm, a, flags, [&](const Value& x, const Value& y) { return CompareValues(vm, x, y, flags); });
}

// sortOn("name", flags) or sortOn(["a", "b"], [flagsA, flagsB]).
Value SortOn(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* a = Self(self);
    if (!a) return {};
    std::vector<std::string> fields;
    std::vector<int> fieldFlags;
    if (auto* list = dynamic_cast<ArrayObject*>(Arg(args, 0).AsObject()))
        for (const Value& v : list->items) fields.push_back(vm.ToString(v));
    else
        fields.push_back(vm.ToString(Arg(args, 0)));
    int flags = 0;
    if (auto* list = dynamic_cast<ArrayObject*>(Arg(args, 1).AsObject())) {
        for (const Value& v : list->items) fieldFlags.push_back(ToInt32(vm.ToNumber(v)));
    } else {
        flags = ToInt32(vm.ToNumber(Arg(args, 1)));
    }
    // Fields without flags of their own take the single flags number. sortOn("age", 18) gives age
    // the flags 18, numeric and descending. When the flags came as an array, missing entries get
    // 0.
    fieldFlags.resize(fields.size(), flags);
    // Only UNIQUESORT and RETURNINDEXEDARRAY reach SortWith. Each field's own flags, DESCENDING
    // included, apply inside the comparator, which moves to the next field only on a tie.
    return SortWith(vm, a, flags & (UniqueSort | ReturnIndexedArray), [&](const Value& x, const Value& y) {
        for (size_t i = 0; i < fields.size(); ++i) {
            // Each field is looked up again on both items at every comparison.
            int c = CompareValues(vm, vm.GetMember(x, fields[i]), vm.GetMember(y, fields[i]), fieldFlags[i]);
            if (fieldFlags[i] & Descending) c = -c;
            if (c) return c;
        }
        return 0;
    });
}

} // namespace

void InstallArrayBuiltins(Vm& vm) {
    vm.arrayProto = vm.NewObject();
    Object* p = vm.arrayProto;
    const NativeMethod fns[] = {{"push", Push},       {"pop", Pop},     {"shift", Shift},
                                {"unshift", Unshift}, {"slice", Slice}, {"splice", Splice},
                                {"concat", Concat},   {"join", Join},   {"toString", ToStringMethod},
                                {"reverse", Reverse}, {"sort", Sort},   {"sortOn", SortOn}};
    vm.Methods(p, fns);
    FunctionObject* ctor = DefineClass(vm, "Array", ArrayCtor, p);
    ctor->constructsItself = true;
    const std::pair<const char*, int> constants[] = {{"CASEINSENSITIVE", CaseInsensitive},
                                                     {"DESCENDING", Descending},
                                                     {"UNIQUESORT", UniqueSort},
                                                     {"RETURNINDEXEDARRAY", ReturnIndexedArray},
                                                     {"NUMERIC", Numeric}};
    // The sort flags become read-only, non-enumerable properties of the Array function, so
    // Array.NUMERIC reads 16.
    for (auto [name, v] : constants) ctor->Put(name, Value::Number(v), prop::DontEnum | prop::ReadOnly);
}

} // namespace axplayer::avm1
