/*
 * Maps the settings record to TOML and back, driven by the field table kSettingsFields: reading
 * checks each key of a settings table against its field's type, range and width and stores it in a
 * ProjectSettings, while writing emits only the fields whose bytes differ from DefaultSettings.
 * The small tables here add what the field table lacks: builder defaults, narrower ranges, list
 * and count pairs, line separators and the bit names of sets. Writing picks, for each value, a
 * form the reader accepts, and falls back to a plain number or a single string where the
 * friendlier form could not hold it. List counts and the password are settled after the per-key
 * pass. SettingsTemplate and SettingsMarkdown describe every used field from the same tables.
 */
#include "settings_keys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "nearest_name.h"
#include "text_encoding.h"
#include "toml_text.h"
#include "ui/password_digest.h"

namespace ax::axpack {
namespace {

struct NamedValue {
    std::string_view field;
    int64_t value;
};

// A new project's values where zero would not give a working window.
constexpr NamedValue kBuilderDefaults[] = {
    {"PlayAtStart", 1},
    {"LoopMovie", 1},
    {"OpaqueWindow", 1},
    {"TransparentColorOverride", kNoColourOverride},
    {"QualityNormal", 3},
    {"QualityLayered", 3},
    {"SoundPolicy", 1},
    {"MusicPolicy", 1},
    {"MouseInteractionPolicy", 1},
    {"KeyboardInteractionPolicy", 1},
    {"MonitorNumber", 1},
    {"MenuItemClose", 1},
};

struct Range {
    std::string_view field;
    int64_t lo, hi;
};

// Fields whose documented values are narrower than their type.
constexpr Range kRanges[] = {
    {"FollowSpeed", 0, 10},
    {"RemovedFlashItemCount", 0, 50},
    {"ShortcutCommandCount", 0, 50},
};

// Pairs a list field with the field that holds its length; reading and writing treat the two
// together.
struct ListCount {
    std::string_view list, count;
};

// Lists whose count field the builder fills in from the list's length.
constexpr ListCount kListCounts[] = {
    {"RemovedFlashItems", "RemovedFlashItemCount"},
    {"ShortcutCommands", "ShortcutCommandCount"},
};

struct LineBreak {
    std::string_view field, separator;
};

// Multi-line texts, given as arrays of lines. The menu lines are split like
// a text list (CR LF); the start-up commands' first line ends at a line feed.
constexpr LineBreak kLineBreaks[] = {
    {"ExtraMenuLines", "\r\n"},
    {"StartupCommands", "\n"},
};

// Bit i of a set field stands for the i-th name here, so akLeft is bit 0 and akBottom is bit 3.
constexpr std::array<std::string_view, 4> kAnchorNames = {"akLeft", "akTop", "akRight", "akBottom"};
constexpr std::array<std::string_view, 4> kStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
// Used only to suggest a near name when a font table has an unknown key; it must match the keys
// ReadFont accepts.
constexpr std::array<std::string_view, 6> kFontKeys = {"colour", "height", "name", "pitch", "size", "style"};

// Every name used in the tables above must exist in the field table, since this lookup throws
// rather than returning null.
const SettingsField& Field(std::string_view name) {
    const SettingsField* f = FindSettingsField(name);
    if (!f) throw Error("no settings field " + std::string(name)); // a typo in the tables above
    return *f;
}

std::string_view SeparatorOf(const SettingsField& field) {
    for (const auto& l : kLineBreaks)
        if (l.field == field.name) return l.separator;
    return {};
}

// Matches either the list field or its count field, so both sides of a pair find the same entry.
const ListCount* ListCountOf(const SettingsField& field) {
    for (const auto& l : kListCounts)
        if (l.list == field.name || l.count == field.name) return &l;
    return nullptr;
}

// Any field whose name contains "Anchors" takes the anchor names; every other set, the font
// "style" included, takes the style names.
std::span<const std::string_view> SetNames(std::string_view fieldName) {
    if (fieldName.find("Anchors") != std::string_view::npos) return kAnchorNames;
    return kStyleNames;
}

// A kRanges entry takes precedence over the type's range; fields of any type not listed below fall
// to the full int32 range.
std::pair<int64_t, int64_t> NumberRange(const SettingsField& field) {
    for (const auto& r : kRanges)
        if (r.field == field.name) return {r.lo, r.hi};
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Set:
    case FieldType::ByteList:
        return {0, 255};
    case FieldType::Colour:
        return {0, 0xFFFFFFFFLL};
    default:
        return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    }
}

std::string Hex(int64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// ---- Reading -------------------------------------------------------------

int64_t ReadNumber(const toml::node& node, std::string_view key, std::pair<int64_t, int64_t> range) {
    // Booleans count as 1 and 0, so `LoopMovie = true` is read as 1; floats, strings and tables go
    // to FailAt, as does a value out of range, such as FollowSpeed = 12.
    int64_t value = 0;
    if (const auto* i = node.as_integer())
        value = i->get();
    else if (const auto* b = node.as_boolean())
        value = b->get() ? 1 : 0;
    else
        FailAt(node, key, "expects a whole number");
    if (value < range.first || value > range.second)
        FailAt(node, key,
               "must be from " + std::to_string(range.first) + " to " + std::to_string(range.second) +
                   "; the value is " + std::to_string(value));
    return value;
}

int64_t ReadColour(const toml::node& node, std::string_view key, bool mayBeNone) {
    // A string must be exactly "#RRGGBB" and is stored with blue in the high byte, so "#FF8000"
    // gives 0x0080FF.
    if (const auto* s = node.as_string()) {
        const std::string& text = s->get();
        if (mayBeNone && text == "none") return kNoColourOverride;
        unsigned r, g, b;
        char rest;
        // The length of 7 and the sscanf count of 3 fix the shape; the character check also
        // rejects text that %x would still take, such as "#+F+F+F", which parses as three values
        // of 15.
        if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x%c", &r, &g, &b, &rest) != 3 ||
            text.find_first_not_of("#0123456789abcdefABCDEF") != std::string::npos)
            FailAt(node, key,
                   "expects a colour \"#RRGGBB\"" + std::string(mayBeNone ? ", \"none\"" : "") +
                       " or a number 0xBBGGRR; the text is \"" + text + "\"");
        return int64_t(b) << 16 | int64_t(g) << 8 | r;
    }
    // Any other node is a plain number up to 0xFFFFFFFF, taken as 0xBBGGRR.
    return ReadNumber(node, key, {0, 0xFFFFFFFFLL});
}

int64_t ReadSet(const toml::node& node, std::string_view key, std::string_view fieldName) {
    const auto* names = node.as_array();
    // A value that is not an array gives the raw bits, from 0 to 255.
    if (!names) return ReadNumber(node, key, {0, 255});
    const auto known = SetNames(fieldName);
    int64_t bits = 0;
    for (const auto& item : *names) {
        const auto* s = item.as_string();
        size_t i = 0;
        while (s && i < known.size() && known[i] != s->get()) ++i;
        if (!s || i == known.size()) {
            std::string name = s ? s->get() : std::string("?");
            std::string list;
            for (auto n : known) list += (list.empty() ? "" : ", ") + std::string(n);
            FailAt(item, key, "\"" + name + "\" is not one of " + list + DidYouMean(name, known));
        }
        // Each name sets the bit at its index: ["fsBold", "fsUnderline"] gives 1 | 4 = 5, and a
        // repeated name sets the same bit again.
        bits |= int64_t(1) << i;
    }
    return bits;
}

std::string ReadText(const toml::node& node, std::string_view key, const SettingsField& field) {
    std::string text;
    const std::string_view separator = SeparatorOf(field);
    // Arrays of lines are accepted only for fields with a separator, and the lines are joined with
    // it, so ["a", "b"] for ExtraMenuLines becomes "a\r\nb".
    if (const auto* lines = node.as_array(); lines && !separator.empty()) {
        for (size_t i = 0; i < lines->size(); ++i) {
            const std::string itemKey = std::string(key) + "[" + std::to_string(i) + "]";
            std::string line = AnsiString(*lines->get(i), itemKey);
            // A line holding its own break would not split back into the same lines when written.
            if (line.find_first_of("\r\n") != std::string::npos)
                FailAt(*lines->get(i), itemKey, "a line must not contain a line break");
            text += (i ? std::string(separator) : std::string()) + line;
        }
    } else {
        if (!node.is_string())
            FailAt(node, key, separator.empty() ? "expects a string" : "expects a string or an array of lines");
        text = AnsiString(node, key);
    }
    // The limit applies to the joined ANSI bytes, separators included.
    if (text.size() > field.width)
        FailAt(node, key,
               "holds at most " + std::to_string(field.width) + " bytes; the text has " + std::to_string(text.size()));
    if (text.find('\0') != std::string::npos) FailAt(node, key, "cannot hold a zero character");
    return text;
}

const toml::array& ReadArray(const toml::node& node, std::string_view key, const SettingsField& field) {
    const auto* items = node.as_array();
    if (!items) FailAt(node, key, "expects an array");
    // A shorter array is accepted; ReadField zero-fills the entries it lacks.
    if (items->size() > field.count)
        FailAt(node, key,
               "holds at most " + std::to_string(field.count) + " entries; the array has " +
                   std::to_string(items->size()));
    return *items;
}

SetupFont ReadFont(const toml::node& node, const std::string& key) {
    const auto* table = node.as_table();
    if (!table) FailAt(node, key, "expects a table {colour, height, name, pitch, size, style}");
    SetupFont font;
    // Keys may come in any order, and members that are not named keep SetupFont's defaults.
    for (const auto& [name, value] : *table) {
        const std::string itemKey = key + "." + std::string(name.str());
        // A colour above 0x7FFFFFFF wraps to a negative int32 through uint32; FontText converts it
        // back through uint32 when writing.
        if (name == "colour")
            font.colour = int32_t(uint32_t(ReadColour(value, itemKey, false)));
        else if (name == "height")
            font.height = int32_t(ReadNumber(value, itemKey, {INT32_MIN, INT32_MAX}));
        else if (name == "name")
            font.name = AnsiString(value, itemKey);
        else if (name == "pitch")
            font.pitch = uint8_t(ReadNumber(value, itemKey, {0, 255}));
        else if (name == "size")
            font.size = int32_t(ReadNumber(value, itemKey, {INT32_MIN, INT32_MAX}));
        else if (name == "style")
            font.style = uint8_t(ReadSet(value, itemKey, "style"));
        else
            FailAt(value, itemKey, "unknown key" + DidYouMean(name.str(), kFontKeys));
    }
    // The name's length is checked only after every key has been read.
    if (font.name.size() > 1024) FailAt(node, key + ".name", "holds at most 1024 bytes");
    return font;
}

void ReadField(const toml::node& node, const SettingsField& field, ProjectSettings& settings) {
    const std::string_view key = field.name;
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Int32:
        settings.SetNumber(field, ReadNumber(node, key, NumberRange(field)));
        break;
    case FieldType::Colour:
        // Only TransparentColorOverride accepts "none".
        settings.SetNumber(field, ReadColour(node, key, key == "TransparentColorOverride"));
        break;
    case FieldType::Set:
        settings.SetNumber(field, ReadSet(node, key, key));
        break;
    case FieldType::Text:
        settings.SetText(field, ReadText(node, key, field));
        break;
    case FieldType::Int32List:
    case FieldType::ByteList: {
        const toml::array& items = ReadArray(node, key, field);
        // Every entry of the field is set, and those past the array's end are set to zero, so a
        // list replaces the record's list instead of merging with it.
        for (size_t i = 0; i < field.count; ++i) {
            int64_t v = 0;
            if (i < items.size())
                v = ReadNumber(*items.get(i), std::string(key) + "[" + std::to_string(i) + "]", NumberRange(field));
            settings.SetNumber(field, v, i);
        }
        break;
    }
    case FieldType::FontBlocks: {
        const toml::array& items = ReadArray(node, key, field);
        // Fonts past the array's end are reset to SetupFont{}.
        for (size_t i = 0; i < field.count; ++i)
            settings.SetFont(field, i,
                             i < items.size()
                                 ? ReadFont(*items.get(i), std::string(key) + "[" + std::to_string(i) + "]")
                                 : SetupFont{});
        break;
    }
    case FieldType::Unused:
        break;
    }
}

