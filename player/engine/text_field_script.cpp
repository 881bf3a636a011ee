/*
 * Exposes text fields and text formats to AVM1 scripts. ValueOf makes one FieldScriptObject per
 * field on demand and caches it in objects_; the object holds its field weakly, and its GetSpecial
 * and SetSpecial map property names to field members, converting script pixels to twips by 20.
 * Methods on the TextField prototype find their field through the object they are called on.
 * TextFormat objects are plain objects whose null members mean unset: FormatValue writes one from
 * a format, and Overlay reads one onto a format. Roots reports the live field objects, both
 * prototypes and the kept objects through the Vm's hostRoots hook.
 */
#include "engine/text_field_script.h"

#include <algorithm>
#include <cmath>

#include "avm1/builtins.h"

namespace axplayer {

namespace {

using avm1::Value;

// A field's script object: its properties are the field's.
class FieldScriptObject final : public avm1::Object {
public:
    FieldScriptObject(std::weak_ptr<TextFieldObject> field, TextFieldScripting& owner)
        : field_(std::move(field)), owner_(owner) {}
    // Null once the field is freed or marked removed; the special accessors then return false and
    // handle no name.
    std::shared_ptr<TextFieldObject> Field() const {
        auto f = field_.lock();
        return f && !f->removed ? f : nullptr;
    }
    TextFieldScripting& Owner() const { return owner_; }
    bool GetSpecial(avm1::Vm& vm, const std::string& name, Value& out) override;
    bool SetSpecial(avm1::Vm& vm, const std::string& name, const Value& v) override;

private:
    std::weak_ptr<TextFieldObject> field_;
    TextFieldScripting& owner_;
};

bool Named(avm1::Vm& vm, const std::string& name, const char* wanted) {
    // Version 7 and later match names exactly; earlier versions ignore case, so "TEXT" is "text"
    // under version 6.
    return vm.version >= 7 ? name == wanted : avm1::EqualsNoCase(name, wanted);
}

const char* AutoSizeName(TextFieldObject::AutoSize a) {
    switch (a) {
    case TextFieldObject::AutoSize::Left:
        return "left";
    case TextFieldObject::AutoSize::Center:
        return "center";
    case TextFieldObject::AutoSize::Right:
        return "right";
    default:
        return "none";
    }
}

// true and "left" fit the box keeping its left edge; false and other names do not fit it.
TextFieldObject::AutoSize AutoSizeOf(avm1::Vm& vm, const Value& v) {
    if (v.GetKind() == Value::Kind::Bool)
        return vm.ToBool(v) ? TextFieldObject::AutoSize::Left : TextFieldObject::AutoSize::None;
    // Any other value is read as a string, ignoring case whatever the version: "CENTER" is Center,
    // and the number 1, read as "1", is None.
    const std::string s = vm.ToString(v);
    if (avm1::EqualsNoCase(s, "left")) return TextFieldObject::AutoSize::Left;
    if (avm1::EqualsNoCase(s, "center")) return TextFieldObject::AutoSize::Center;
    if (avm1::EqualsNoCase(s, "right")) return TextFieldObject::AutoSize::Right;
    return TextFieldObject::AutoSize::None;
}

// Packs to 0xRRGGBB and drops alpha; FromRgb unpacks, so 0xFF8000 gives r 255, g 128, b 0 with the
// given alpha.
uint32_t Rgb(Rgba c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }
Rgba FromRgb(uint32_t rgb, uint8_t alpha) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha}; }

uint32_t ColourOf(avm1::Vm& vm, const Value& v) {
    const double n = vm.ToNumber(v);
    // Non-finite numbers give 0; others keep their low 24 bits, so -1 gives 0xFFFFFF.
    return std::isfinite(n) ? uint32_t(int64_t(n)) & 0xFFFFFF : 0;
}

