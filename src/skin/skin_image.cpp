/*
 * Turns the bytes of a BMP file, a JPEG image or an icon file into a SkinImage of 0x00RRGGBB
 * pixels with rows from the top, and writes such an image back out as a 24-bit BMP. BMP and icon
 * data share one path: ReadDibHeader reads the header and palette into a DibLayout, and
 * ReadDibPixels unpacks the rows that layout describes. JPEG goes through libjpeg in
 * DecodeJpegInto, which reports fatal errors with longjmp, so DecodeJpeg turns its failure into an
 * ax::Error only after libjpeg's frame has returned. Every size is checked against the skin
 * picture limits before any pixel buffer is allocated.
 */
#include "skin/skin_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "base/byte_io.h"

namespace ax {
namespace {

constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

// Shared by every decoder. The side checks come before the product, so the product is only formed
// when both sides are at most kMaxSkinPictureSide.
void CheckSize(int64_t width, int64_t height, const char* what) {
    if (width <= 0 || height <= 0)
        throw Error(std::string(what) + " has no pixels (" + std::to_string(width) + " x " + std::to_string(height) +
                    ")");
    if (width > kMaxSkinPictureSide || height > kMaxSkinPictureSide || width * height > kMaxSkinPicturePixels)
        throw Error(std::string(what) + " is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                    ")");
}

// Where a mask's bits sit, and how to widen them to eight.
struct Channel {
    // Kept unshifted, so Value can apply it straight to the packed pixel.
    uint32_t mask = 0;
    int shift = 0, bits = 0;
    // Only the lowest run of set bits is counted: 0x03E0 gives shift 5 and bits 5. A zero mask
    // leaves bits at 0, and Value then yields 0.
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
    }
    // Wider channels keep their top eight bits; narrower ones are scaled with rounding to 0..255.
    // For five bits, v = 16 gives (16*255 + 15) / 31 = 132, and v = 31 gives 255.
    uint32_t Value(uint32_t pixel) const {
        if (!bits) return 0;
        const uint32_t v = (pixel & mask) >> shift;
        return bits >= 8 ? v >> (bits - 8) : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
    }
};

struct DibLayout {
    int32_t width = 0, height = 0; // height as the image has it, without an icon's mask
    bool topDown = false;
    uint16_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    std::vector<uint32_t> palette;
    // Relative to the start of the header, just past the palette.
    size_t afterHeader = 0; // offset of the bits when nothing says otherwise
};

// Reads a device-independent bitmap's header and palette. An icon's header
// counts the mask rows in its height.
DibLayout ReadDibHeader(std::span<const uint8_t> dib, bool icon) {
    // Reads the header in the same order as the file lays it out; any short read fails inside
    // ByteReader.
    ByteReader r(dib, "bitmap header");
    DibLayout d;
    const uint32_t headerSize = r.U32();
    int64_t width, height;
    // A 12-byte header has 16-bit unsigned sizes, so it can never be top-down, and its palette
    // entries are three bytes each.
    bool core = headerSize == 12;
    uint32_t colorsUsed = 0;
    if (core) {
        width = r.U16();
        height = r.U16();
        r.U16();
        d.bitCount = r.U16();
    } else if (headerSize >= 40 && headerSize <= 1024) {
        width = r.I32();
        height = r.I32();
        r.U16();
        d.bitCount = r.U16();
        d.compression = r.U32();
        // Skips the size-of-image and resolution fields, which are not needed here.
        r.Skip(12);
        colorsUsed = r.U32();
        r.U32();
        // The three masks are always read here: inside the header when it is at least 52 bytes
        // long, and just after a 40-byte header otherwise. After that, the reader is past the
        // masks.
        if (d.compression == kBiBitfields) {
            if (headerSize >= 52) {
                for (uint32_t& m : d.masks) m = r.U32();
                r.Skip(headerSize - 52);
            } else {
                for (uint32_t& m : d.masks) m = r.U32();
            }
        } else {
            r.Skip(headerSize - 40);
        }
    } else {
        throw Error("bitmap header of unknown size " + std::to_string(headerSize));
    }
    // Only uncompressed data, or bit-field data at 16 or 32 bits, gets past this check.
    if (d.compression != kBiRgb && !(d.compression == kBiBitfields && (d.bitCount == 16 || d.bitCount == 32)))
        throw Error("bitmap compression " + std::to_string(d.compression) + " is not supported");
    if (d.bitCount != 1 && d.bitCount != 4 && d.bitCount != 8 && d.bitCount != 16 && d.bitCount != 24 &&
        d.bitCount != 32)
        throw Error("bitmap of " + std::to_string(d.bitCount) + " bits per pixel is not supported");
    // Uncompressed 16-bit data is five bits per channel. The default masks suit only 32-bit
    // pixels.
    if (d.compression == kBiRgb && d.bitCount == 16) {
        d.masks[0] = 0x7C00;
        d.masks[1] = 0x03E0;
        d.masks[2] = 0x001F;
    }
    // A negative height marks rows stored from the top; it is made positive before the icon
    // halving and the size check.
    d.topDown = height < 0;
    if (d.topDown) height = -height;
    if (icon) height /= 2;
    CheckSize(width, height, "bitmap");
    d.width = int32_t(width);
    d.height = int32_t(height);
    // The palette is read only at eight bits or fewer. When colorsUsed is 0 the full 2^bitCount
    // entries are read, so a 4-bit image reads 16 of them.
    if (d.bitCount <= 8) {
        uint32_t count = colorsUsed ? colorsUsed : 1u << d.bitCount;
        if (count > 256) throw Error("bitmap palette of " + std::to_string(count) + " colours");
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t b = r.U8(), g = r.U8(), rd = r.U8();
            if (!core) r.U8();
            d.palette.push_back(uint32_t(rd) << 16 | uint32_t(g) << 8 | b);
        }
    }
    d.afterHeader = r.Position();
    return d;
}