// Candidate names for suggestions on an unknown key: password, plus each field that is in use.
std::vector<std::string_view> KeyNames() {
    std::vector<std::string_view> names{kPasswordKey};
    for (const auto& f : kSettingsFields)
        if (f.type != FieldType::Unused) names.push_back(f.name);
    return names;
}

// ---- Writing -------------------------------------------------------------

std::string SetNamesText(int64_t bits, std::string_view fieldName) {
    const auto names = SetNames(fieldName);
    // Bits beyond the known names cannot be written as names, so the value goes out as a plain
    // number: with four names, 19 has bit 4 set and is written as "19", while 0 is written as
    // "[]".
    if (bits >> names.size()) return std::to_string(bits);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        if (bits & (int64_t(1) << i)) text += (text.empty() ? "" : ", ") + TomlString(names[i]);
    return "[" + text + "]";
}

std::string ColourText(int64_t value, bool mayBeNone) {
    // The inverse of ReadColour: 0x0080FF becomes "#FF8000", and anything wider than 24 bits is
    // written as a hex number, which ReadColour reads back as a plain number.
    if (mayBeNone && value == kNoColourOverride) return "\"none\"";
    if (value > 0xFFFFFF) return Hex(value);
    char text[16];
    std::snprintf(text, sizeof text, "\"#%02X%02X%02X\"", unsigned(value & 0xFF), unsigned(value >> 8 & 0xFF),
                  unsigned(value >> 16 & 0xFF));
    return text;
}

