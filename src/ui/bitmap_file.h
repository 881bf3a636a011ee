#pragma once
// Checks a Windows bitmap file (.bmp) read from outside before any of it is
// handed to the system: every offset and size in its headers must lie inside
// the file, and the picture must be of a sensible size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ax {

inline constexpr char kInvalidBitmap[] = "Bitmap image is not valid";
inline constexpr char kBitmapTooLarge[] = "Bitmap image is too large";
inline constexpr int32_t kMaxBitmapSide = 16384;
inline constexpr int64_t kMaxBitmapPixels = int64_t(32) << 20;

// Where the parts of a checked file lie; the info header (with its colour
// table or masks) runs from infoOffset to bitsOffset or further.
struct BitmapLayout {
    int32_t width = 0;
    int32_t height = 0; // as drawn: always positive
    size_t infoOffset = 0;
    size_t bitsOffset = 0;
};

// Throws ax::Error with kInvalidBitmap or kBitmapTooLarge.
BitmapLayout CheckBitmapFile(std::span<const uint8_t> file);

// Reads a bitmap file whole, refusing files larger than any sensible picture.
std::vector<uint8_t> ReadBitmapFile(const std::string& path);

} // namespace ax