bool FieldScriptObject::GetSpecial(avm1::Vm& vm, const std::string& name, Value& out) {
    auto field = Field();
    if (!field) return false;
    TextFieldObject& f = *field;
    auto is = [&](const char* wanted) { return Named(vm, name, wanted); };
    // Fetched once for the layout-dependent names below.
    DeviceCanvas* canvas = owner_.Canvas();
    // Names are tested in order until one matches. maxChars 0 and an empty variable read as null,
    // htmlText gives plain text when html is off, twip sizes and positions are divided by 20, and
    // _width and _height run Layout first so the bounds are read after layout.
    if (is("text"))
        out = vm.MakeString(f.Text());
    else if (is("htmlText"))
        out = vm.MakeString(f.html ? f.HtmlText() : f.Text());
    else if (is("html"))
        out = Value::Bool(f.html);
    else if (is("textColor"))
        out = Value::Number(Rgb(f.baseFormat.color));
    else if (is("autoSize"))
        out = Value::String(AutoSizeName(f.autoSize));
    else if (is("border"))
        out = Value::Bool(f.border);
    else if (is("background"))
        out = Value::Bool(f.background);
    else if (is("backgroundColor"))
        out = Value::Number(Rgb(f.backgroundColor));
    else if (is("borderColor"))
        out = Value::Number(Rgb(f.borderColor));
    else if (is("wordWrap"))
        out = Value::Bool(f.wordWrap);
    else if (is("multiline"))
        out = Value::Bool(f.multiline);
    else if (is("selectable"))
        out = Value::Bool(f.selectable);
    else if (is("password"))
        out = Value::Bool(f.password);
    else if (is("embedFonts"))
        out = Value::Bool(f.embedFonts);
    else if (is("type"))
        out = Value::String(f.editable ? "input" : "dynamic");
    else if (is("variable"))
        out = f.variable.empty() ? Value::Null() : vm.MakeString(f.variable);
    else if (is("maxChars"))
        out = f.maxChars ? Value::Number(double(f.maxChars)) : Value::Null();
    else if (is("restrict"))
        out = f.Restrict() ? vm.MakeString(*f.Restrict()) : Value::Null();
    else if (is("length"))
        out = Value::Number(double(f.Styled().chars.size()));
    else if (is("scroll"))
        out = Value::Number(f.scroll);
    else if (is("maxscroll"))
        out = Value::Number(f.MaxScroll(canvas));
    else if (is("hscroll"))
        out = Value::Number(f.HScroll(canvas));
    else if (is("maxhscroll"))
        out = Value::Number(f.MaxHScroll(canvas));
    else if (is("textWidth"))
        out = Value::Number(std::round(f.TextWidth(canvas) / 20));
    else if (is("textHeight"))
        out = Value::Number(std::round(f.TextHeight(canvas) / 20));
    else if (is("_x"))
        out = Value::Number(f.matrix.tx / 20);
    else if (is("_y"))
        out = Value::Number(f.matrix.ty / 20);
    else if (is("_width"))
        out = Value::Number((f.Layout(canvas), f.bounds.Width()) / 20.0);
    else if (is("_height"))
        out = Value::Number((f.Layout(canvas), f.bounds.Height()) / 20.0);
    else if (is("_visible"))
        out = Value::Bool(f.visible);
    else if (is("_name"))
        out = vm.MakeString(f.name);
    else if (is("_parent"))
        out = vm.ClipValue(f.parent);
    else
        return false;
    return true;
}

