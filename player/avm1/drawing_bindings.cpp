// The drawing API of MovieClip.prototype: beginFill, beginGradientFill,
// lineStyle, moveTo, lineTo, curveTo, endFill and clear, over the clip's
// Drawing.
#include <cmath>

#include "avm1/builtins.h"

namespace axplayer::avm1 {

namespace {

// The result is null when self is not a ClipObject or its clip has no target. Every method below
// then does nothing and returns undefined.
Drawing* DrawingOf(Vm& vm, const Value& self) {
    auto* c = dynamic_cast<ClipObject*>(self.AsObject());
    ScriptTarget* t = c ? c->Target(vm) : nullptr;
    return t ? &t->Draw() : nullptr;
}

// An argument that is missing or undefined gives the fallback. Anything else, null included, goes
// through ToNumber, so moveTo(5) reaches the Drawing with y NAN.
double Num(Vm& vm, std::span<const Value> args, size_t i, double fallback) {
    return i < args.size() && !args[i].IsUndefined() ? vm.ToNumber(args[i]) : fallback;
}

// The value wraps to 32 bits before the low 24 are kept: -1 gives 0xFFFFFF and 0x1FF0000 gives
// 0xFF0000.
uint32_t Rgb(Vm& vm, const Value& v) { return uint32_t(ToInt32(vm.ToNumber(v))) & 0xFFFFFF; }

void Done(Vm& vm, bool accepted) {
    // A refused edge or style is only reported. The script carries on and gets undefined.
    if (!accepted) vm.Report("drawing: a clip holds more than its limit of edges; the rest not drawn");
}

Value BeginFill(Vm& vm, const Value& self, std::span<const Value> args) {
    Drawing* d = DrawingOf(vm, self);
    // When alpha is absent it defaults to 100.
    if (!d) return {};
    // No colour: the fill ends, as endFill does.
    if (Arg(args, 0).IsUndefined())
        Done(vm, d->EndFill());
    else
        Done(vm, d->BeginFill(Rgb(vm, args[0]), Num(vm, args, 1, 100)));
    return {};
}

std::vector<double> Numbers(Vm& vm, const Value& v) {
    std::vector<double> out;
    // Only an ArrayObject yields numbers, and at most its first 15 items. Any other value gives an
    // empty list.
    if (auto* a = dynamic_cast<ArrayObject*>(v.AsObject()))
        for (size_t i = 0; i < a->items.size() && i < 15; ++i) out.push_back(vm.ToNumber(a->items[i]));
    return out;
}

// The gradient box from the script's matrix: {matrixType: "box", x, y, w, h,
// r}, the 3x3 form {a, b, d, e, g, h} whose unit spans the box, or a
// flash.geom.Matrix-like {a, b, c, d, tx, ty} whose unit spans 1638.4 pixels.
void GradientBox(Vm& vm, const Value& m, double (&out)[6]) {
    // A missing member is converted as whatever ToNumber makes of undefined.
    auto get = [&](const char* name) { return vm.ToNumber(vm.GetMember(m, name)); };
    if (vm.ToString(vm.GetMember(m, "matrixType")) == "box") {
        // Half extents times the rotated axes give the basis, and the translation is the box
        // centre. For x 0, y 0, w 100, h 50, r 0 this yields {50, 0, -0, 25, 50, 25}.
        double w = get("w") / 2, h = get("h") / 2, r = get("r");
        double c = std::cos(r), s = std::sin(r);
        double box[6] = {w * c, w * s, -h * s, h * c, get("x") + w, get("y") + h};
        std::copy(std::begin(box), std::end(box), out);
    } else if (!vm.GetMember(m, "tx").IsUndefined()) {
        // Half of the 1638.4-pixel unit scales a, b, c and d to the same half-extent measure as
        // the box form. tx and ty are taken as they are.
        const double unit = 819.2;
        double geom[6] = {get("a") * unit, get("b") * unit, get("c") * unit, get("d") * unit, get("tx"), get("ty")};
        std::copy(std::begin(geom), std::end(geom), out);
    } else {
        // a, b, d and e are halved like the box's w and h. g and h are the translation.
        double rows[6] = {get("a") / 2, get("b") / 2, get("d") / 2, get("e") / 2, get("g"), get("h")};
        std::copy(std::begin(rows), std::end(rows), out);
    }
}

Value BeginGradientFill(Vm& vm, const Value& self, std::span<const Value> args) {
    Drawing* d = DrawingOf(vm, self);
    if (!d) return {};
    GradientFill g;
    std::string type = vm.ToString(Arg(args, 0));
    // Any type other than linear or radial makes the call do nothing, leaving the fill state as it
    // was.
    if (type != "linear" && type != "radial") return {};
    g.radial = type == "radial";
    for (double c : Numbers(vm, Arg(args, 1))) g.colors.push_back(uint32_t(ToInt32(c)) & 0xFFFFFF);
    g.alphas = Numbers(vm, Arg(args, 2));
    g.ratios = Numbers(vm, Arg(args, 3));
    // When the matrix argument is not an object, the GradientFill's own matrix stays in place.
    if (Arg(args, 4).IsObject()) GradientBox(vm, args[4], g.matrix);
    std::string spread = vm.ToString(Arg(args, 5));
    // Spread names other than reflect and repeat give 0. Any interpolation other than linearRGB is
    // off.
    g.spread = spread == "reflect" ? 1 : spread == "repeat" ? 2 : 0;
    g.linearRgb = vm.ToString(Arg(args, 6)) == "linearRGB";
    g.focal = Num(vm, args, 7, 0);
    Done(vm, d->BeginGradientFill(g));
    return {};
}

Value LineStyle(Vm& vm, const Value& self, std::span<const Value> args) {
    Drawing* d = DrawingOf(vm, self);
    if (!d) return {};
    // An undefined thickness passes null to the Drawing, so later edges have no line.
    if (Arg(args, 0).IsUndefined()) {
        Done(vm, d->LineStyle(nullptr));
        return {};
    }
    LineStyleSpec s;
    s.thickness = vm.ToNumber(args[0]);
    // The colour is 0 only when absent. A present undefined still passes through Rgb. Arguments 3
    // and 4 are never read.
    s.color = args.size() > 1 ? Rgb(vm, args[1]) : 0;
    s.alpha = Num(vm, args, 2, 100);
    std::string caps = vm.ToString(Arg(args, 5)), joints = vm.ToString(Arg(args, 6));
    // Unknown or missing cap and joint names fall back to Round. The miter limit defaults to 3.
    s.caps = caps == "none"     ? LineStyleSpec::Ends::None
             : caps == "square" ? LineStyleSpec::Ends::Square
                                : LineStyleSpec::Ends::Round;
    s.joints = joints == "bevel"   ? LineStyleSpec::Joints::Bevel
               : joints == "miter" ? LineStyleSpec::Joints::Miter
                                   : LineStyleSpec::Joints::Round;
    s.miterLimit = Num(vm, args, 7, 3);
    Done(vm, d->LineStyle(&s));
    return {};
}

Value MoveTo(Vm& vm, const Value& self, std::span<const Value> args) {
    if (Drawing* d = DrawingOf(vm, self)) Done(vm, d->MoveTo(Num(vm, args, 0, NAN), Num(vm, args, 1, NAN)));
    return {};
}

Value LineTo(Vm& vm, const Value& self, std::span<const Value> args) {
    if (Drawing* d = DrawingOf(vm, self)) Done(vm, d->LineTo(Num(vm, args, 0, NAN), Num(vm, args, 1, NAN)));
    return {};
}

Value CurveTo(Vm& vm, const Value& self, std::span<const Value> args) {
    if (Drawing* d = DrawingOf(vm, self))
        Done(vm,
             d->CurveTo(Num(vm, args, 0, NAN), Num(vm, args, 1, NAN), Num(vm, args, 2, NAN), Num(vm, args, 3, NAN)));
    return {};
}

Value EndFill(Vm& vm, const Value& self, std::span<const Value>) {
    if (Drawing* d = DrawingOf(vm, self)) Done(vm, d->EndFill());
    return {};
}

Value Clear(Vm& vm, const Value& self, std::span<const Value>) {
    // Unlike the other methods, clear has no result to report.
    if (Drawing* d = DrawingOf(vm, self)) d->Clear();
    return {};
}

} // namespace

void InstallDrawingBindings(Vm& vm, Object* clipProto) {
    const NativeMethod fns[] = {{"beginFill", BeginFill}, {"beginGradientFill", BeginGradientFill},
                                {"lineStyle", LineStyle}, {"moveTo", MoveTo},
                                {"lineTo", LineTo},       {"curveTo", CurveTo},
                                {"endFill", EndFill},     {"clear", Clear}};
    // The eight natives are installed on the prototype shared by all clips.
    vm.Methods(clipProto, fns);
}

} // namespace axplayer::avm1