std::string TextValue(const std::string& ansi, std::string_view separator) {
    // An empty text, or a field without a separator, stays a single string.
    if (separator.empty() || ansi.empty()) return TomlString(AnsiToUtf8(ansi));
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        size_t end = ansi.find(separator, start);
        lines.push_back(ansi.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + separator.size();
    }
    std::string text;
    // With separator "\n", "a\r\nb" splits into "a\r" and "b", and the CR left in the first piece
    // sends the whole text back as one string.
    for (const auto& line : lines) {
        // Stray line breaks of another kind would not come back from an array.
        if (line.find_first_of("\r\n") != std::string::npos) return TomlString(AnsiToUtf8(ansi));
        text += (text.empty() ? "" : ", ") + TomlString(AnsiToUtf8(line));
    }
    return "[" + text + "]";
}

// Bytes per element of a list field, with width shared evenly among count elements.
uint32_t ElementSize(const SettingsField& field) { return field.width / field.count; }

// Byte-for-byte comparison of the same range in two records.
bool SameBytes(const ProjectSettings& a, const ProjectSettings& b, uint32_t offset, uint32_t width) {
    auto x = a.Bytes().subspan(offset, width);
    auto y = b.Bytes().subspan(offset, width);
    return std::equal(x.begin(), x.end(), y.begin());
}

