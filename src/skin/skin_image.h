#pragma once
// Pictures of a skin: the frame pieces and the caption-button looks, decoded
// from the bytes a skin file or a button payload carries (a BMP file, a JPEG
// image or an icon file) into plain pixels.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ax {

// Pictures larger than this on either side, or with more pixels in all, are
// refused: a skin never needs them, and the sizes come from outside bytes.
inline constexpr int32_t kMaxSkinPictureSide = 8192;
inline constexpr int64_t kMaxSkinPicturePixels = int64_t(4096) * 4096;

// Rows from the top, each pixel 0x00RRGGBB.
struct SkinImage {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    static SkinImage Filled(int32_t width, int32_t height, uint32_t rgb);
};

// Each throws ax::Error naming what is wrong with the bytes.
SkinImage DecodeBmp(std::span<const uint8_t> file);
SkinImage DecodeJpeg(std::span<const uint8_t> data);
// The first image of an icon file; pixels its mask hides come out black.
SkinImage DecodeIcon(std::span<const uint8_t> file);

// The picture classes a skin names for its button pictures.
inline constexpr char kBitmapClass[] = "TBitmap";
inline constexpr char kIconClass[] = "TIcon";
inline constexpr char kJpegClass[] = "TJPEGImage";
// Throws ax::Error for a class name that is none of the three.
SkinImage DecodePictureOfClass(std::string_view className, std::span<const uint8_t> data);

// Writes a 24-bit BMP file: what tools and tests make skins from.
std::vector<uint8_t> EncodeBmp(const SkinImage& image);

} // namespace ax