bool FieldScriptObject::SetSpecial(avm1::Vm& vm, const std::string& name, const Value& v) {
    auto field = Field();
    if (!field) return false;
    TextFieldObject& f = *field;
    auto is = [&](const char* wanted) { return Named(vm, name, wanted); };
    // Every boolean property goes through here, so each one invalidates the field.
    auto flag = [&](bool& member) {
        member = vm.ToBool(v);
        f.Invalidate();
    };
    const double n = vm.ToNumber(v);
    // Pixels to twips, clamped to ±1e8, with non-finite values giving 0: _x = 12.5 becomes 250.
    const auto twips = [&] { return int32_t(std::clamp(std::isfinite(n) ? n * 20 : 0.0, -1e8, 1e8)); };
    // text always replaces the text as plain text; htmlText is parsed only when html is on.
    if (is("text")) {
        f.SetText(vm.ToString(v));
    } else if (is("htmlText")) {
        if (f.html)
            f.SetHtmlText(vm.ToString(v));
        else
            f.SetText(vm.ToString(v));
    } else if (is("html")) {
        f.html = vm.ToBool(v);
    } else if (is("textColor")) {
        // The base alpha is kept, then the whole base format goes to SetFormat for the range [0,
        // length).
        f.baseFormat.color = FromRgb(ColourOf(vm, v), f.baseFormat.color.a);
        TextFormat all = f.baseFormat;
        f.SetFormat(all, 0, f.Styled().chars.size());
    } else if (is("autoSize")) {
        f.autoSize = AutoSizeOf(vm, v);
        f.Invalidate();
    } else if (is("border")) {
        flag(f.border);
    } else if (is("background")) {
        flag(f.background);
    } else if (is("backgroundColor")) {
        // Border and background colours are always opaque.
        f.backgroundColor = FromRgb(ColourOf(vm, v), 255);
        f.Invalidate();
    } else if (is("borderColor")) {
        f.borderColor = FromRgb(ColourOf(vm, v), 255);
        f.Invalidate();
    } else if (is("wordWrap")) {
        flag(f.wordWrap);
    } else if (is("multiline")) {
        flag(f.multiline);
    } else if (is("selectable")) {
        flag(f.selectable);
    } else if (is("password")) {
        flag(f.password);
    } else if (is("embedFonts")) {
        flag(f.embedFonts);
    } else if (is("type")) {
        // Only "input", in any case, makes the field editable; anything else is dynamic.
        f.editable = avm1::EqualsNoCase(vm.ToString(v), "input");
        f.Invalidate();
    } else if (is("maxChars")) {
        // A value below 1 or a non-finite one means no limit (0, read back as null); fractions
        // truncate, so 3.7 gives 3, and the cap is 1e9.
        f.maxChars = std::isfinite(n) && n >= 1 ? size_t(std::min(n, 1e9)) : 0;
    } else if (is("restrict")) {
        // null or undefined removes the restriction.
        f.SetRestrict(v.IsNullish() ? std::nullopt : std::optional(vm.ToString(v)));
    } else if (is("variable")) {
        f.variable = v.IsNullish() ? "" : vm.ToString(v);
        // Clearing bindingValid makes the next SyncBindings take the new variable's value even if
        // its string matches the old one.
        f.bindingValid = false;
    } else if (is("scroll")) {
        // Clamped to 1 .. max(1, maxscroll), with NaN giving 1: with maxscroll 4, 0 becomes 1 and
        // 99 becomes 4.
        f.scroll = std::isfinite(n) ? int(std::clamp(n, 1.0, double(std::max(1, f.MaxScroll(owner_.Canvas()))))) : 1;
        f.Invalidate();
    } else if (is("hscroll")) {
        // Clamped to 0 .. maxhscroll, with NaN giving 0.
        f.hscroll = std::isfinite(n) ? int(std::clamp(n, 0.0, double(f.MaxHScroll(owner_.Canvas())))) : 0;
        f.Invalidate();
    } else if (is("_x")) {
        f.matrix.tx = twips();
        f.scriptTransformed = true;
        f.Invalidate();
    } else if (is("_y")) {
        f.matrix.ty = twips();
        f.scriptTransformed = true;
        f.Invalidate();
    } else if (is("_width")) {
        // Width and height move the right and bottom edges of the bounds and keep the left and
        // top; a negative size gives 0.
        f.bounds.xMax = f.bounds.xMin + std::max(0, twips());
        f.Invalidate();
    } else if (is("_height")) {
        f.bounds.yMax = f.bounds.yMin + std::max(0, twips());
        f.Invalidate();
    } else if (is("_visible")) {
        flag(f.visible);
    } else if (is("_name")) {
        f.name = vm.ToString(v);
    } else {
        return false;
    }
    return true;
}

// The paragraph properties of a TextFormat object: pixels as scripts
// see them, twips in the format.
constexpr std::pair<const char*, double TextFormat::*> kParagraphLengths[] = {{"leftMargin", &TextFormat::leftMargin},
                                                                              {"rightMargin", &TextFormat::rightMargin},
                                                                              {"indent", &TextFormat::indent},
                                                                              {"blockIndent", &TextFormat::blockIndent},
                                                                              {"leading", &TextFormat::leading}};

