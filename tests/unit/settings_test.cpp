/*
 * Checks the fixed-layout settings record. The field table must tile the record with no gaps and
 * match known offsets. Named setters must write the expected bytes and read them back, oversized
 * values must throw, short blocks must load zero-padded, and text may fill a whole field.
 */
#include <gtest/gtest.h>

#include "base/byte_io.h"
#include "base/error.h"
#include "payload/settings_record.h"

namespace ax {
namespace {

// Element width for each field type. Text and other types return 0, so their width is not checked
// against count.
uint32_t ElementWidth(FieldType t) {
    switch (t) {
    case FieldType::Byte:
    case FieldType::ByteList:
        return 1;
    case FieldType::Set:
    case FieldType::Int32:
    case FieldType::Colour:
    case FieldType::Int32List:
        return 4;
    case FieldType::FontBlocks:
        return uint32_t(kSetupFontBlockSize);
    default:
        return 0;
    }
}

// Each field must start where the one before it ended, and the last one must end exactly at
// kSettingsRecordSize.
TEST(SettingsRecord, FieldsTileTheRecordWithoutGapsOrOverlaps) {
    uint32_t next = 0;
    for (const auto& f : kSettingsFields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.offset, next);
        // Only typed fields are checked here; for a FontBlocks field, width = block size × count.
        if (uint32_t w = ElementWidth(f.type)) {
            EXPECT_EQ(f.width, w * f.count);
        }
        next = f.offset + f.width;
    }
    EXPECT_EQ(next, kSettingsRecordSize);
}

TEST(SettingsRecord, FieldsSitAtTheirFixedOffsets) {
    struct Case {
        const char* name;
        uint32_t offset, width;
        FieldType type;
    } cases[] = {
        {"UseExplicitSize", 0, 1, FieldType::Byte},
        {"OpaqueWindow", 15, 1, FieldType::Byte},
        {"MovementMode", 16, 4, FieldType::Int32},
        {"WindowCaption", 20, 1024, FieldType::Text},
        {"SetupCaption", 1044, 256, FieldType::Text},
        {"ExtraMenuLines", 3476, 1024, FieldType::Text},
        {"TransparentColorOverride", 4500, 4, FieldType::Colour},
        {"DragOnAnyCursor", 4514, 1, FieldType::Byte},
        {"FollowSpeed", 4516, 4, FieldType::Int32},
        {"SingleInstance", 4620, 4, FieldType::Int32},
        {"InstanceName", 4624, 1024, FieldType::Text},
        {"StartMaximized", 5656, 1, FieldType::Byte},
        {"MaxButtonAnchors", 5688, 4, FieldType::Set},
        {"CaptionFontName", 5768, 1024, FieldType::Text},
        {"CaptionFontStyle", 6800, 4, FieldType::Set},
        {"PasswordDigest", 6840, 4, FieldType::Int32},
        {"ShowProgress", 10440, 4, FieldType::Int32},
        {"PlugInList", 16596, 16384, FieldType::Text},
        {"RemovedFlashItems", 32984, 200, FieldType::Int32List},
        {"ShortcutCommands", 33188, 200, FieldType::Int32List},
        {"TrayMenuOnLeftClick", 34032, 1, FieldType::Byte},
        {"MenuTextAlwaysOnTop", 34033, 128, FieldType::Text},
        {"MenuTextMusic", 34289, 128, FieldType::Text},
        {"MenuItemAlwaysOnTop", 34420, 4, FieldType::Int32},
        {"RememberPosition", 34574, 1, FieldType::Byte},
        {"DragWhenMaximized", 34601, 1, FieldType::Byte},
        {"SetupFonts", 35632, 10440, FieldType::FontBlocks},
        {"DownloadPrompt", 48136, 2048, FieldType::Text},
        {"JoystickKeysAxes", 50184, 8, FieldType::ByteList},
        {"JoystickKeysButtons", 50202, 8, FieldType::ByteList},
        {"CloseOnDeactivate", 50212, 1, FieldType::Byte},
        {"SwallowTabKey", 50228, 4, FieldType::Int32},
        {"JoystickKeysRest", 50236, 28, FieldType::ByteList},
    };
    for (const auto& c : cases) {
        const SettingsField* f = FindSettingsField(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->offset, c.offset) << c.name;
        EXPECT_EQ(f->width, c.width) << c.name;
        EXPECT_EQ(f->type, c.type) << c.name;
    }
    // Unknown names return null rather than throwing.
    EXPECT_EQ(FindSettingsField("Unused4515"), nullptr);
    EXPECT_EQ(FindSettingsField("NoSuchField"), nullptr);
}

TEST(SettingsRecord, NamedAccessorsReadAndWriteTheirBytes) {
    ProjectSettings s;
    s.SetMovementMode(-3);
    s.SetTrayMenuOnLeftClick(1);
    s.SetMenuTextAlwaysOnTop("Always on top");
    s.SetRemovedFlashItems(49, -2);
    s.SetJoystickKeysRest(27, 0x25);
    s.SetTransparentColorOverride(kNoColourOverride);
    SetupFont font{0x123456, -11, "Tahoma", 2, 8, 1};
    s.SetSetupFonts(9, font);

    // The checks below read raw bytes at the offsets from the table above.
    auto b = s.Bytes();
    EXPECT_EQ(LoadI32(b.data() + 16), -3);
    EXPECT_EQ(b[34032], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 34033), 13), "Always on top");
    EXPECT_EQ(b[34033 + 13], 0);
    // RemovedFlashItems is 200 bytes of int32, so it holds 50 elements and element 49 sits at
    // 32984 + 196.
    EXPECT_EQ(LoadI32(b.data() + 32984 + 49 * 4), -2);
    // JoystickKeysRest spans 50236 to 50263, so element 27 is its last byte.
    EXPECT_EQ(b[50263], 0x25);
    // kNoColourOverride is stored as 0x1FFFFFFF.
    EXPECT_EQ(LoadI32(b.data() + 4500), 0x1FFFFFFF);
    // Font blocks are 1044 bytes each and SetupFonts is 10440 bytes wide, so index 9 is the last
    // of ten.
    const uint8_t* lastFont = b.data() + 35632 + 9 * 1044;
    // Inside a block: the colour at 0, the name text at 8, a byte at 1032, an int32 at 1036 and a
    // byte at 1040.
    EXPECT_EQ(LoadI32(lastFont), 0x123456);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lastFont + 8)), "Tahoma");
    EXPECT_EQ(lastFont[1032], 2);
    EXPECT_EQ(LoadI32(lastFont + 1036), 8);
    EXPECT_EQ(lastFont[1040], 1);

    ProjectSettings back = ProjectSettings::Load(b);
    EXPECT_EQ(back.MenuTextAlwaysOnTop(), "Always on top");
    EXPECT_EQ(back.SetupFonts(9).name, "Tahoma");
    EXPECT_EQ(back.RemovedFlashItems(49), -2);

    // Index 50 is past the 50 elements, and 129 characters do not fit the 128-byte menu text, so
    // both setters throw.
    EXPECT_THROW(s.SetRemovedFlashItems(50, 1), Error);
    EXPECT_THROW(s.SetMenuTextClose(std::string(129, 'x')), Error);
}

