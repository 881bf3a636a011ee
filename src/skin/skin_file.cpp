/*
 * Reads and writes the two skin formats as length-prefixed records: a border scheme of six picture
 * records and a transparency trailer, and a skin file wrapping a scheme block and twelve button
 * entries. Each ByteReader is labelled with the part it reads, so its errors name that part, and
 * decode failures are rethrown with the picture's name or slot added.
 */
#include "skin/skin_file.h"

#include "base/byte_io.h"

namespace ax {
namespace {

// Used only in error messages, in FramePicture order.
constexpr const char* kPictureNames[kFramePictureCount] = {"Background", "CornerTop",  "CornerBottom",
                                                           "EdgeTop",    "EdgeBottom", "EdgeSide"};
// The prefix kind that selects JPEG; any other kind decodes as BMP.
constexpr uint32_t kJpegKind = 2;

std::string ReadString(ByteReader& r) {
    const uint32_t n = r.U32();
    const auto bytes = r.Bytes(n);
    return std::string(bytes.begin(), bytes.end());
}

void WriteString(ByteWriter& w, std::span<const uint8_t> bytes) {
    w.U32(uint32_t(bytes.size()));
    w.Bytes(bytes);
}

} // namespace

SkinImage DecodeSchemePicture(std::span<const uint8_t> data) {
    // A BMP file begins with 'BM', so a zero first word marks the prefixed form; data under four
    // bytes goes to the BMP decoder.
    if (data.size() >= 4 && LoadU32(data.data()) == 0) {
        if (data.size() < 8) throw Error("picture kind missing");
        const uint32_t kind = LoadU32(data.data() + 4);
        return kind == kJpegKind ? DecodeJpeg(data.subspan(8)) : DecodeBmp(data.subspan(8));
    }
    return DecodeBmp(data);
}

BorderScheme ReadBorderScheme(std::span<const uint8_t> bytes, size_t* consumed) {
    ByteReader r(bytes, "border scheme");
    // The size is checked first, so short input reports kBadBorderScheme rather than a truncation.
    if (bytes.size() < 4 || r.U32() != kBorderSchemeSignature) throw Error(kBadBorderScheme);
    BorderScheme scheme;
    for (int i = 0; i < kFramePictureCount; ++i) {
        // A reader labelled with this picture's name, so a truncated record names it; the main
        // reader then skips the length and the data, e.g. 104 bytes for a 100-byte picture.
        ByteReader at(bytes.subspan(r.Position()), std::string("border scheme picture ") + kPictureNames[i]);
        const uint32_t length = at.U32();
        const auto data = at.Bytes(length);
        r.Skip(4 + size_t(length));
        // An empty record leaves the picture empty (a frame without background).
        if (length == 0) continue;
        try {
            scheme.pictures[size_t(i)] = DecodeSchemePicture(data);
        } catch (const Error& e) {
            throw Error(std::string("border scheme picture ") + kPictureNames[i] + ": " + e.what());
        }
    }
    scheme.TransparentColor = r.U32();
    scheme.TransparentColorTolerance = r.U32();
    scheme.Transparent = r.U8() != 0;
    // The position after the flag byte, where whatever follows the scheme begins.
    if (consumed) *consumed = r.Position();
    return scheme;
}

SkinFile ReadSkinFile(std::span<const uint8_t> bytes) {
    ByteReader r(bytes, "skin file");
    if (r.U32() != kSkinFileSignature) throw Error(kInvalidSignature);
    // Any version from kSkinFileVersion up passes.
    if (r.U32() < kSkinFileVersion) throw Error(kInvalidFileVersion);
    SkinFile file;
    const uint32_t schemeSize = r.U32();
    const auto scheme = r.Bytes(schemeSize);
    file.scheme.assign(scheme.begin(), scheme.end());
    for (size_t slot = 0; slot < kButtonSlotCount; ++slot) {
        std::string className = ReadString(r);
        // An empty class name, which is how the zero length that WriteSkinFile writes for an
        // absent button reads back, means no picture follows.
        if (className.empty()) continue;
        // The picture follows its class name whatever the class, so a class
        // this reader does not know never puts the later entries out of step.
        const uint32_t n = r.U32();
        const auto data = r.Bytes(n);
        file.buttons[slot] = ButtonPictureData{std::move(className), {data.begin(), data.end()}};
    }
    return file;
}

ButtonPictureData ReadButtonStream(std::span<const uint8_t> bytes) {
    ByteReader r(bytes, "button picture");
    ButtonPictureData picture;
    picture.className = ReadString(r);
    // The picture has no length of its own; it runs to the end of the bytes.
    const auto rest = bytes.subspan(r.Position());
    picture.data.assign(rest.begin(), rest.end());
    return picture;
}

std::vector<uint8_t> WriteBorderScheme(const std::array<std::vector<uint8_t>, kFramePictureCount>& bmpFiles,
                                       uint32_t transparentColor, uint32_t tolerance, bool transparent) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U32(kBorderSchemeSignature);
    // An empty vector becomes a zero-length record, which the reader leaves as an empty picture.
    for (const auto& picture : bmpFiles) WriteString(w, picture);
    w.U32(transparentColor);
    w.U32(tolerance);
    w.U8(transparent ? 1 : 0);
    return out;
}

std::vector<uint8_t> WriteBorderScheme(const BorderScheme& scheme) {
    std::array<std::vector<uint8_t>, kFramePictureCount> files;
    for (size_t i = 0; i < files.size(); ++i)
        if (!scheme.pictures[i].Empty()) files[i] = EncodeBmp(scheme.pictures[i]);
    return WriteBorderScheme(files, scheme.TransparentColor, scheme.TransparentColorTolerance, scheme.Transparent);
}

std::vector<uint8_t> WriteSkinFile(std::span<const uint8_t> scheme,
                                   const std::array<std::optional<ButtonPictureData>, kButtonSlotCount>& buttons) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U32(kSkinFileSignature);
    w.U32(kSkinFileVersion);
    WriteString(w, scheme);
    for (const auto& button : buttons) {
        if (!button) {
            w.U32(0);
            continue;
        }
        WriteString(w, std::span(reinterpret_cast<const uint8_t*>(button->className.data()), button->className.size()));
        WriteString(w, button->data);
    }
    return out;
}

std::vector<uint8_t> WriteButtonStream(const ButtonPictureData& picture) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    WriteString(w, std::span(reinterpret_cast<const uint8_t*>(picture.className.data()), picture.className.size()));
    // No length prefix, matching ReadButtonStream's read to the end.
    w.Bytes(picture.data);
    return out;
}

void ValidateSkin(std::span<const uint8_t> bytes, const std::string& extension) {
    if (extension == kBorderSchemeExtension) {
        ReadBorderScheme(bytes);
        return;
    }
    if (extension != kSkinFileExtension)
        throw Error("a skin file ends in \".bsc\" or \".bsk\", not \"" + extension + "\"");
    const SkinFile file = ReadSkinFile(bytes);
    ReadBorderScheme(file.scheme);
    for (size_t slot = 0; slot < kButtonSlotCount; ++slot) {
        if (!file.buttons[slot]) continue;
        try {
            // Button pictures are decoded only here, by the class each names; ReadSkinFile alone
            // only copies their bytes.
            DecodePictureOfClass(file.buttons[slot]->className, file.buttons[slot]->data);
        } catch (const Error& e) {
            throw Error("button picture " + std::to_string(slot) + ": " + e.what());
        }
    }
}

} // namespace ax