// Overlays the paragraph properties a TextFormat object sets (not null) on a format.
void OverlayParagraph(avm1::Vm& vm, const Value& format, TextFormat& f) {
    // has reads the member into v and returns false when it is null or undefined, which marks a
    // property as unset.
    auto has = [&](const char* name, Value& v) {
        v = vm.GetMember(format, name);
        return !v.IsNullish();
    };
    Value v;
    if (has("align", v)) {
        const std::string a = vm.ToString(v);
        // Names match in any case; anything unknown, like "left" itself, gives Left.
        f.align = avm1::EqualsNoCase(a, "right")     ? TextAlign::Right
                  : avm1::EqualsNoCase(a, "center")  ? TextAlign::Center
                  : avm1::EqualsNoCase(a, "justify") ? TextAlign::Justify
                                                     : TextAlign::Left;
    }
    for (auto [name, member] : kParagraphLengths) {
        if (!has(name, v)) continue;
        const double px = vm.ToNumber(v);
        if (!std::isfinite(px)) continue;
        // Only indent and leading may be negative: they are clamped to ±1000 pixels, the others to
        // 0..1000, then multiplied by 20, so leftMargin -5 gives 0 and indent -5 gives -100 twips.
        // Non-finite values are skipped.
        const bool signedLength = member == &TextFormat::indent || member == &TextFormat::leading;
        f.*member = std::clamp(px, signedLength ? -1000.0 : 0.0, 1000.0) * 20;
    }
}

// Overlays the properties a TextFormat object sets (not null) on a format.
void Overlay(avm1::Vm& vm, const Value& format, TextFormat& f) {
    auto has = [&](const char* name, Value& v) {
        v = vm.GetMember(format, name);
        return !v.IsNullish();
    };
    Value v;
    // Paragraph properties are applied first, then the character ones.
    OverlayParagraph(vm, format, f);
    if (has("font", v)) f.face = vm.ToString(v);
    // Sizes are clamped to 0..1000 pixels before being multiplied by 20: 12 becomes 240 twips.
    if (has("size", v) && std::isfinite(vm.ToNumber(v))) f.size = std::clamp(vm.ToNumber(v), 0.0, 1000.0) * 20;
    // The colour keeps the format's alpha.
    if (has("color", v)) f.color = FromRgb(ColourOf(vm, v), f.color.a);
    if (has("bold", v)) f.bold = vm.ToBool(v);
    if (has("italic", v)) f.italic = vm.ToBool(v);
    if (has("underline", v)) f.underline = vm.ToBool(v);
    if (has("url", v)) f.url = vm.ToString(v);
}

// The format's own names, in the order the TextFormat constructor takes them.
constexpr const char* kFormatNames[] = {"font",   "size",  "color",      "bold",        "italic", "underline", "url",
                                        "target", "align", "leftMargin", "rightMargin", "indent", "leading"};

// Sets each name from its positional argument, or null when it is missing: new TextFormat("Arial",
// 12) sets font and size and leaves the rest null. blockIndent is not positional and always starts
// null.
Value FormatConstructor(avm1::Vm&, const Value& self, std::span<const Value> args) {
    avm1::Object* o = self.AsObject();
    if (!o) return {};
    for (size_t i = 0; i < std::size(kFormatNames); ++i)
        o->Put(kFormatNames[i], i < args.size() ? args[i] : Value::Null());
    o->Put("blockIndent", Value::Null());
    return {};
}

std::shared_ptr<TextFieldObject> FieldOf(const Value& self) {
    // The dynamic_cast makes the methods below do nothing on objects that are not fields.
    auto* o = dynamic_cast<FieldScriptObject*>(self.AsObject());
    return o ? o->Field() : nullptr;
}

// The character range of setTextFormat and getTextFormat: (), (index) or (begin, end).
std::pair<size_t, size_t> RangeOf(avm1::Vm& vm, std::span<const Value> args, size_t length) {
    auto index = [&](size_t i) {
        const double n = vm.ToNumber(args[i]);
        return avm1::CountWithin(n, length);
    };
    // With b and e the indices CountWithin gives, two arguments give [b, max(b, e)), so a reversed
    // pair yields an empty range; one argument gives [b, min(b + 1, length)), and none gives [0,
    // length).
    if (args.size() >= 2) return {index(0), std::max(index(0), index(1))};
    if (args.size() == 1) return {index(0), std::min(index(0) + 1, length)};
    return {0, length};
}

