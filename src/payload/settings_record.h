#pragma once
// The project settings record: a fixed block of 50264 bytes that the builder
// packs as "Ini information". Fields are read from it by name, at their fixed
// offsets, whenever they are needed.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "payload/settings_fields.h"

namespace ax {

inline constexpr size_t kSettingsRecordSize = 50264;
inline constexpr char kSettingsFileTag[] = "Ini information";
// `TransparentColorOverride` value meaning "use the movie's background colour".
inline constexpr int32_t kNoColourOverride = 0x1FFFFFFF;

enum class FieldType { Byte, Int32, Colour, Set, Text, Int32List, ByteList, FontBlocks, Unused };

struct SettingsField {
    const char* name;
    uint32_t offset;
    uint32_t width;
    FieldType type;
    uint32_t count; // elements of a list type, else 1
    const char* meaning;
};

inline constexpr SettingsField kSettingsFields[] = {
#define AX_FIELD_ENTRY(Name, Offset, Width, Type, Count, Meaning)                                                      \
    {#Name, Offset, Width, FieldType::Type, Count, Meaning},
    AX_SETTINGS_FIELDS(AX_FIELD_ENTRY)
#undef AX_FIELD_ENTRY
};

// Nullptr when there is no field of that name.
const SettingsField* FindSettingsField(std::string_view name);

// One of the ten font blocks of `SetupFonts` (1044 bytes each).
struct SetupFont {
    int32_t colour = 0;
    int32_t height = 0;
    std::string name;
    uint8_t pitch = 0;
    int32_t size = 0;
    uint8_t style = 0;
};
inline constexpr size_t kSetupFontBlockSize = 1044;

class ProjectSettings {
public:
    ProjectSettings() { bytes_.fill(0); }

    // A stream shorter than the record is padded with zeros; only the first
    // 50264 bytes are used.
    static ProjectSettings Load(std::span<const uint8_t> stream);
    std::span<const uint8_t, kSettingsRecordSize> Bytes() const { return bytes_; }

    // Access by field description, for the builder and tools.
    int32_t Number(const SettingsField& field, size_t index = 0) const;
    void SetNumber(const SettingsField& field, int64_t value, size_t index = 0); // throws when out of range
    std::string Text(const SettingsField& field) const;
    void SetText(const SettingsField& field, std::string_view text); // throws when too long
    SetupFont Font(const SettingsField& field, size_t index) const;
    void SetFont(const SettingsField& field, size_t index, const SetupFont& font);

    // Named accessors, one pair per field.
#define AX_ACCESSOR_Byte(Name, Offset)                                                                                 \
    uint8_t Name() const { return bytes_[Offset]; }                                                                    \
    void Set##Name(uint8_t v) { bytes_[Offset] = v; }
#define AX_ACCESSOR_Int32(Name, Offset)                                                                                \
    int32_t Name() const { return LoadField(Offset); }                                                                 \
    void Set##Name(int32_t v) { StoreField(Offset, v); }
#define AX_ACCESSOR_Colour(Name, Offset) AX_ACCESSOR_Int32(Name, Offset)
#define AX_ACCESSOR_Set(Name, Offset) AX_ACCESSOR_Byte(Name, Offset)
#define AX_ACCESSOR_Text(Name, Offset)                                                                                 \
    std::string Name() const { return Text(*FieldAt(Offset)); }                                                        \
    void Set##Name(std::string_view v) { SetText(*FieldAt(Offset), v); }
#define AX_ACCESSOR_Int32List(Name, Offset)                                                                            \
    int32_t Name(size_t i) const { return Number(*FieldAt(Offset), i); }                                               \
    void Set##Name(size_t i, int32_t v) { SetNumber(*FieldAt(Offset), v, i); }
#define AX_ACCESSOR_ByteList(Name, Offset)                                                                             \
    uint8_t Name(size_t i) const { return uint8_t(Number(*FieldAt(Offset), i)); }                                      \
    void Set##Name(size_t i, uint8_t v) { SetNumber(*FieldAt(Offset), v, i); }
#define AX_ACCESSOR_FontBlocks(Name, Offset)                                                                           \
    SetupFont Name(size_t i) const { return Font(*FieldAt(Offset), i); }                                               \
    void Set##Name(size_t i, const SetupFont& v) { SetFont(*FieldAt(Offset), i, v); }
#define AX_ACCESSOR_Unused(Name, Offset)
#define AX_ACCESSOR(Name, Offset, Width, Type, Count, Meaning) AX_ACCESSOR_##Type(Name, Offset)
    AX_SETTINGS_FIELDS(AX_ACCESSOR)
#undef AX_ACCESSOR
#undef AX_ACCESSOR_Byte
#undef AX_ACCESSOR_Int32
#undef AX_ACCESSOR_Colour
#undef AX_ACCESSOR_Set
#undef AX_ACCESSOR_Text
#undef AX_ACCESSOR_Int32List
#undef AX_ACCESSOR_ByteList
#undef AX_ACCESSOR_FontBlocks
#undef AX_ACCESSOR_Unused

private:
    static const SettingsField* FieldAt(uint32_t offset);
    int32_t LoadField(uint32_t offset) const;
    void StoreField(uint32_t offset, int32_t value);

    std::array<uint8_t, kSettingsRecordSize> bytes_;
};

} // namespace ax
