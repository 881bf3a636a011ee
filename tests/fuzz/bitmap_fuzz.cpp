// Bitmap files from a session, as the splash and credits windows check them
// before the system sees any of their bytes; the picture's name from a
// command line as well.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "base/error.h"
#include "ui/bitmap_file.h"
#include "ui/picture_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ax::PictureFileFromCommand(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const ax::BitmapLayout layout = ax::CheckBitmapFile(std::span(data, size));
        // What the system will read must lie inside the file.
        const uint16_t bits = uint16_t(data[28] | data[29] << 8);
        const uint32_t coreBits = uint16_t(data[24] | data[25] << 8);
        const uint64_t bitCount = data[14] == 12 ? coreBits : bits;
        const uint64_t stride = (uint64_t(layout.width) * bitCount + 31) / 32 * 4;
        if (layout.bitsOffset + stride * uint64_t(layout.height) > size) std::abort();
        if (layout.width <= 0 || layout.height <= 0) std::abort();
    } catch (const ax::Error&) {}
    return 0;
}