// Rows are padded to whole 32-bit words. At width 3 and 24 bits: (72 + 31) / 32 * 4 = 12 bytes, of
// which 9 hold pixels.
size_t RowBytes(int32_t width, uint16_t bitCount) { return ((size_t(width) * bitCount + 31) / 32) * 4; }

SkinImage ReadDibPixels(const DibLayout& d, std::span<const uint8_t> bits) {
    const size_t stride = RowBytes(d.width, d.bitCount);
    // Dividing instead of multiplying stride by height cannot overflow. Because of this check,
    // every row read below lies inside bits.
    if (bits.size() / stride < size_t(d.height)) throw Error("bitmap pixels end early");
    SkinImage image;
    image.width = d.width;
    image.height = d.height;
    image.pixels.resize(size_t(d.width) * size_t(d.height));
    const Channel red(d.masks[0]), green(d.masks[1]), blue(d.masks[2]);
    for (int32_t y = 0; y < d.height; ++y) {
        // Bottom-up data keeps its last row first, so output row y is read from stored row height
        // - 1 - y.
        const uint8_t* row = bits.data() + size_t(d.topDown ? y : d.height - 1 - y) * stride;
        for (int32_t x = 0; x < d.width; ++x) {
            uint32_t rgb;
            switch (d.bitCount) {
            case 1:
            case 4:
            case 8: {
                const size_t bit = size_t(x) * d.bitCount;
                // Pixels are packed from the high bit. At 4 bits, x = 0 shifts by 4 (high nibble)
                // and x = 1 by 0 (low nibble); at 1 bit, x = 3 shifts by 4.
                const uint32_t index = (row[bit / 8] >> (8 - d.bitCount - bit % 8)) & ((1u << d.bitCount) - 1);
                // An index past a short palette comes out black rather than reading outside the
                // palette.
                rgb = index < d.palette.size() ? d.palette[index] : 0;
                break;
            }
            case 16:
            case 32: {
                const uint32_t p =
                    d.bitCount == 16 ? uint32_t(row[x * 2] | row[x * 2 + 1] << 8) : LoadU32(row + size_t(x) * 4);
                rgb = red.Value(p) << 16 | green.Value(p) << 8 | blue.Value(p);
                break;
            }
            // Only 24 bits reaches here; its bytes are stored blue, green, red.
            default: {
                const uint8_t* p = row + size_t(x) * 3;
                rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                break;
            }
            }
            image.At(x, y) = rgb;
        }
    }
    return image;
}