bool IsDefault(const ProjectSettings& settings, const SettingsField& field) {
    return SameBytes(settings, DefaultSettings(), field.offset, field.width);
}

// Entries of a list worth writing: up to its count when the rest are zero,
// else up to the last non-zero entry.
size_t WrittenLength(const ProjectSettings& settings, const SettingsField& field) {
    // Trailing zeros are trimmed first, so for [5, 0, 7, 0, 0] last is 3; a count field of 5 then
    // extends the output to 5 entries so that the count read back matches, while a count of 2, or
    // one beyond the list's capacity, leaves 3.
    size_t last = field.count;
    while (last > 0 && settings.Number(field, last - 1) == 0) --last;
    if (const ListCount* lc = ListCountOf(field)) {
        int32_t count = settings.Number(Field(lc->count));
        if (count >= 0 && size_t(count) <= field.count && size_t(count) >= last) return size_t(count);
    }
    return last;
}

std::string FontText(const SetupFont& font) {
    std::string text;
    auto add = [&](std::string_view key, const std::string& value) {
        text += (text.empty() ? " " : ", ") + std::string(key) + " = " + value;
    };
    // Members equal to zero or empty are left out, so an all-zero font is written as "{}".
    if (font.colour) add("colour", ColourText(uint32_t(font.colour), false));
    if (font.height) add("height", std::to_string(font.height));
    if (!font.name.empty()) add("name", TomlString(AnsiToUtf8(font.name)));
    if (font.pitch) add("pitch", std::to_string(font.pitch));
    if (font.size) add("size", std::to_string(font.size));
    if (font.style) add("style", SetNamesText(font.style, "style"));
    return "{" + text + (text.empty() ? "}" : " }");
}

