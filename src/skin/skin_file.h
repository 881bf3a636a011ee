#pragma once
// The two skin file formats: a border scheme (six frame pictures and the
// transparent colour), and a skin file (a border scheme followed by twelve
// button pictures). Both are read from outside bytes and written by axpack's
// tests and examples.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "skin/skin_image.h"

namespace ax {

inline constexpr uint32_t kBorderSchemeSignature = 0xF0CB170F;
inline constexpr uint32_t kSkinFileSignature = 0xA5A4A401;
inline constexpr uint32_t kSkinFileVersion = 2;
inline constexpr size_t kButtonSlotCount = 12;

inline constexpr char kBadBorderScheme[] = "Bad border scheme format!";
inline constexpr char kInvalidSignature[] = "Invalid signature";
inline constexpr char kInvalidFileVersion[] = "Invalid file version";

// The file extensions that say which of the two a skin payload is.
inline constexpr char kBorderSchemeExtension[] = ".bsc";
inline constexpr char kSkinFileExtension[] = ".bsk";

// The six pictures in the order the scheme stores them. They describe the
// left half of the frame; the right-hand pieces are their mirror images.
enum FramePicture {
    kFrameBackground,
    kFrameCornerTop,
    kFrameCornerBottom,
    kFrameEdgeTop,
    kFrameEdgeBottom,
    kFrameEdgeSide,
    kFramePictureCount
};

struct BorderScheme {
    std::array<SkinImage, kFramePictureCount> pictures;
    uint32_t TransparentColor = 0;          // 0x00BBGGRR
    uint32_t TransparentColorTolerance = 0; // per-channel tolerances in the same bytes
    bool Transparent = false;
};

// Reads a border scheme from the front of `bytes` and tells how many bytes
// it used. Throws ax::Error with kBadBorderScheme for a wrong signature, and
// with a message naming the picture for a truncated or undecodable one.
BorderScheme ReadBorderScheme(std::span<const uint8_t> bytes, size_t* consumed = nullptr);

// One picture of a scheme as stored: a BMP file, or the eight-byte prefix
// 0, kind (2: JPEG) before the image.
SkinImage DecodeSchemePicture(std::span<const uint8_t> data);

// A button picture as a skin file or a button payload carries it: the
// picture's class name and its bytes in that class's format.
struct ButtonPictureData {
    std::string className;
    std::vector<uint8_t> data;
};

struct SkinFile {
    std::vector<uint8_t> scheme; // the border scheme block, as declared
    // Slots without an entry (an empty class name) stay as they are.
    std::array<std::optional<ButtonPictureData>, kButtonSlotCount> buttons;
};

// Throws ax::Error: kInvalidSignature, kInvalidFileVersion, or a message
// naming the truncated part.
SkinFile ReadSkinFile(std::span<const uint8_t> bytes);
// A button payload: the class name string, then the picture to the end.
ButtonPictureData ReadButtonStream(std::span<const uint8_t> bytes);

// Writers for building skins.
std::vector<uint8_t> WriteBorderScheme(const std::array<std::vector<uint8_t>, kFramePictureCount>& bmpFiles,
                                       uint32_t transparentColor, uint32_t tolerance, bool transparent);
// The scheme with its pictures stored as 24-bit BMP files (empty ones as empty records).
std::vector<uint8_t> WriteBorderScheme(const BorderScheme& scheme);
std::vector<uint8_t> WriteSkinFile(std::span<const uint8_t> scheme,
                                   const std::array<std::optional<ButtonPictureData>, kButtonSlotCount>& buttons);
std::vector<uint8_t> WriteButtonStream(const ButtonPictureData& picture);

// Checks a skin payload the way the runtime reads it, decoding every picture;
// throws ax::Error with what is wrong. `extension` is ".bsc" or ".bsk".
void ValidateSkin(std::span<const uint8_t> bytes, const std::string& extension);

} // namespace ax
