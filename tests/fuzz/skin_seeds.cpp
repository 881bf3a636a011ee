// Writes starting inputs for the skin fuzzers into a folder: valid skin and
// border-scheme files (skin_file_seeds), or pictures of each class with the
// fuzzer's selector byte in front (skin_picture_seeds).
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/file_system.h"
#include "skin/skin_file.h"

namespace {

// Puts the selector byte before the payload. skin_fuzz reads bit 0 of it to choose a skin file (1)
// or a scheme (0), or its value mod 4 to choose bitmap, JPEG, icon or scheme picture.
void Write(const std::string& path, uint8_t selector, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> input{selector};
    input.insert(input.end(), bytes.begin(), bytes.end());
    ax::OutputFile out(path);
    out.Write(input);
}

// Fills with 0xFF00FF, then overwrites a checkerboard: row y starts at x = y % 2 and steps by 2,
// and pixel (x, y) becomes (x*40) << 8 | y*30, so (1, 1) gives 0x281E. The untouched half matches
// the scheme's TransparentColor below. At the sizes used here, at most 6 by 5, both products stay
// under 256.
ax::SkinImage Stripes(int32_t width, int32_t height) {
    ax::SkinImage image = ax::SkinImage::Filled(width, height, 0xFF00FF);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = (y % 2); x < width; x += 2) image.At(x, y) = uint32_t(x * 40) << 8 | uint32_t(y * 30);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    ax::BorderScheme frame;
    frame.pictures[ax::kFrameBackground] = Stripes(3, 2);
    frame.pictures[ax::kFrameCornerTop] = Stripes(6, 5);
    frame.pictures[ax::kFrameEdgeTop] = Stripes(2, 5);
    frame.pictures[ax::kFrameCornerBottom] = Stripes(6, 3);
    frame.pictures[ax::kFrameEdgeBottom] = Stripes(2, 3);
    frame.pictures[ax::kFrameEdgeSide] = Stripes(4, 3);
    frame.TransparentColor = 0x00FF00FF;
    frame.TransparentColorTolerance = 0x020202;
    frame.Transparent = true;
    const std::vector<uint8_t> scheme = ax::WriteBorderScheme(frame);
    const std::vector<uint8_t> button = ax::EncodeBmp(Stripes(5, 4));
#if defined(AX_SEEDS_SKIN_FILE)
    std::array<std::optional<ax::ButtonPictureData>, ax::kButtonSlotCount> buttons;
    buttons[0] = ax::ButtonPictureData{ax::kBitmapClass, button};
    // Only slots 0 and 11 hold pictures; the other optionals stay empty, and skin_fuzz skips
    // those. Slot 11 holds just the six bytes that also open the icon seed.
    buttons[11] = ax::ButtonPictureData{ax::kIconClass, {0, 0, 1, 0, 1, 0}};
    Write(folder + "/scheme", 0, scheme);
    Write(folder + "/skin", 1, ax::WriteSkinFile(scheme, buttons));
#else
    Write(folder + "/bitmap", 0, button);
    Write(folder + "/jpeg", 1, {0xFF, 0xD8, 0xFF, 0xDB, 0, 0x43, 0});
    std::vector<uint8_t> icon = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    // Only the first 16 of the 40 header bytes are given; the rest are zero.
    const uint8_t header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
    icon.insert(icon.end(), header, header + 40);
    icon.insert(icon.end(), 24, 0x55);
    // Stores the count of bytes after the first 22 at offset 14: 22 + 40 + 24 = 86 bytes in all,
    // so 64.
    ax::StoreU32(icon.data() + 14, uint32_t(icon.size() - 22));
    Write(folder + "/icon", 2, icon);
    std::vector<uint8_t> prefixed = {0, 0, 0, 0, 1, 0, 0, 0};
    prefixed.insert(prefixed.end(), button.begin(), button.end());
    Write(folder + "/record", 3, prefixed);
#endif
    return 0;
}