// The field's value as TOML text.
std::string ValueText(const ProjectSettings& settings, const SettingsField& field) {
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Int32:
        return std::to_string(settings.Number(field));
    case FieldType::Colour:
        return ColourText(uint32_t(settings.Number(field)), std::string_view(field.name) == "TransparentColorOverride");
    case FieldType::Set:
        return SetNamesText(settings.Number(field), field.name);
    case FieldType::Text:
        return TextValue(settings.Text(field), SeparatorOf(field));
    case FieldType::Int32List:
    case FieldType::ByteList: {
        std::string text;
        for (size_t i = 0, n = WrittenLength(settings, field); i < n; ++i)
            text += (i ? ", " : "") + std::to_string(settings.Number(field, i));
        return "[" + text + "]";
    }
    case FieldType::FontBlocks: {
        size_t n = field.count;
        // Only trailing fonts whose bytes match the default record are dropped; a default font
        // before a non-default one is still written, so that positions are kept.
        while (n > 0 && SameBytes(settings, DefaultSettings(), field.offset + uint32_t(n - 1) * ElementSize(field),
                                  ElementSize(field)))
            --n;
        if (n == 0) return "[]";
        std::string text = "[\n";
        for (size_t i = 0; i < n; ++i) text += "  " + FontText(settings.Font(field, i)) + ",\n";
        return text + "]";
    }
    case FieldType::Unused:
        break;
    }
    return {};
}

std::string TypeText(const SettingsField& field) {
    auto [lo, hi] = NumberRange(field);
    switch (field.type) {
    case FieldType::Byte:
        return "byte, 0 to 255 (true = 1)";
    case FieldType::Int32:
        // A range narrowed by kRanges is shown, while the full int32 range is shown as a plain
        // integer.
        return lo == INT32_MIN ? "integer (true = 1)" : "integer, " + std::to_string(lo) + " to " + std::to_string(hi);
    case FieldType::Colour:
        return std::string("colour: \"#RRGGBB\" or 0xBBGGRR") +
               (std::string_view(field.name) == "TransparentColorOverride" ? ", or \"none\"" : "");
    case FieldType::Set: {
        std::string names;
        for (auto n : SetNames(field.name)) names += (names.empty() ? "" : ", ") + std::string(n);
        return "list of " + names + " (or the bits as a number)";
    }
    case FieldType::Text: {
        std::string text = "text, at most " + std::to_string(field.width) + " bytes";
        std::string_view sep = SeparatorOf(field);
        if (!sep.empty()) text += std::string("; or an array of lines, joined with ") + (sep == "\n" ? "LF" : "CR LF");
        return text;
    }
    case FieldType::Int32List:
    case FieldType::ByteList: {
        std::string text = "array of up to " + std::to_string(field.count) +
                           (field.type == FieldType::ByteList ? " bytes" : " integers");
        if (const ListCount* lc = ListCountOf(field)) text += "; sets " + std::string(lc->count) + " to its length";
        return text;
    }
    case FieldType::FontBlocks:
        return "array of up to " + std::to_string(field.count) + " tables { colour, height, name, pitch, size, style }";
    case FieldType::Unused:
        break;
    }
    return {};
}

} // namespace

const ProjectSettings& DefaultSettings() {
    // Built once, on the first call; a name in kBuilderDefaults that is missing from the field
    // table makes Field throw at that point.
    static const ProjectSettings defaults = [] {
        ProjectSettings s;
        for (const auto& d : kBuilderDefaults) s.SetNumber(Field(d.field), d.value);
        return s;
    }();
    return defaults;
}

