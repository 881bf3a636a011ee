// Math and Date.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "avm1/builtins.h"

namespace axplayer::avm1 {

namespace {

// Installs the Math object and the Date class on the script VM. Math methods convert their
// arguments with the VM's number conversion and call the C math library. A Date object holds one
// number in its primitive slot: milliseconds from 1970 in UTC. Getters split that number into
// calendar fields with Split, adding LocalOffsetMs first for local fields. Setters split the time,
// overwrite some fields, rebuild it through MakeTime and Make, and subtract the offset again.
double Num(Vm& vm, std::span<const Value> args, size_t i) { return vm.ToNumber(Arg(args, i)); }

// Adapts a double(double) library function to the native method signature; only the first argument
// is read, and extra arguments are never converted.
template <double (*F)(double)> Value Unary(Vm& vm, const Value&, std::span<const Value> args) {
    return Value::Number(F(Num(vm, args, 0)));
}

// Halves round toward positive infinity: 2.5 gives 3 and -2.5 gives -2.
double Round(double d) { return std::floor(d + 0.5); }

Value Atan2(Vm& vm, const Value&, std::span<const Value> args) {
    return Value::Number(std::atan2(Num(vm, args, 0), Num(vm, args, 1)));
}

Value Pow(Vm& vm, const Value&, std::span<const Value> args) {
    return Value::Number(std::pow(Num(vm, args, 0), Num(vm, args, 1)));
}

// Starts from -Infinity, so Math.max() with no arguments gives -Infinity. The first NaN argument
// is returned at once, and later arguments are not converted.
Value Max(Vm& vm, const Value&, std::span<const Value> args) {
    double r = -HUGE_VAL;
    for (size_t i = 0; i < args.size(); ++i) {
        double d = Num(vm, args, i);
        if (std::isnan(d)) return Value::Number(d);
        r = std::max(r, d);
    }
    return Value::Number(r);
}

// Mirror of Max: no arguments give Infinity, and a NaN argument ends the scan.
Value Min(Vm& vm, const Value&, std::span<const Value> args) {
    double r = HUGE_VAL;
    for (size_t i = 0; i < args.size(); ++i) {
        double d = Num(vm, args, i);
        if (std::isnan(d)) return Value::Number(d);
        r = std::min(r, d);
    }
    return Value::Number(r);
}

Value RandomValue(Vm& vm, const Value&, std::span<const Value>) {
    // Asks the VM's generator for a value bounded by 2^30 and divides by 2^30; if Random stays
    // below its bound, the result lies in [0, 1).
    return Value::Number(vm.Random(1u << 30) / double(1u << 30));
}

// ---- Date: milliseconds since 1970 in UTC; the local fields apply the
// machine's time zone offset at that moment.

double NowMs() {
    return double(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// Gives how far local time is ahead of UTC at the instant utcMs, in milliseconds. It breaks the
// same second into local and UTC fields and lets mktime read both as local time; the difference
// between the readings is the offset. A zone two hours east reads two hours later, giving 7200000.
// Non-finite input gives 0, so a NaN date stays NaN when the offset is added.
double LocalOffsetMs(double utcMs) {
    if (!std::isfinite(utcMs)) return 0;
    // Flooring rather than truncating puts instants before 1970 in the second that contains them.
    std::time_t t = std::time_t(std::floor(utcMs / 1000));
    std::tm local{}, utc{};
#ifdef _WIN32
    localtime_s(&local, &t);
    gmtime_s(&utc, &t);
#else
    localtime_r(&t, &local);
    gmtime_r(&t, &utc);
#endif
    // Both readings get the same daylight flag, so mktime treats them alike and their difference
    // is only the gap between the two sets of wall-clock fields.
    utc.tm_isdst = local.tm_isdst;
    return std::difftime(std::mktime(&local), std::mktime(&utc)) * 1000;
}

// Calendar fields of one instant: month counts from 0, day from 1, weekday from 0 for Sunday, and
// ms may keep a fraction.
struct Fields {
    double year, month, day, hours, minutes, seconds, ms, weekday;
};

// Days since 1970-01-01 to a civil date and back (proleptic Gregorian).
Fields Split(double t) {
    // Whole days are floored so times before 1970 still get a non-negative msOfDay: t = -1 gives
    // days -1 and msOfDay 86399999.
    double days = std::floor(t / 86400000);
    double msOfDay = t - days * 86400000;
    auto z = int64_t(days) + 719468;
    // Years are counted from March so that the leap day ends them, and days are grouped into
    // 400-year eras of 146097 days; the negative branch makes the division floor.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the +1. Trace for t = 0:
    // era 4, doe 135080, yoe 369, doy 306, mp 10, giving day 1, month 1, year 1970.
    int64_t y = yoe + era * 400 + (m <= 2);
    Fields f;
    f.year = double(y);
    f.month = double(m - 1);
    f.day = double(d);
    f.hours = std::floor(msOfDay / 3600000);
    f.minutes = std::floor(std::fmod(msOfDay, 3600000) / 60000);
    f.seconds = std::floor(std::fmod(msOfDay, 60000) / 1000);
    f.ms = std::fmod(msOfDay, 1000);
    // Day 0 was a Thursday (4). Adding 11 keeps the C++ remainder non-negative before 1970, so
    // days = -1 gives 3, a Wednesday.
    f.weekday = double(((int64_t(days) % 7) + 11) % 7);
    return f;
}

// Inverse of Split with no range checks. Months outside 0..11 roll into the year, and the other
// fields are added as plain multiples, so day 0 is the last day of the month before. Make(1970, 0,
// 1, 0, 0, 0, 0) gives 0.
double Make(double year, double month, double day, double h, double mi, double s, double ms) {
    double ym = year + std::floor(month / 12);
    // Month -1 becomes year - 1 with mn 11 (December), and month 13 becomes year + 1 with mn 1
    // (February).
    double mn = std::fmod(month, 12);
    if (mn < 0) mn += 12;
    auto y = int64_t(ym) - (mn < 2);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    auto mp = int64_t(mn) + (mn < 2 ? 10 : -2);
    int64_t doy = (153 * mp + 2) / 5;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    double days = double(era * 146097 + doe - 719468) + day - 1;
    return days * 86400000 + h * 3600000 + mi * 60000 + s * 1000 + ms;
}

// Make over script numbers: NaN for fields that are not finite or lie
// beyond any real date (the calendar arithmetic would overflow).
double MakeTime(double (&f)[7]) {
    if (!std::all_of(std::begin(f), std::end(f), [](double x) { return std::isfinite(x) && std::fabs(x) < 1e12; }))
        return std::nan("");
    // Fractions are dropped toward zero, so 1.9 hours counts as 1 and -1.9 as -1.
    for (double& x : f) x = std::trunc(x);
    return Make(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
}

double TimeOf(const Value& self) {
    Object* o = self.AsObject();
    // Any value that is not a Date object gives NaN, which the callers pass through.
    return o && o->cls == Object::Class::Date ? o->primitive.Num() : std::nan("");
}

Value DateCtor(Vm& vm, const Value&, std::span<const Value> args) {
    // A fresh object is always built, and self is ignored.
    Object* d = vm.New<Object>(Object::Class::Date);
    d->proto = vm.dateProto;
    double t;
    if (args.empty()) {
        t = NowMs();
    } else if (args.size() == 1) {
        // A single argument is taken as UTC milliseconds.
        t = vm.ToNumber(args[0]);
    } else {
        double f[7] = {0, 0, 1, 0, 0, 0, 0};
        for (size_t i = 0; i < 7 && i < args.size(); ++i) f[i] = vm.ToNumber(args[i]);
        // new Date(99, 0) means January 1999, local time.
        if (f[0] >= 0 && f[0] < 100) f[0] += 1900;
        t = MakeTime(f);
        // The fields were local, so the offset is looked up at the local reading taken as UTC and
        // subtracted. A NaN time gets offset 0 and stays NaN.
        t -= LocalOffsetMs(t);
    }
    d->primitive = Value::Number(t);
    return Value::From(d);
}

// One template serves every getter: Member picks the field, and Utc skips the local offset.
template <double Fields::*Member, bool Utc> Value Getter(Vm&, const Value& self, std::span<const Value>) {
    double t = TimeOf(self);
    if (std::isnan(t)) return Value::Number(t);
    if (!Utc) t += LocalOffsetMs(t);
    return Value::Number(Split(t).*Member);
}

Value GetTime(Vm&, const Value& self, std::span<const Value>) { return Value::Number(TimeOf(self)); }

Value SetTime(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = self.AsObject();
    // On a value that is not a Date, the setters return undefined and change nothing.
    if (!o || o->cls != Object::Class::Date) return {};
    // The number is stored as given, without truncation or range check.
    o->primitive = Value::Number(vm.ToNumber(Arg(args, 0)));
    return o->primitive;
}

// setHours(h, m, s, ms) and the like: the fields from `First` on, at most
// `Count` of them, are given; the others keep their value.
enum DateField { Year, Month, Day, Hours, Minutes, Seconds, Millis };
template <DateField First, int Count, bool Utc> Value Setter(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = self.AsObject();
    if (!o || o->cls != Object::Class::Date) return {};
    double t = o->primitive.Num();
    // An invalid date only takes a new year.
    if (std::isnan(t) && First != Year) return o->primitive;
    // setFullYear on an invalid date builds on the fields of time 0.
    if (std::isnan(t)) t = 0;
    if (!Utc) t += LocalOffsetMs(t);
    Fields f = Split(t);
    double v[] = {f.year, f.month, f.day, f.hours, f.minutes, f.seconds, f.ms};
    v[First] = std::nan(""); // no argument: an invalid date
    // Only the first Count arguments are used, so setMonth(5, 10, 99) ignores the 99.
    for (size_t i = 0; i < size_t(Count) && i < args.size(); ++i) v[First + i] = vm.ToNumber(args[i]);
    double r = MakeTime(v);
    if (!Utc) r -= LocalOffsetMs(r);
    // Results beyond ±8.64e15 ms are stored as NaN, and so is NaN, which fails the comparison.
    if (!(std::fabs(r) <= 8.64e15)) r = std::nan("");
    o->primitive = Value::Number(r);
    return o->primitive;
}

// setYear: two-digit years are of the 1900s.
Value SetYear(Vm& vm, const Value& self, std::span<const Value> args) {
    double y = vm.ToNumber(Arg(args, 0));
    // setYear(99) sets 1999, while 100 and negative years pass through unchanged.
    Value year[] = {Value::Number(y >= 0 && y < 100 ? y + 1900 : y)};
    return Setter<Year, 1, false>(vm, self, year);
}

Value TimezoneOffset(Vm&, const Value& self, std::span<const Value>) {
    double t = TimeOf(self);
    // The offset is given as minutes to add to local time to reach UTC, so the sign flips: two
    // hours east of UTC gives -120.
    return Value::Number(std::isnan(t) ? t : -LocalOffsetMs(t) / 60000);
}

// Date.UTC(year, month[, day, h, m, s, ms]): milliseconds, no object.
Value DateUtc(Vm& vm, const Value&, std::span<const Value> args) {
    // Missing fields default to January 1 at midnight; a missing year is 0, which becomes 1900
    // below.
    double f[7] = {0, 0, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < 7 && i < args.size(); ++i) f[i] = vm.ToNumber(args[i]);
    if (f[0] >= 0 && f[0] < 100) f[0] += 1900;
    // No local offset is removed here, so Date.UTC(70, 0) gives 0.
    return Value::Number(MakeTime(f));
}

Value DateToString(Vm&, const Value& self, std::span<const Value>) {
    double t = TimeOf(self);
    if (std::isnan(t)) return Value::String("Invalid Date");
    double offset = LocalOffsetMs(t);
    Fields f = Split(t + offset);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The offset is taken in whole minutes, and its sign and magnitude are printed apart: -330
    // prints GMT-0530.
    int tz = int(offset / 60000);
    char buf[80];
    // At time 0, on a machine set to UTC, this prints Thu Jan 1 00:00:00 GMT+0000 1970.
    std::snprintf(buf, sizeof buf, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %d", days[int(f.weekday)],
                  months[int(f.month)], int(f.day), int(f.hours), int(f.minutes), int(f.seconds), tz < 0 ? '-' : '+',
                  std::abs(tz) / 60, std::abs(tz) % 60, int(f.year));
    return Value::String(buf);
}

} // namespace

void InstallMathBuiltins(Vm& vm) {
    Object* math = vm.NewObject();
    vm.global->Put("Math", Value::From(math), prop::DontEnum);
    const NativeMethod fns[] = {{"abs", Unary<std::fabs>},
                                {"acos", Unary<std::acos>},
                                {"asin", Unary<std::asin>},
                                {"atan", Unary<std::atan>},
                                {"ceil", Unary<std::ceil>},
                                {"cos", Unary<std::cos>},
                                {"exp", Unary<std::exp>},
                                {"floor", Unary<std::floor>},
                                {"log", Unary<std::log>},
                                {"round", Unary<Round>},
                                {"sin", Unary<std::sin>},
                                {"sqrt", Unary<std::sqrt>},
                                {"tan", Unary<std::tan>},
                                {"atan2", Atan2},
                                {"pow", Pow},
                                {"max", Max},
                                {"min", Min},
                                {"random", RandomValue}};
    vm.Methods(math, fns);
    const std::pair<const char*, double> constants[] = {{"E", 2.718281828459045},        {"LN10", 2.302585092994046},
                                                        {"LN2", 0.6931471805599453},     {"LOG10E", 0.4342944819032518},
                                                        {"LOG2E", 1.4426950408889634},   {"PI", 3.141592653589793},
                                                        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951}};
    // The constants are ReadOnly and DontEnum on the Math object.
    for (auto [name, v] : constants) math->Put(name, Value::Number(v), prop::DontEnum | prop::ReadOnly);

    // DateCtor reads vm.dateProto on every call, so it must be set before any script builds a
    // Date.
    vm.dateProto = vm.NewObject();
    Object* p = vm.dateProto;
    const NativeMethod dates[] = {
        {"getTime", GetTime},
        {"valueOf", GetTime},
        {"setTime", SetTime},
        {"toString", DateToString},
        {"getFullYear", Getter<&Fields::year, false>},
        {"getYear",
         [](Vm& vm, const Value& self, std::span<const Value> a) {
             // getYear is getFullYear minus 1900: 2005 gives 105 and 1899 gives -1, while NaN
             // stays NaN.
             return Value::Number(Getter<&Fields::year, false>(vm, self, a).Num() - 1900);
         }},
        {"getMonth", Getter<&Fields::month, false>},
        {"getDate", Getter<&Fields::day, false>},
        {"getDay", Getter<&Fields::weekday, false>},
        {"getHours", Getter<&Fields::hours, false>},
        {"getMinutes", Getter<&Fields::minutes, false>},
        {"getSeconds", Getter<&Fields::seconds, false>},
        {"getMilliseconds", Getter<&Fields::ms, false>},
        {"getUTCFullYear", Getter<&Fields::year, true>},
        {"getUTCMonth", Getter<&Fields::month, true>},
        {"getUTCDate", Getter<&Fields::day, true>},
        {"getUTCDay", Getter<&Fields::weekday, true>},
        {"getUTCHours", Getter<&Fields::hours, true>},
        {"getUTCMinutes", Getter<&Fields::minutes, true>},
        {"getUTCSeconds", Getter<&Fields::seconds, true>},
        {"getUTCMilliseconds", Getter<&Fields::ms, true>},
    };
    vm.Methods(p, dates);
    const NativeMethod setters[] = {
        {"setFullYear", Setter<Year, 3, false>},
        {"setYear", SetYear},
        {"setMonth", Setter<Month, 2, false>},
        {"setDate", Setter<Day, 1, false>},
        {"setHours", Setter<Hours, 4, false>},
        {"setMinutes", Setter<Minutes, 3, false>},
        {"setSeconds", Setter<Seconds, 2, false>},
        {"setMilliseconds", Setter<Millis, 1, false>},
        {"setUTCFullYear", Setter<Year, 3, true>},
        {"setUTCMonth", Setter<Month, 2, true>},
        {"setUTCDate", Setter<Day, 1, true>},
        {"setUTCHours", Setter<Hours, 4, true>},
        {"setUTCMinutes", Setter<Minutes, 3, true>},
        {"setUTCSeconds", Setter<Seconds, 2, true>},
        {"setUTCMilliseconds", Setter<Millis, 1, true>},
        {"getTimezoneOffset", TimezoneOffset},
    };
    vm.Methods(p, setters);
    FunctionObject* date = DefineClass(vm, "Date", DateCtor, p);
    date->constructsItself = true;
    vm.Method(date, "UTC", DateUtc);
}

} // namespace axplayer::avm1
