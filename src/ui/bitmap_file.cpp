/*
 * Checks a .bmp file's bytes against its own headers: the header sizes, the depth and compression,
 * the colour table or masks, and the pixel rows must all fit inside the file. CheckBitmapFile
 * returns a BitmapLayout only when the whole file passes. ReadBitmapFile loads a file whole, after
 * refusing one larger than the largest picture allowed.
 */
#include "ui/bitmap_file.h"

#include "base/byte_io.h"
#include "base/error.h"
#include "base/file_system.h"

namespace ax {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12; // the old OS/2 header with 16-bit sizes
constexpr uint32_t kRgb = 0, kBitFields = 3;
// The largest picture, at 32 bits per pixel, plus room for its headers.
constexpr int64_t kMaxBitmapFileSize = kMaxBitmapPixels * 4 + 4096;

uint32_t LoadU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

[[noreturn]] void Invalid() { throw Error(kInvalidBitmap); }

bool KnownInfoHeaderSize(uint32_t size) {
    // Only these exact sizes pass, so a header of any other length is invalid rather than skipped
    // over.
    return size == kCoreHeaderSize || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

} // namespace

BitmapLayout CheckBitmapFile(std::span<const uint8_t> file) {
    // At least 18 bytes are needed so that the info header's size field can be read.
    if (file.size() < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M') Invalid();
    const uint32_t bitsOffset = LoadU32(&file[10]);
    const uint32_t infoSize = LoadU32(&file[14]);
    // Ensures the whole info header lies inside the file before any of its fields are read.
    if (!KnownInfoHeaderSize(infoSize) || file.size() - kFileHeaderSize < infoSize) Invalid();
    const uint8_t* info = &file[kFileHeaderSize];

    int64_t width, height;
    uint32_t planes, bitCount, compression = kRgb, coloursUsed = 0;
    size_t entrySize = 4;
    // The 12-byte header has 16-bit fields and three-byte colour table entries; the longer headers
    // share the 40-byte field offsets.
    if (infoSize == kCoreHeaderSize) {
        width = LoadU16(info + 4);
        height = LoadU16(info + 6);
        planes = LoadU16(info + 8);
        bitCount = LoadU16(info + 10);
        entrySize = 3;
    } else {
        width = LoadI32(info + 4);
        height = LoadI32(info + 8);
        planes = LoadU16(info + 12);
        bitCount = LoadU16(info + 14);
        compression = LoadU32(info + 16);
        coloursUsed = LoadU32(info + 32);
    }
    if (height < 0) height = -height; // top-down rows
    if (planes != 1 || width <= 0 || height <= 0) Invalid();
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        Invalid();
    if (compression != kRgb && !(compression == kBitFields && (bitCount == 16 || bitCount == 32))) Invalid();
    if (width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > kMaxBitmapPixels)
        throw Error(kBitmapTooLarge);

    // The three masks after a 40-byte header, then the colour table: the
    // system reads a table of the stated size at any depth.
    if (bitCount <= 8 && coloursUsed > (1u << bitCount)) Invalid();
    // Worked in 64 bits so a huge coloursUsed cannot overflow. For example, 8 bits, a 40-byte
    // header and coloursUsed 0 give 256 * 4 bytes, so headersEnd = 14 + 40 + 1024 = 1078.
    const uint64_t tableEntries = coloursUsed ? coloursUsed : bitCount <= 8 ? 1u << bitCount : 0;
    uint64_t tableBytes = tableEntries * entrySize;
    if (compression == kBitFields && infoSize == 40) tableBytes += 12;
    const uint64_t headersEnd = kFileHeaderSize + uint64_t(infoSize) + tableBytes;
    // The pixel data may not start before the end of the headers and table.
    if (headersEnd > file.size() || bitsOffset < headersEnd) Invalid();

    // At width 10 and 24 bits: (240 + 31) / 32 * 4 = 32 bytes a row.
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (uint64_t(bitsOffset) + stride * uint64_t(height) > file.size()) Invalid();
    return {int32_t(width), int32_t(height), kFileHeaderSize, bitsOffset};
}

std::vector<uint8_t> ReadBitmapFile(const std::string& path) {
    InputFile in(path);
    const int64_t size = in.Size();
    if (size > kMaxBitmapFileSize) throw Error(kBitmapTooLarge);
    // A negative size gives an empty buffer, which CheckBitmapFile will then refuse. A short read
    // is treated as an invalid bitmap.
    std::vector<uint8_t> bytes(size_t(size < 0 ? 0 : size));
    if (in.ReadAt(0, bytes) != bytes.size()) Invalid();
    return bytes;
}

} // namespace ax