// libjpeg reports fatal errors through error_exit, which must not return: it
// jumps back into DecodeJpegInto, whose frame holds only libjpeg's objects.
struct JpegErrors {
    // Must stay the first member: OnJpegError casts libjpeg's err pointer, which points at base,
    // back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    // Formats the message before jumping, while libjpeg's state is still intact.
    auto* err = reinterpret_cast<JpegErrors*>(info->err);
    err->base.format_message(info, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped instead of being printed.
void OnJpegMessage(j_common_ptr, int) {}

// Fills `rgb` (three bytes a pixel); false with a message on failure.
bool DecodeJpegInto(std::span<const uint8_t> data, int32_t& width, int32_t& height, std::vector<uint8_t>& rgb,
                    char* message, size_t messageSize) {
    jpeg_decompress_struct info;
    JpegErrors err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnJpegError;
    err.base.emit_message = OnJpegMessage;
    err.message[0] = 0;
    // The longjmp from OnJpegError lands here with a nonzero value. The decompressor may be half
    // set up, and jpeg_destroy_decompress frees whatever it holds.
    if (setjmp(err.jump)) {
        std::snprintf(message, messageSize, "%s", err.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Caps libjpeg's own working memory at 96 MiB.
    info.mem->max_memory_to_use = 96L << 20;
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    // Passing TRUE makes data holding only tables an error; any other failure arrives through the
    // longjmp.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(message, messageSize, "no image in the data");
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int64_t w = info.image_width, h = info.image_height;
    // Checked on the header's size before jpeg_start_decompress, so no buffer for a huge picture
    // is ever allocated.
    if (w <= 0 || h <= 0 || w > kMaxSkinPictureSide || h > kMaxSkinPictureSide || w * h > kMaxSkinPicturePixels) {
        std::snprintf(message, messageSize, "a picture of %lld x %lld is empty or too large", (long long)w,
                      (long long)h);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Asks libjpeg for three components a pixel whatever the source holds, so grayscale input
    // fills rgb in the same layout.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = int32_t(info.output_width);
    height = int32_t(info.output_height);
    // The size is capped above; a failed allocation ends the process as anywhere else.
    rgb.resize(size_t(width) * size_t(height) * 3);
    while (info.output_scanline < info.output_height) {
        // Each scanline is decoded straight into its place in rgb, three bytes a pixel.
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * size_t(width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

// Sizes are taken as given; there is no limit check here.
SkinImage SkinImage::Filled(int32_t width, int32_t height, uint32_t rgb) {
    SkinImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height), rgb);
    return image;
}

SkinImage DecodeBmp(std::span<const uint8_t> file) {
    // The 14-byte file header is checked for length and for "BM" before any offset in it is used.
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') throw Error("not a BMP file");
    // This offset counts from the start of the file, while dib starts 14 bytes in, hence the
    // subtraction below.
    const uint32_t bitsOffset = LoadU32(file.data() + 10);
    const std::span<const uint8_t> dib = file.subspan(14);
    const DibLayout d = ReadDibHeader(dib, false);
    // Some writers leave the offset 0; the bits then follow the palette.
    const size_t at = bitsOffset >= 14 ? bitsOffset - 14 : d.afterHeader;
    // An offset equal to dib.size() passes and leaves an empty span, which ReadDibPixels then
    // refuses.
    if (at > dib.size()) throw Error("bitmap pixels lie past the end of the file");
    return ReadDibPixels(d, dib.subspan(at));
}

SkinImage DecodeJpeg(std::span<const uint8_t> data) {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    char message[JMSG_LENGTH_MAX + 64];
    // Empty data is refused before libjpeg sees it. message is filled only on the failing path.
    if (data.empty() || !DecodeJpegInto(data, width, height, rgb, message, sizeof message))
        throw Error(std::string("JPEG picture does not decode: ") + (data.empty() ? "no data" : message));
    SkinImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
    // Packs the red, green and blue bytes of each pixel into 0x00RRGGBB.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return image;
}

SkinImage DecodeIcon(std::span<const uint8_t> file) {
    ByteReader r(file, "icon file");
    // Reserved must be 0, type 1 (icon) and the image count nonzero; the reads run left to right
    // and stop at the first failure.
    if (r.U16() != 0 || r.U16() != 1 || r.U16() == 0) throw Error("not an icon file");
    // Skips the first directory entry's width, height, colour count, reserved, planes and bit
    // count, leaving its byte size and offset.
    r.Skip(8);
    const uint32_t size = r.U32(), offset = r.U32();
    // Written as a subtraction so that offset + size cannot wrap.
    if (offset > file.size() || size > file.size() - offset) throw Error("icon image lies past the end of the file");
    const std::span<const uint8_t> dib = file.subspan(offset, size);
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    if (dib.size() >= 4 && std::memcmp(dib.data(), kPng, 4) == 0)
        throw Error("icon images stored as PNG are not supported");
    const DibLayout d = ReadDibHeader(dib, true);
    // The colour bits follow the header and palette directly; an icon image has no separate bits
    // offset.
    const std::span<const uint8_t> bits = dib.subspan(d.afterHeader);
    SkinImage image = ReadDibPixels(d, bits);
    // The mask follows the colour rows; a set bit shows what lies behind.
    const size_t colourBytes = RowBytes(d.width, d.bitCount) * size_t(d.height);
    const size_t maskStride = RowBytes(d.width, 1);
    // ReadDibPixels has already checked that bits holds colourBytes, so this subtraction cannot
    // wrap. A mask that is too short is skipped, and the image is kept without it.
    if (bits.size() - colourBytes >= maskStride * size_t(d.height)) {
        const uint8_t* mask = bits.data() + colourBytes;
        for (int32_t y = 0; y < d.height; ++y) {
            // Mask rows are one bit a pixel, most significant first, and are read bottom-up.
            const uint8_t* row = mask + size_t(d.height - 1 - y) * maskStride;
            for (int32_t x = 0; x < d.width; ++x)
                if (row[x / 8] & (0x80 >> (x % 8))) image.At(x, y) = 0;
        }
    }
    return image;
}

// Dispatches on the class name a skin stores with each picture; names are matched exactly.
SkinImage DecodePictureOfClass(std::string_view className, std::span<const uint8_t> data) {
    if (className == kBitmapClass) return DecodeBmp(data);
    if (className == kJpegClass) return DecodeJpeg(data);
    if (className == kIconClass) return DecodeIcon(data);
    throw Error("unknown picture class \"" + std::string(className) + "\"");
}

std::vector<uint8_t> EncodeBmp(const SkinImage& image) {
    // Pixels are written three bytes each, with rows padded to four bytes.
    const size_t stride = RowBytes(image.width, 24);
    const size_t bitsSize = stride * size_t(image.height);
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U8('B');
    w.U8('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and the pixel data starts right
    // after them.
    w.U32(uint32_t(54 + bitsSize));
    w.U32(0);
    w.U32(54);
    w.U32(40);
    w.I32(image.width);
    w.I32(image.height);
    w.U16(1);
    w.U16(24);
    w.U32(kBiRgb);
    w.U32(uint32_t(bitsSize));
    // Resolution, colours used and important colours are all left 0.
    w.Zeros(16);
    // The positive height written above means bottom-up rows, so the last image row goes first.
    for (int32_t y = image.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.At(x, y);
            w.U8(uint8_t(p));
            w.U8(uint8_t(p >> 8));
            w.U8(uint8_t(p >> 16));
        }
        w.Zeros(stride - size_t(image.width) * 3);
    }
    return out;
}

} // namespace ax