void ReadSettings(const toml::table& table, ProjectSettings& settings) {
    static const std::vector<std::string_view> keyNames = KeyNames();
    for (const auto& [key, node] : table) {
        // The password is handled after the loop, once it is known whether PasswordDigest or
        // PasswordRequired were also given.
        if (key == kPasswordKey) continue;
        const SettingsField* field = FindSettingsField(key.str());
        if (!field) FailAt(node, key.str(), "unknown settings key" + DidYouMean(key.str(), keyNames));
        ReadField(node, *field, settings);
    }
    // A list given without its count sets the count to the array's length, so ShortcutCommands =
    // [1, 2, 3] sets ShortcutCommandCount to 3; an explicit count is kept as read.
    for (const auto& lc : kListCounts)
        if (table.contains(lc.list) && !table.contains(lc.count))
            settings.SetNumber(Field(lc.count), int64_t(table[lc.list].as_array()->size()));
    // password and PasswordDigest exclude each other; only the digest of the ANSI text is stored,
    // and PasswordRequired becomes 1 unless the table sets it.
    if (const toml::node* password = table.get(kPasswordKey)) {
        if (table.contains("PasswordDigest"))
            FailAt(*password, kPasswordKey, "give either a password or PasswordDigest, not both");
        if (!password->is_string()) FailAt(*password, kPasswordKey, "expects a string");
        settings.SetPasswordDigest(Digest(AnsiString(*password, kPasswordKey)));
        if (!table.contains("PasswordRequired")) settings.SetPasswordRequired(1);
    }
}

std::string SettingsToToml(const ProjectSettings& settings, bool withPlugInList) {
    std::string text;
    for (const auto& field : kSettingsFields) {
        if (field.type == FieldType::Unused || (!withPlugInList && std::string_view(field.name) == "PlugInList"))
            continue;
        // Only fields whose bytes differ from DefaultSettings are written.
        bool write = !IsDefault(settings, field);
        if (const ListCount* lc = ListCountOf(field)) {
            const SettingsField& list = Field(lc->list);
            const SettingsField& count = Field(lc->count);
            // A pair counts as written when either of its fields differs from the default; the
            // list then always gets a line.
            const bool listWritten = !IsDefault(settings, list) || !IsDefault(settings, count);
            // Reading a list sets its count, so only a count that differs needs a line.
            write = &field == &list ? listWritten
                                    : listWritten && settings.Number(count) != int32_t(WrittenLength(settings, list));
        }
        if (write) text += std::string(field.name) + " = " + ValueText(settings, field) + "\n";
    }
    return text;
}

std::string SettingsTemplate() {
    std::string text;
    text += "# password = \"...\"\n"
            "#   Only its digest is stored (PasswordDigest), and PasswordRequired is set to 1.\n\n";
    // Every used field appears commented out, with its meaning, its type and the value
    // DefaultSettings gives it.
    for (const auto& field : kSettingsFields) {
        if (field.type == FieldType::Unused) continue;
        if (*field.meaning) text += "# " + std::string(field.meaning) + "\n";
        text += "#   " + TypeText(field) + "\n";
        std::string value = ValueText(DefaultSettings(), field);
        if (std::string_view(field.name) == "PlugInList") value += "   # better: the [[plugins]] list below";
        text += "# " + std::string(field.name) + " = " + value + "\n\n";
    }
    return text;
}

std::string SettingsMarkdown() {
    auto cell = [](std::string text) {
        // Each "|" becomes "\|", and the search resumes past the two inserted characters so that
        // the same bar is not escaped twice.
        for (size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\|");
        return text;
    };
    std::string text = "| Key | Type | Default | Meaning |\n|---|---|---|---|\n";
    text += "| `password` | text | none | the project password; only its digest is stored in `PasswordDigest`, "
            "and `PasswordRequired` becomes 1 |\n";
    for (const auto& field : kSettingsFields) {
        if (field.type == FieldType::Unused) continue;
        std::string value = ValueText(DefaultSettings(), field);
        text += "| `" + std::string(field.name) + "` | " + cell(TypeText(field)) + " | `" + cell(value) + "` | " +
                cell(field.meaning) + " |\n";
    }
    return text;
}

} // namespace ax::axpack
