// Functions of the global object: number parsing, escaping, intervals and
// timeouts, the player's version, and loading movies into clips and levels.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "avm1/builtins.h"
#include "avm1/url_variables.h"

namespace axplayer::avm1 {

namespace {

Value ParseInt(Vm& vm, const Value&, std::span<const Value> args) {
    std::string s = vm.ToString(Arg(args, 0));
    // Radix 0 means no radix was given or it converted to 0. The radix is then decided from the
    // text below.
    int radix = args.size() > 1 ? ToInt32(vm.ToNumber(args[1])) : 0;
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    bool negative = false;
    // A single sign is allowed after the leading blanks.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // The "0x" prefix is skipped when the radix is unset or 16, so parseInt("0x1F") and
    // parseInt("1F", 16) both give 31.
    if ((radix == 0 || radix == 16) && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        radix = 16;
        i += 2;
    } else if (radix == 0 && i + 1 < s.size() && s[i] == '0') {
        radix = 8; // a leading zero reads as octal, as the player does
    }
    // With neither prefix the radix is 10. A lone "0" stays decimal because the octal test needs a
    // second character, while parseInt("012") is 10.
    if (radix == 0) radix = 10;
    // An explicit radix outside 2 to 36 gives NaN.
    if (radix < 2 || radix > 36) return Value::Number(std::nan(""));
    double v = 0;
    size_t start = i;
    for (; i < s.size(); ++i) {
        int c = s[i];
        // A character that is not a digit maps to 99, which every radix rejects, so parsing stops
        // at the first one: parseInt("12px") is 12.
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'z' ? c - 'a' + 10
                : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                       : 99;
        if (d >= radix) break;
        // The value accumulates in a double, so long inputs lose precision instead of overflowing.
        v = v * radix + d;
    }
    // If no digit was read, as in "abc" or "0x", the result is NaN.
    if (i == start) return Value::Number(std::nan(""));
    return Value::Number(negative ? -v : v);
}

Value ParseFloat(Vm& vm, const Value&, std::span<const Value> args) {
    std::string s = vm.ToString(Arg(args, 0));
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    // The longest prefix that is a decimal number (no hex, no "inf").
    size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    size_t digits = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    }
    // A sign with no digits, or a lone point, gives NaN. "-.5" and "5." are accepted.
    if (j == digits || (j == digits + 1 && s[digits] == '.')) return Value::Number(std::nan(""));
    // An exponent counts only when a digit follows it, so "1e" reads as 1 and "3.5e2px" reads as
    // 350.
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
        if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
            while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
            j = k;
        }
    }
    // strtod sees only the prefix checked above, so it never reads a hex or "inf" form.
    return Value::Number(std::strtod(s.substr(i, j - i).c_str(), nullptr));
}

Value IsNaN(Vm& vm, const Value&, std::span<const Value> args) {
    return Value::Bool(std::isnan(vm.ToNumber(Arg(args, 0))));
}

Value IsFinite(Vm& vm, const Value&, std::span<const Value> args) {
    return Value::Bool(std::isfinite(vm.ToNumber(Arg(args, 0))));
}

Value Escape(Vm& vm, const Value&, std::span<const Value> args) {
    return vm.MakeString(EscapeUrlText(vm.ToString(Arg(args, 0))));
}

Value Unescape(Vm& vm, const Value&, std::span<const Value> args) {
    std::string s = vm.ToString(Arg(args, 0)), out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A % followed by two hex digits becomes that byte, so "%41" becomes "A". A % without them
        // is kept as is, so "%4" stays "%4".
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return Value::String(out);
}

// setInterval(function, ms, args...) or setInterval(object, "method", ms, args...).
Value StartTimer(Vm& vm, std::span<const Value> args, bool once) {
    Vm::Timer t;
    size_t at = 0;
    // When the first argument is a function, the interval comes second. Otherwise the object is
    // first, the method name second and the interval third.
    t.target = Arg(args, at++);
    if (!dynamic_cast<FunctionObject*>(t.target.AsObject())) {
        // A first argument that is neither a function nor an object starts nothing and returns
        // undefined.
        if (!t.target.IsObject()) return {};
        t.method = vm.ToString(Arg(args, at++));
    }
    double ms = vm.ToNumber(Arg(args, at++));
    // A NaN, infinite, zero or negative interval becomes 0.
    t.intervalMs = std::isfinite(ms) && ms > 0 ? ms : 0;
    // The arguments after the interval are stored and passed on every call.
    for (; at < args.size(); ++at) t.args.push_back(args[at]);
    t.once = once;
    // The number AddTimer returns is the id that clearInterval and clearTimeout take.
    return Value::Number(vm.AddTimer(std::move(t)));
}

