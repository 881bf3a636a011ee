/*
 * Implements the `ProjectSettings` members that work on its fixed 50264-byte array, using
 * `kSettingsFields` as the field description. The named accessors in the header pass a field
 * offset to `FieldAt`, which returns the table entry. The generic members then check the field's
 * type, index and value range before reading or writing at that offset. `ElementOffset` splits
 * list fields into `count` equal elements. `Load` copies a stream into a zero-filled record.
 */
#include "payload/settings_record.h"

#include <algorithm>
#include <limits>

#include "base/ansi_text.h"
#include "base/byte_io.h"
#include "base/error.h"

namespace ax {
namespace {

// These are the types addressed by element index; `SetNumber` uses this to choose between
// `ElementOffset` and the plain field offset.
constexpr bool IsList(FieldType t) {
    return t == FieldType::Int32List || t == FieldType::ByteList || t == FieldType::FontBlocks;
}

void CheckIndex(const SettingsField& field, size_t index) {
    if (index >= field.count)
        throw Error(std::string(field.name) + " has " + std::to_string(field.count) + " entries; index " +
                    std::to_string(index) + " is outside");
}

// Element width is field width divided by count. For `RemovedFlashItems` that is 200 / 50 = 4, so
// index 3 lies at 32984 + 12 = 32996. For `SetupFonts` it is 10440 / 10 = 1044.
uint32_t ElementOffset(const SettingsField& field, size_t index) {
    CheckIndex(field, index);
    return field.offset + uint32_t(index) * (field.width / field.count);
}

} // namespace

// Linear search by name that skips `Unused` entries, so padding cannot be reached by name.
const SettingsField* FindSettingsField(std::string_view name) {
    for (const auto& f : kSettingsFields)
        if (f.type != FieldType::Unused && name == f.name) return &f;
    return nullptr;
}

// Matches by offset alone and does not skip `Unused` entries.
const SettingsField* ProjectSettings::FieldAt(uint32_t offset) {
    for (const auto& f : kSettingsFields)
        if (f.offset == offset) return &f;
    return nullptr; // unreachable: accessors are made from the same table
}

ProjectSettings ProjectSettings::Load(std::span<const uint8_t> stream) {
    ProjectSettings s;
    // A longer stream is cut at the record size; a shorter one leaves the rest zero, as filled by
    // the constructor.
    std::copy_n(stream.begin(), std::min(stream.size(), kSettingsRecordSize), s.bytes_.begin());
    return s;
}

int32_t ProjectSettings::LoadField(uint32_t offset) const { return LoadI32(bytes_.data() + offset); }
void ProjectSettings::StoreField(uint32_t offset, int32_t value) { StoreI32(bytes_.data() + offset, value); }

int32_t ProjectSettings::Number(const SettingsField& field, size_t index) const {
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Set:
        // `Set` fields are 4 bytes wide, but only their first byte is read or written here, giving
        // 0..255.
        return bytes_[field.offset];
    case FieldType::Int32:
    case FieldType::Colour:
        return LoadField(field.offset);
    case FieldType::Int32List:
        return LoadField(ElementOffset(field, index));
    case FieldType::ByteList:
        return bytes_[ElementOffset(field, index)];
    // `Text`, `FontBlocks` and `Unused` fields end up here.
    default:
        throw Error(std::string(field.name) + " is not a number");
    }
}

void ProjectSettings::SetNumber(const SettingsField& field, int64_t value, size_t index) {
    const bool oneByte =
        field.type == FieldType::Byte || field.type == FieldType::Set || field.type == FieldType::ByteList;
    const bool fourBytes = field.type == FieldType::Int32 || field.type == FieldType::Int32List;
    // Colours accept the full unsigned 32-bit range; `Number` reads them back as `int32_t`, so
    // 0xFFFFFFFF returns -1.
    if (field.type == FieldType::Colour) {
        if (value < 0 || value > 0xFFFFFFFFLL)
            throw Error(std::string(field.name) + " must be a colour value from 0 to 0xFFFFFFFF");
        StoreU32(bytes_.data() + field.offset, uint32_t(value));
        return;
    }
    if (!oneByte && !fourBytes) throw Error(std::string(field.name) + " is not a number");
    // One-byte types take 0..255, so 256 is rejected; four-byte types take the full `int32_t`
    // range.
    const int64_t lo = oneByte ? 0 : std::numeric_limits<int32_t>::min();
    const int64_t hi = oneByte ? 255 : std::numeric_limits<int32_t>::max();
    if (value < lo || value > hi)
        throw Error(std::string(field.name) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    // For non-list types, `index` is ignored.
    uint32_t at = IsList(field.type) ? ElementOffset(field, index) : field.offset;
    if (oneByte)
        bytes_[at] = uint8_t(value);
    else
        StoreField(at, int32_t(value));
}

std::string ProjectSettings::Text(const SettingsField& field) const {
    if (field.type != FieldType::Text) throw Error(std::string(field.name) + " is not a text");
    return ReadZeroTerminated(std::span(bytes_).subspan(field.offset, field.width));
}

void ProjectSettings::SetText(const SettingsField& field, std::string_view text) {
    if (field.type != FieldType::Text) throw Error(std::string(field.name) + " is not a text");
    // A text of exactly `width` bytes still passes this check.
    if (text.size() > field.width)
        throw Error(std::string(field.name) + " holds at most " + std::to_string(field.width) +
                    " bytes; the text has " + std::to_string(text.size()));
    // A zero byte would end the text early when it is read back through `Text`.
    if (text.find('\0') != std::string_view::npos) throw Error(std::string(field.name) + " cannot hold a zero byte");
    WriteZeroTerminated(std::span(bytes_).subspan(field.offset, field.width), text);
}

// Block layout: colour at 0, height at 4, a 1024-byte name at 8, pitch at 1032, size at 1036,
// style at 1040. Bytes 1033-1035 and 1041-1043 are never touched.
SetupFont ProjectSettings::Font(const SettingsField& field, size_t index) const {
    if (field.type != FieldType::FontBlocks) throw Error(std::string(field.name) + " is not a font list");
    const uint8_t* p = bytes_.data() + ElementOffset(field, index);
    SetupFont f;
    f.colour = LoadI32(p);
    f.height = LoadI32(p + 4);
    f.name = ReadZeroTerminated({p + 8, 1024});
    f.pitch = p[1032];
    f.size = LoadI32(p + 1036);
    f.style = p[1040];
    return f;
}

void ProjectSettings::SetFont(const SettingsField& field, size_t index, const SetupFont& font) {
    if (field.type != FieldType::FontBlocks) throw Error(std::string(field.name) + " is not a font list");
    // Unlike `SetText`, the name is not checked for zero bytes.
    if (font.name.size() > 1024) throw Error(std::string(field.name) + " font names hold at most 1024 bytes");
    uint8_t* p = bytes_.data() + ElementOffset(field, index);
    StoreI32(p, font.colour);
    StoreI32(p + 4, font.height);
    WriteZeroTerminated({p + 8, 1024}, font.name);
    p[1032] = font.pitch;
    StoreI32(p + 1036, font.size);
    p[1040] = font.style;
}

} // namespace ax