// setTextFormat([begin, [end,]] format)
Value SetTextFormat(avm1::Vm& vm, const Value& self, std::span<const Value> args) {
    auto field = FieldOf(self);
    if (!field || args.empty()) return {};
    // The format is the last argument; any arguments before it set the range.
    const Value format = args.back();
    const StyledText& text = field->Styled();
    auto [begin, end] = RangeOf(vm, args.first(args.size() - 1), text.chars.size());
    if (begin >= end) return {};
    // Paragraph properties reach the whole of each paragraph the range touches.
    const size_t from = text.chars.find_last_of(U'\r', begin == 0 ? std::u32string::npos : begin - 1);
    const size_t paragraphBegin = begin == 0 || from == std::u32string::npos ? 0 : from + 1;
    const size_t paragraphEnd = std::min(text.chars.find(U'\r', end - 1), text.chars.size());
    // The i < end test keeps the loop going when the paragraph ends inside the range, as when end
    // - 1 is itself a carriage return.
    for (size_t i = paragraphBegin; i < paragraphEnd || i < end; ++i) {
        TextFormat f = text.formats[text.formatOf[i]];
        if (i >= begin && i < end)
            Overlay(vm, format, f);
        else
            OverlayParagraph(vm, format, f);
        // One character at a time, each starting from its own current format, so runs with
        // different formats keep their other properties.
        field->SetFormat(f, i, i + 1);
    }
    return {};
}

// getTextFormat([begin[, end]]): the format of the range's first character.
Value GetTextFormat(avm1::Vm& vm, const Value& self, std::span<const Value> args) {
    auto* o = dynamic_cast<FieldScriptObject*>(self.AsObject());
    auto field = o ? o->Field() : nullptr;
    if (!field) return {};
    const StyledText& text = field->Styled();
    auto [begin, end] = RangeOf(vm, args, text.chars.size());
    // An empty range, as in an empty field, reports the base format.
    return o->Owner().FormatValue(begin < end ? text.formats[text.formatOf[begin]] : field->baseFormat);
}

Value GetNewTextFormat(avm1::Vm&, const Value& self, std::span<const Value>) {
    auto* o = dynamic_cast<FieldScriptObject*>(self.AsObject());
    auto field = o ? o->Field() : nullptr;
    return field ? o->Owner().FormatValue(field->baseFormat) : Value();
}

Value SetNewTextFormat(avm1::Vm& vm, const Value& self, std::span<const Value> args) {
    // Changes only the base format; text already in the field keeps its formats.
    if (auto field = FieldOf(self); field && !args.empty()) Overlay(vm, args[0], field->baseFormat);
    return {};
}

Value ReplaceSel(avm1::Vm& vm, const Value& self, std::span<const Value> args) {
    if (auto field = FieldOf(self); field && !args.empty()) field->ReplaceSel(vm.ToString(args[0]));
    return {};
}

// A field prints as its path, as clips do.
Value FieldToString(avm1::Vm& vm, const Value& self, std::span<const Value>) {
    auto field = FieldOf(self);
    // Objects that are not fields print as a plain object.
    return field ? vm.MakeString(TextFieldScripting::Path(*field)) : Value::String("[object Object]");
}

Value RemoveTextField(avm1::Vm&, const Value& self, std::span<const Value>) {
    auto field = FieldOf(self);
    // Only fields placed by script that still have a parent are removed, by their depth.
    if (field && field->placedByScript && field->parent) field->parent->RemoveChildAt(field->depth);
    return {};
}

} // namespace

std::shared_ptr<EditTextDef> ScriptFieldDef(double width, double height) {
    auto def = std::make_shared<EditTextDef>();
    const auto twips = [](double pixels) {
        // Pixels to twips, clamped to 0..1e8, with non-finite values giving 0: 100 by 20 pixels
        // gives bounds 0..2000 by 0..400.
        return int32_t(std::clamp(std::isfinite(pixels) ? pixels * 20 : 0.0, 0.0, 1e8));
    };
    def->bounds = {0, twips(width), 0, twips(height)};
    def->fontClass = "Times New Roman";
    def->readOnly = true;
    return def;
}

