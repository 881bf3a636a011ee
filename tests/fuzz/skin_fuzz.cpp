// Skins as the runtime and the builder read them, one reader per fuzzer
// (chosen when built): skin and border-scheme files with the frame composed
// and cut from their pictures, and single pictures of each class.
#include <cstdint>
#include <span>

#include "base/error.h"
#include "skin/skin_file.h"
#include "skin/skin_geometry.h"

namespace {

[[maybe_unused]] void ReadSkin(std::span<const uint8_t> bytes) {
    // The first byte picks the kind, as the payload's extension would.
    const bool skinFile = bytes[0] & 1;
    bytes = bytes.subspan(1);
    ax::BorderScheme scheme;
    if (skinFile) {
        const ax::SkinFile file = ax::ReadSkinFile(bytes);
        for (const auto& button : file.buttons) {
            if (!button) continue;
            try {
                ax::DecodePictureOfClass(button->className, button->data);
            } catch (const ax::Error&) {}
        }
        scheme = ax::ReadBorderScheme(file.scheme);
    } else {
        scheme = ax::ReadBorderScheme(bytes);
    }
    if (!ax::FramePicturesUsable(scheme)) return;
    const ax::Size client{97, 61};
    const ax::SkinImage frame = ax::ComposeFrame(scheme, client, 0x102030, true);
    ax::RegionRuns(frame, scheme.TransparentColor, scheme.TransparentColorTolerance);
    ax::FrameClientArea(scheme, client);
}

[[maybe_unused]] void ReadPicture(std::span<const uint8_t> bytes) {
    static const char* const kClasses[] = {ax::kBitmapClass, ax::kJpegClass, ax::kIconClass};
    const uint8_t pick = bytes[0] % 4;
    bytes = bytes.subspan(1);
    if (pick == 3)
        ax::DecodeSchemePicture(bytes);
    else
        ax::DecodePictureOfClass(kClasses[pick], bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    try {
#if defined(AX_FUZZ_SKIN_FILE)
        ReadSkin({data, size});
#else
        ReadPicture({data, size});
#endif
    } catch (const ax::Error&) {
        // A clear error is the expected answer to bad bytes.
    }
    return 0;
}
