/*
 * Checks two picture tasks: taking the picture file name out of a launcher command line, and
 * checking a BMP file's headers before its pixels are used. The Bitmap helper builds a small valid
 * file with a 14-byte file header, a 40-byte info header, a colour table where the depth needs one
 * and zeroed rows. Each test damages one field and expects CheckBitmapFile to throw Error with
 * kInvalidBitmap or kBitmapTooLarge.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/byte_io.h"
#include "base/error.h"
#include "ui/bitmap_file.h"
#include "ui/picture_command.h"

namespace ax {
namespace {

// The word before the first blank is the launcher and is dropped; a quoted name loses its quotes
// and may hold blanks, an unquoted one ends at the next blank.
TEST(PictureCommand, NamesThePictureAfterTheLauncherWord) {
    const struct {
        const char* command;
        const char* picture;
    } cases[] = {
        {"show.dll \"my pic.bmp\" -x", "my pic.bmp"},
        {"launcher \"a b.bmp\"", "a b.bmp"},
        {"launcher pic.bmp -loop", "pic.bmp"},
        {"pic.bmp", "pic.bmp"},        // no launcher word: the name itself
        {"launcher my pic.bmp", "my"}, // a blank outside quotes starts the options
        {"launcher \"\"", "\"\""},     // too short to lose its quotes
        {"launcher \"pic.bmp", "\"pic.bmp"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureFileFromCommand(c.command), c.picture) << c.command;
}

// A bitmap file with a 40-byte info header and zeroed pixels.
std::vector<uint8_t> Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t colours = 0) {
    // Depths up to 8 bits get the given colour count, or 2^bits entries, at 4 bytes each: 1 bit
    // gives 8 bytes, hence the offset 62 below.
    const uint32_t table = (bits <= 8 ? (colours ? colours : 1u << bits) : 0) * 4;
    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    const uint32_t stride = (uint32_t(width) * bits + 31) / 32 * 4;
    const uint32_t offset = 14 + 40 + table;
    // A negative height marks top-down rows; the size uses its absolute value.
    std::vector<uint8_t> file(offset + stride * uint32_t(height < 0 ? -height : height));
    file[0] = 'B', file[1] = 'M';
    // Fields written: file size at 2, pixel offset at 10, header size at 14, width at 18, height
    // at 22, planes at 26, bit count at 28 and colours used at 46; compression at 30 stays 0.
    StoreU32(&file[2], uint32_t(file.size()));
    StoreU32(&file[10], offset);
    StoreU32(&file[14], 40);
    StoreI32(&file[18], width);
    StoreI32(&file[22], height);
    file[26] = 1;
    file[28] = uint8_t(bits);
    StoreU32(&file[46], colours);
    return file;
}

TEST(BitmapFile, AcceptsWellFormedFiles) {
    BitmapLayout l = CheckBitmapFile(Bitmap(3, 2, 24));
    EXPECT_EQ(l.width, 3);
    EXPECT_EQ(l.height, 2);
    EXPECT_EQ(l.infoOffset, 14u);
    EXPECT_EQ(l.bitsOffset, 54u);
    EXPECT_EQ(CheckBitmapFile(Bitmap(5, -4, 8, 16)).height, 4); // top-down rows, 16 colours
    EXPECT_EQ(CheckBitmapFile(Bitmap(9, 1, 1)).bitsOffset, 62u);
    std::vector<uint8_t> masks = Bitmap(2, 2, 32);
    // Compression 3 adds three 4-byte masks after the header, so 12 bytes go in at 54 and the
    // pixels move to 66.
    masks[30] = 3; // bit fields: three masks after the header
    masks.insert(masks.begin() + 54, 12, 0);
    StoreU32(&masks[10], 66);
    EXPECT_EQ(CheckBitmapFile(masks).bitsOffset, 66u);

    // The old header with 16-bit sizes and 3-byte colour entries.
    std::vector<uint8_t> core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0};
    // Pixel offset 32 is 14 + 12 + two 3-byte colour entries for 1 bit; the header gives size 12,
    // width 2, height 1, one plane, 1 bit. One row of two 1-bit pixels pads to 4 bytes.
    core.resize(32 + 4);
    EXPECT_EQ(CheckBitmapFile(core).width, 2);
}

TEST(BitmapFile, RefusesDamagedFiles) {
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"not a bitmap", [](auto& f) { f[0] = 'P'; }},
        {"headers cut short", [](auto& f) { f.resize(30); }},
        {"pixels cut short", [](auto& f) { f.pop_back(); }},
        {"pixels beyond the end", [](auto& f) { StoreU32(&f[10], 1u << 31); }},
        {"pixels inside the headers", [](auto& f) { StoreU32(&f[10], 40); }},
        {"unknown header size", [](auto& f) { StoreU32(&f[14], 41); }},
        {"header larger than the file", [](auto& f) { StoreU32(&f[14], 124), f.resize(100); }},
        {"two planes", [](auto& f) { f[26] = 2; }},
        {"odd bit count", [](auto& f) { f[28] = 7; }},
        {"no width", [](auto& f) { StoreI32(&f[18], 0); }},
        {"negative width", [](auto& f) { StoreI32(&f[18], -3); }},
        {"no height", [](auto& f) { StoreI32(&f[22], 0); }},
        {"run-length compression", [](auto& f) { f[30] = 1; }},
        {"masks for 24 bits", [](auto& f) { f[30] = 3; }},
    };
    // Each case starts from a valid 3 x 2, 24-bit file, so only the named damage can cause the
    // refusal; an offset of 2^31 lies far past the file, and 40 lies inside its 54 bytes of
    // headers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = Bitmap(3, 2, 24);
        c.damage(file);
        try {
            CheckBitmapFile(file);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), kInvalidBitmap);
        }
    }
    std::vector<uint8_t> palette = Bitmap(3, 2, 8);
    StoreU32(&palette[46], 257); // more colours than 8 bits can name
    EXPECT_THROW(CheckBitmapFile(palette), Error);
    // A colour table is read at any depth when its size is given: it must be there.
    std::vector<uint8_t> noTable = Bitmap(3, 2, 24);
    // At 24 bits with 256 colours given, a 1024-byte table must follow the header, which this file
    // lacks.
    StoreU32(&noTable[46], 256);
    EXPECT_THROW(CheckBitmapFile(noTable), Error);
}

// Each size is refused with kBitmapTooLarge although the file holds a single pixel, so the size is
// checked before the pixel data is measured.
TEST(BitmapFile, RefusesAbsurdSizesBeforeLookingAtThePixels) {
    for (auto [width, height] : {std::pair{20000, 1}, {1, -20000}, {8000, 8000}}) {
        std::vector<uint8_t> file = Bitmap(1, 1, 24);
        StoreI32(&file[18], width);
        StoreI32(&file[22], height);
        try {
            CheckBitmapFile(file);
            ADD_FAILURE() << width << " x " << height << " accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), kBitmapTooLarge);
        }
    }
}

} // namespace
} // namespace ax