TextFieldScripting::TextFieldScripting(avm1::Vm& vm, std::function<DeviceCanvas*()> canvas)
    : vm_(vm), canvas_(std::move(canvas)) {
    fieldProto_ = vm.NewObject();
    formatProto_ = vm.NewObject();
    const avm1::NativeMethod methods[] = {
        {"setTextFormat", SetTextFormat},
        {"getTextFormat", GetTextFormat},
        {"setNewTextFormat", SetNewTextFormat},
        {"getNewTextFormat", GetNewTextFormat},
        {"removeTextField", RemoveTextField},
        {"replaceSel", ReplaceSel},
        {"addListener", avm1::AddListener},
        {"removeListener", avm1::RemoveListener},
        {"toString", FieldToString},
    };
    vm.Methods(fieldProto_, methods);
    avm1::DefineClass(
        vm, "TextField", [](avm1::Vm&, const Value&, std::span<const Value>) { return Value(); }, fieldProto_);
    avm1::DefineClass(vm, "TextFormat", FormatConstructor, formatProto_);
    // The hook keeps a pointer to this object, so the Vm must not run it after this object is
    // destroyed.
    vm.hostRoots = [this](std::vector<avm1::Object*>& work) { Roots(work); };
}

avm1::Object* TextFieldScripting::Existing(TextFieldObject& field) {
    // A linear search; entries whose field is freed lock to null and never match.
    for (auto& [weak, object] : objects_)
        if (weak.lock().get() == &field) return object;
    return nullptr;
}

std::shared_ptr<TextFieldObject> TextFieldScripting::FieldOf(const avm1::Value& v) { return axplayer::FieldOf(v); }

std::string TextFieldScripting::Path(TextFieldObject& field) {
    // A field with no parent is named under _level0, as in _level0.name.
    return (field.parent ? field.parent->DotPath() : std::string("_level0")) + "." + field.name;
}

avm1::Value TextFieldScripting::ValueOf(TextFieldObject& field) {
    // Reusing the cached object keeps one script object per field, which SetFocus relies on when
    // it compares objects.
    if (avm1::Object* object = Existing(field)) return Value::From(object);
    // The cache holds the field weakly, so the script object does not keep a removed field alive.
    auto* o = vm_.New<FieldScriptObject>(std::static_pointer_cast<TextFieldObject>(field.shared_from_this()), *this);
    o->proto = fieldProto_;
    objects_.emplace_back(std::static_pointer_cast<TextFieldObject>(field.shared_from_this()), o);
    return Value::From(o);
}

void TextFieldScripting::Roots(std::vector<avm1::Object*>& work) {
    // The objects of fields that are gone are the collector's to free.
    std::erase_if(objects_, [](const auto& entry) { return entry.first.expired(); });
    // Fields that are still alive keep their objects rooted, even when they are marked removed.
    for (const auto& [weak, object] : objects_) work.push_back(object);
    work.push_back(fieldProto_);
    work.push_back(formatProto_);
    work.insert(work.end(), kept_.begin(), kept_.end());
}

avm1::Value TextFieldScripting::FormatValue(const TextFormat& f) {
    avm1::Object* o = vm_.NewObject(formatProto_);
    // Every name starts as null, so names with no format member written here, such as target, read
    // back as null.
    for (const char* name : kFormatNames) o->Put(name, Value::Null());
    o->Put("font", vm_.MakeString(f.face));
    // Twips back to pixels: a size of 240 reads as 12.
    o->Put("size", Value::Number(f.size / 20));
    o->Put("color", Value::Number(Rgb(f.color)));
    o->Put("bold", Value::Bool(f.bold));
    o->Put("italic", Value::Bool(f.italic));
    o->Put("underline", Value::Bool(f.underline));
    o->Put("url", vm_.MakeString(f.url));
    // The same table as OverlayParagraph, divided by 20.
    for (auto [name, member] : kParagraphLengths) o->Put(name, Value::Number(f.*member / 20));
    o->Put("align", Value::String(f.align == TextAlign::Right     ? "right"
                                  : f.align == TextAlign::Center  ? "center"
                                  : f.align == TextAlign::Justify ? "justify"
                                                                  : "left"));
    return Value::From(o);
}

} // namespace axplayer