TEST(SettingsRecord, ShortBlockIsPaddedWithZeros) {
    std::vector<uint8_t> block(50000, 0xFF);
    // This block is shorter than the record. Bytes past its end read as zero, while the 0xFF bytes
    // inside it stay as they are.
    ProjectSettings s = ProjectSettings::Load(block);
    // JoystickKeysAxes starts at 50184, beyond the 50000 bytes loaded.
    EXPECT_EQ(s.JoystickKeysAxes(7), 0); // beyond the end of the block
    EXPECT_EQ(s.UseFirstMonitor(), 0);
    EXPECT_EQ(s.InstallerPrompt().size(), 2048u); // inside, no zero byte
    // An empty block loads with every field zero.
    EXPECT_EQ(ProjectSettings::Load({}).MovementMode(), 0);
}

TEST(SettingsRecord, TextWithoutZeroTakesTheWholeField) {
    ProjectSettings s;
    // 1024 characters fill the field with no terminator and read back whole. SetupCaption starts
    // right after it, at 20 + 1024.
    s.SetWindowCaption(std::string(1024, 'c'));
    EXPECT_EQ(s.WindowCaption(), std::string(1024, 'c'));
    EXPECT_EQ(s.SetupCaption(), ""); // the next field is untouched
}

} // namespace
} // namespace ax
