/*
 * Renders the decoded contents of place, button and shape tags as short text lines for `swfdump
 * --tags`. DescribeTagFields picks a reader by tag code and hands the parsed structure to a Text
 * helper, which separates groups of fields with '\n'. It then prefixes every resulting line with
 * "- ". The helpers build their printf-style pieces through Format.
 */
#include "tag_fields.h"

#include <cstdio>

#include "render/effects.h"
#include "swf/button.h"
#include "swf/place_object.h"
#include "swf/shape.h"

namespace axplayer::swfdump {

namespace {

// snprintf cuts any output longer than 255 characters.
std::string Format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// The four linear terms print as stored; only the translation is converted from twips to pixels.
std::string MatrixText(const Matrix& m) {
    return Format("matrix [%g %g %g %g] + (%g, %g) px", m.a, m.b, m.c, m.d, m.tx / kTwipsPerPixel,
                  m.ty / kTwipsPerPixel);
}

std::string ColorTransformText(const ColorTransform& c) {
    return Format("colour x(%g %g %g %g) + (%g %g %g %g)", c.rm, c.gm, c.bm, c.am, c.ra, c.ga, c.ba, c.aa);
}

// Each piece starts with a space so that it follows "effects:" directly. No filters, a normal
// blend mode and no cacheAsBitmap give an empty string.
std::string EffectsText(const DisplayEffects& fx) {
    std::string s;
    for (const Filter& f : fx.filters)
        s += Format(" %s(%gx%g px, %d passes)", FilterName(f.kind), f.blurX, f.blurY, f.passes);
    if (fx.blendMode != BlendMode::Normal) s += Format(" blend mode %d", int(fx.blendMode));
    if (fx.cacheAsBitmap) s += " cacheAsBitmap";
    return s;
}

// Flagged scalar fields share the first line. Matrix, colour, effects, visibility, background and
// clip actions each start a new line, which DescribeTagFields turns into its own "- " line.
std::string PlaceText(const PlaceObjectTag& p) {
    std::string s = Format("depth %u%s", p.depth, p.move ? " move" : "");
    if (p.hasCharacter) s += Format(" character %u", p.characterId);
    if (!p.className.empty()) s += " class \"" + p.className + "\"";
    if (p.hasName) s += " name \"" + p.name + "\"";
    if (p.hasRatio) s += Format(" ratio %u", p.ratio);
    if (p.clipDepth) s += Format(" clips to depth %u", p.clipDepth);
    if (p.hasMatrix) s += "\n" + MatrixText(p.matrix);
    if (p.hasColorTransform) s += "\n" + ColorTransformText(p.colorTransform);
    if (p.effects) s += "\neffects:" + EffectsText(*p.effects);
    if (p.hasVisible) s += p.visible ? "\nvisible" : "\ninvisible";
    if (p.hasBackground)
        s += Format("\nbackground #%02x%02x%02x%02x", p.background.r, p.background.g, p.background.b, p.background.a);
    if (!p.clipActionBytes.empty()) s += Format("\nclip actions: %zu bytes", p.clipActionBytes.size());
    return s;
}

std::string ButtonText(const ButtonDef& b) {
    std::string s = b.trackAsMenu ? "tracked as a menu" : "tracked as a button";
    for (const ButtonRecord& r : b.records) {
        // One line per record, listing which of the four state bits are set, with its matrix on
        // the same line.
        s += Format("\nrecord depth %u character %u states%s%s%s%s, ", r.depth, r.characterId,
                    r.states & ButtonRecord::Up ? " up" : "", r.states & ButtonRecord::Over ? " over" : "",
                    r.states & ButtonRecord::Down ? " down" : "", r.states & ButtonRecord::Hit ? " hit" : "");
        s += MatrixText(r.matrix);
        // Identity transforms are left out to keep each record to one line.
        if (!r.colorTransform.IsIdentity()) s += ", " + ColorTransformText(r.colorTransform);
        if (r.effects) s += ", effects:" + EffectsText(*r.effects);
    }
    for (const ButtonAction& a : b.actions) {
        // The conditions are printed as the raw bit mask in hex.
        s += Format("\nactions on conditions 0x%02x", a.mouseConditions);
        if (a.overDownToIdle) s += " +release outside (menu)";
        if (a.keyCode) s += Format(" key %u", a.keyCode);
        s += Format(": %zu bytes", a.actions.size());
    }
    return s;
}

// Skips the two bytes that swfdump prints as the tag's id, so ReadShape starts after them.
// `version` is the DefineShape number, 1 to 4, passed on to ReadShape.
std::string ShapeText(ByteReader& r, int version) {
    r.U16();
    ShapeDef shape = ReadShape(r, version);
    return Format("bounds (%g, %g)-(%g, %g) px, %zu fills, %zu lines, %zu edges, %zu style groups%s",
                  shape.bounds.xMin / kTwipsPerPixel, shape.bounds.yMin / kTwipsPerPixel,
                  shape.bounds.xMax / kTwipsPerPixel, shape.bounds.yMax / kTwipsPerPixel, shape.fills.size(),
                  shape.lines.size(), shape.edges.size(), shape.groups.size(),
                  shape.nonZeroWinding ? ", non-zero winding" : "");
}

} // namespace

std::string DescribeTagFields(const SwfFile& file, const Tag& t) {
    ByteReader r = file.Reader(t);
    std::string s;
    try {
        switch (t.code) {
        case tag::PlaceObject:
        case tag::PlaceObject2:
        case tag::PlaceObject3:
            s = PlaceText(ReadPlaceObject(r, t.code));
            break;
        case tag::DefineButton:
        case tag::DefineButton2:
            s = ButtonText(ReadButton(r, t.code));
            break;
        case tag::DefineShape:
            s = ShapeText(r, 1);
            break;
        case tag::DefineShape2:
            s = ShapeText(r, 2);
            break;
        case tag::DefineShape3:
            s = ShapeText(r, 3);
            break;
        case tag::DefineShape4:
            s = ShapeText(r, 4);
            break;
        default:
            // Tags without a reader here get no field lines at all, not even "- ".
            return {};
        }
    } catch (const SwfError& e) {
        // A damaged body still yields one line: the reader's error message.
        s = std::string("unreadable: ") + e.what();
    }
    std::string out;
    size_t at = 0;
    // `<=` keeps the last piece even when it is empty. "a\nb" gives "- a\n- b\n", and "" gives "-
    // \n".
    while (at <= s.size()) {
        size_t nl = s.find('\n', at);
        if (nl == std::string::npos) nl = s.size();
        out += "- " + s.substr(at, nl - at) + "\n";
        at = nl + 1;
    }
    return out;
}

} // namespace axplayer::swfdump
