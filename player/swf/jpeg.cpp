#include "swf/jpeg.h"

#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "swf/image_decoders.h"
#include "swf/swf_file.h"

namespace axplayer {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back into DecodeInto, whose frame holds nothing that needs
// destroying. (A C++ exception must not cross libjpeg's C frames.)
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    err->base.format_message(info, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr, int) {} // warnings of damaged data: decoding goes on

// Old files start the image data with an end marker before its start
// marker (FF D9 FF D8); libjpeg would stop at it.
std::span<const uint8_t> StripLeadingEnd(std::span<const uint8_t> data) {
    static const uint8_t kBogus[] = {0xff, 0xd9, 0xff, 0xd8};
    if (data.size() >= 4 && std::memcmp(data.data(), kBogus, 4) == 0) return data.subspan(4);
    return data;
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// False with libjpeg's message on failure. All C++ objects live in the
// caller; this frame only holds libjpeg's.
bool DecodeInto(std::span<const uint8_t> tables, std::span<const uint8_t> image, Decoded& out, char* message,
                size_t messageSize) {
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        std::snprintf(message, messageSize, "%s", err.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = 96L << 20;
    if (!tables.empty()) {
        jpeg_mem_src(&info, tables.data(), static_cast<unsigned long>(tables.size()));
        jpeg_read_header(&info, FALSE); // tables only
    }
    jpeg_mem_src(&info, image.data(), static_cast<unsigned long>(image.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(message, messageSize, "no image in the JPEG data");
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (size_t(info.image_width) * info.image_height > kMaxBitmapPixels || info.image_width == 0 ||
        info.image_height == 0) {
        std::snprintf(message, messageSize, "JPEG of %ux%u is too large or empty", unsigned(info.image_width),
                      unsigned(info.image_height));
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    // resize cannot throw past here in practice: the size is capped above,
    // and a failed allocation ends the process as anywhere else.
    out.rgb.resize(size_t(out.width) * out.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb.data() + size_t(info.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

BitmapDef ReadJpegBitmap(ByteReader& r, uint16_t code, std::span<const uint8_t> tables) {
    std::span<const uint8_t> image, alpha;
    if (code == tag::DefineBitsJpeg3 || code == tag::DefineBitsJpeg4) {
        uint32_t alphaOffset = r.U32();
        if (code == tag::DefineBitsJpeg4) r.U16(); // deblocking strength
        if (alphaOffset > r.Remaining())
            r.Fail("alpha offset " + std::to_string(alphaOffset) + " past the end of the tag");
        image = r.Bytes(alphaOffset);
        alpha = r.Rest();
    } else {
        image = r.Rest();
    }
    if (code != tag::DefineBits) tables = {};
    if (IsPng(image) || IsGif(image)) {
        // These carry their own transparency; an alpha plane is not applied.
        try {
            return IsPng(image) ? DecodePng(image) : DecodeGif(image);
        } catch (const SwfError& e) {
            r.Fail(e.what());
        }
    }
    Decoded d;
    char message[JMSG_LENGTH_MAX + 64];
    if (!DecodeInto(StripLeadingEnd(tables), StripLeadingEnd(image), d, message, sizeof message))
        r.Fail(std::string("JPEG data does not decode: ") + message);
    BitmapDef bmp;
    bmp.width = d.width;
    bmp.height = d.height;
    size_t count = size_t(d.width) * d.height;
    std::vector<uint8_t> a;
    if (!alpha.empty()) {
        a.resize(count);
        uLongf got = uLongf(count);
        int rc = uncompress(a.data(), &got, alpha.data(), uLong(alpha.size()));
        // A short or damaged plane keeps what it gave; the rest stays opaque.
        if (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_DATA_ERROR) got = 0;
        std::fill(a.begin() + std::min<size_t>(got, count), a.end(), 255);
    }
    bmp.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t al = a.empty() ? 255 : a[i];
        const uint8_t* p = d.rgb.data() + i * 3;
        auto m = [al](uint32_t v) { return (v * al + 127) / 255; };
        bmp.pixels[i] = al << 24 | m(p[0]) << 16 | m(p[1]) << 8 | m(p[2]);
    }
    return bmp;
}

} // namespace axplayer