Value SetInterval(Vm& vm, const Value&, std::span<const Value> args) { return StartTimer(vm, args, false); }
Value SetTimeout(Vm& vm, const Value&, std::span<const Value> args) { return StartTimer(vm, args, true); }

Value ClearTimer(Vm& vm, const Value&, std::span<const Value> args) {
    // One remover serves both intervals and timeouts, since they differ only in once.
    vm.RemoveTimer(ToInt32(vm.ToNumber(Arg(args, 0))));
    return {};
}

// The host's time, cut to whole milliseconds.
Value GetTimer(Vm& vm, const Value&, std::span<const Value>) { return Value::Number(std::floor(vm.host.TimeMs())); }

Value GetVersion(Vm&, const Value&, std::span<const Value>) { return Value::String("WIN 8,0,0,0"); }

Value Nothing(Vm&, const Value&, std::span<const Value>) { return {}; }

// A clip, or a path from the root; a level by number (NaN counts as 0). A
// number no level has (negative, too large) stays in the name, so that the
// load reports it rather than replacing level 0.
std::string ClipPath(Vm& vm, const Value& v) {
    ScriptTarget* t = vm.TargetOf(v);
    // A value that resolves to a clip gives its dot path. Anything else, such as a path string, is
    // passed on as its text.
    return t ? t->DotPath() : vm.ToString(v);
}
std::string LevelPath(Vm& vm, const Value& v) {
    double n = vm.ToNumber(v);
    if (std::isnan(n)) n = 0;
    // For example, 3 gives "_level3", 2.7 gives "_level2", NaN gives "_level0" and -1 gives
    // "_level-1".
    return "_level" + (n >= 0 && n < 1e9 ? std::to_string(int(n)) : vm.ToString(Value::Number(n)));
}

// loadMovie(url, target[, method]), loadMovieNum(url, level[, method]),
// unloadMovie(target), unloadMovieNum(level): an empty url unloads.
Value LoadMovie(Vm& vm, const Value&, std::span<const Value> args) {
    // The third argument picks GET or POST by its text, ignoring case.
    vm.host.LoadMovie(vm.ToString(Arg(args, 0)), ClipPath(vm, Arg(args, 1)), SendMethodOf(vm, Arg(args, 2)));
    return {};
}
Value LoadMovieNum(Vm& vm, const Value&, std::span<const Value> args) {
    vm.host.LoadMovie(vm.ToString(Arg(args, 0)), LevelPath(vm, Arg(args, 1)), SendMethodOf(vm, Arg(args, 2)));
    return {};
}
Value UnloadMovie(Vm& vm, const Value&, std::span<const Value> args) {
    // Unloading is a load of an empty url into the same target.
    vm.host.LoadMovie("", ClipPath(vm, Arg(args, 0)), SendMethod::None);
    return {};
}
Value UnloadMovieNum(Vm& vm, const Value&, std::span<const Value> args) {
    vm.host.LoadMovie("", LevelPath(vm, Arg(args, 0)), SendMethod::None);
    return {};
}

} // namespace

void InstallGlobalFunctions(Vm& vm) {
    Object* g = vm.global;
    const NativeMethod fns[] = {
        {"parseInt", ParseInt},
        {"parseFloat", ParseFloat},
        {"isNaN", IsNaN},
        {"isFinite", IsFinite},
        {"escape", Escape},
        {"unescape", Unescape},
        {"setInterval", SetInterval},
        {"clearInterval", ClearTimer},
        {"setTimeout", SetTimeout},
        {"clearTimeout", ClearTimer},
        {"getTimer", GetTimer},
        {"getVersion", GetVersion},
        {"updateAfterEvent", Nothing},
        {"loadMovie", LoadMovie},
        {"loadMovieNum", LoadMovieNum},
        {"unloadMovie", UnloadMovie},
        {"unloadMovieNum", UnloadMovieNum},
    };
    vm.Methods(g, fns);
    // DontEnum keeps NaN and Infinity out of a for-in over _global.
    g->Put("NaN", Value::Number(std::nan("")), prop::DontEnum);
    g->Put("Infinity", Value::Number(HUGE_VAL), prop::DontEnum);
    vm.Unimplemented(g, "_global", "showRedrawRegions");
}

} // namespace axplayer::avm1
