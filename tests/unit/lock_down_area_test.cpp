/*
 * Checks the fixed byte layout of a shared area holding hook handles, a main window, flags and
 * identifiers. ClearLockDownArea prepares a buffer of kLockDownMappedSize bytes and
 * WriteLockDownArea lays LockDownAreaValues at fixed offsets. ReleaseLockDownArea zeroes the
 * window fields at shutdown, and DdeNamesIn reads two length-prefixed texts. Expected offsets and
 * widths come from the kWritten table, and the buffer is compared against it byte by byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/byte_io.h"
#include "desktop/lock_down_area.h"

namespace ax {
namespace {

// One expected entry: a byte offset into the area, a width of 1 or 4 bytes, and the value stored
// there.
struct Field {
    uint32_t offset;
    uint32_t width;
    uint32_t value;
};

// Every field gets a distinct value, so a value written at the wrong offset is caught; mainWindow
// is expected twice, at 60 and 64, and uiThread at 84 and 1360.
LockDownAreaValues Sample() {
    LockDownAreaValues v;
    v.lowLevelKeyboardHook = 0x1001;
    v.keyboardHook = 0x1002;
    v.cbtHook = 0x1003;
    v.messageHook = 0x1004;
    v.mainWindow = 0x20304;
    v.lockSystemKeys = true;
    v.blockScreenSaver = false;
    v.disableTaskSwitch = true;
    v.uiThread = 0x55;
    v.processId = 0x66;
    return v;
}

// The fields as the runtime writes them for Sample(); every other byte is zero.
const std::vector<Field> kWritten = {
    {4, 4, 0x1001}, {8, 4, 0x1002},  {12, 4, 0x1003}, {16, 4, 0x1004}, {60, 4, 0x20304}, {64, 4, 0x20304},
    {76, 1, 1},     {81, 1, 1},      {82, 1, 0},      {84, 4, 0x55},   {96, 4, 1},       {116, 4, 0x66},
    {1153, 1, 1},   {1360, 4, 0x55}, {2241, 1, 1},    {2377, 1, 1},
};

// Width 1 reads a single byte and any other width reads four through LoadU32, so the table may
// hold only widths 1 and 4.
uint32_t Read(const std::vector<uint8_t>& area, const Field& f) {
    return f.width == 1 ? area[f.offset] : LoadU32(&area[f.offset]);
}

// The argument is appended unchanged after a fixed prefix, whatever its length.
TEST(LockDownArea, NameCarriesTheInstanceSuffix) {
    EXPECT_EQ(LockDownAreaName("_TSR_RT"), "HalvardAXRunnerMapping_TSR_RT");
    EXPECT_EQ(LockDownAreaName("_TSR_RT12"), "HalvardAXRunnerMapping_TSR_RT12");
}

TEST(LockDownArea, StartUpLeavesTheTableAndZerosElsewhere) {
    std::vector<uint8_t> area(kLockDownMappedSize, 0xAA); // whatever the paging file held
    // Clearing must set the word at 96 to 1 even over the 0xAA filler, and the later write keeps
    // it, since kWritten lists it again.
    ClearLockDownArea(area);
    EXPECT_EQ(LoadU32(&area[96]), 1u);
    WriteLockDownArea(area, Sample());
    // Marks every byte the table claims, so the last loop can demand zero everywhere else; a stray
    // write or a surviving 0xAA byte fails with its offset.
    std::vector<bool> covered(area.size());
    for (const auto& f : kWritten) {
        EXPECT_EQ(Read(area, f), f.value) << "offset " << f.offset;
        for (uint32_t i = 0; i < f.width; ++i) covered[f.offset + i] = true;
    }
    // Claimed bytes are mapped to 0 here, so only unclaimed bytes are really compared.
    for (size_t i = 0; i < area.size(); ++i) EXPECT_EQ(covered[i] ? 0 : area[i], 0) << "offset " << i;
}

TEST(LockDownArea, FlagsAreOneOrZero) {
    std::vector<uint8_t> area(kLockDownMappedSize);
    LockDownAreaValues v = Sample();
    v.lockSystemKeys = false;
    v.blockScreenSaver = true;
    v.disableTaskSwitch = false;
    WriteLockDownArea(area, v);
    EXPECT_EQ(area[81], 0);
    EXPECT_EQ(area[82], 1);
    EXPECT_EQ(area[2377], 0);
}

TEST(LockDownArea, RuntimeFieldsOverwriteButLibraryTextsStay) {
    std::vector<uint8_t> area(kLockDownMappedSize);
    ClearLockDownArea(area);
    // The library may write between the mapping and the runtime's fields.
    const uint8_t text[] = {3, 'a', 'b', 'c'};
    std::copy(std::begin(text), std::end(text), area.begin() + 640);
    area[896] = 1;
    area[897] = 'z';
    StoreU32(&area[32], 7);
    area[88] = 9;
    // The write leaves the texts at 640 and 896 alone, but zeroes the word at 32 and the byte at
    // 88, which belong to the runtime's range.
    WriteLockDownArea(area, Sample());
    EXPECT_TRUE(std::equal(std::begin(text), std::end(text), area.begin() + 640));
    EXPECT_EQ(area[897], 'z');
    EXPECT_EQ(LoadU32(&area[32]), 0u);
    EXPECT_EQ(area[88], 0);
}

TEST(LockDownArea, ShutDownClearsTheWindowFieldsOnly) {
    std::vector<uint8_t> area(kLockDownMappedSize);
    WriteLockDownArea(area, Sample());
    StoreU32(&area[32], 5);
    StoreU32(&area[36], 6);
    // Bytes 56 to 69 are filled and byte 70 is set just past them, to show the release clears
    // exactly that span.
    for (uint32_t i = 56; i < 70; ++i) area[i] = 0x77;
    area[70] = 0x70;
    // Zeroes the words at 32 and 36 and bytes 56 to 69, which include the window copies at 60 and
    // 64, while handles, ids and flags stay.
    ReleaseLockDownArea(area);
    EXPECT_EQ(LoadU32(&area[32]), 0u);
    EXPECT_EQ(LoadU32(&area[36]), 0u);
    for (uint32_t i = 56; i < 70; ++i) EXPECT_EQ(area[i], 0) << "offset " << i;
    EXPECT_EQ(area[70], 0x70);
    // Hook handles and identifiers stay for the library's last calls.
    EXPECT_EQ(LoadU32(&area[4]), 0x1001u);
    EXPECT_EQ(LoadU32(&area[116]), 0x66u);
    EXPECT_EQ(area[76], 1);
}

// The names the library publishes are length-prefixed; a full length byte
// stays inside its 256-byte field.
TEST(LockDownArea, DdeNamesAreTheLibrarysLengthPrefixedTexts) {
    std::vector<uint8_t> area(kLockDownMappedSize, 0);
    const std::string first = "prog", second(255, 't');
    area[640] = uint8_t(first.size());
    std::copy(first.begin(), first.end(), area.begin() + 641);
    // A length byte of 255 covers bytes 897 to 1151, ending exactly where the 256-byte field from
    // 896 ends, at 1152.
    area[896] = 255;
    std::copy(second.begin(), second.end(), area.begin() + 897);
    const auto names = DdeNamesIn(area);
    EXPECT_EQ(names.first, "prog");
    EXPECT_EQ(names.second, second);
}

} // namespace
} // namespace ax
