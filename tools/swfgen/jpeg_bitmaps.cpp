// The JPEG bitmap tags of swfgen, encoded with libjpeg-turbo.
#include <zlib.h>

#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

#include "swfgen/swfgen.h"

namespace axplayer::swfgen {

namespace {

// Encodes the pixels' colour; `tablesOnly` gives the abbreviated tables
// stream, `abbreviated` an image without its tables.
std::vector<uint8_t> EncodeJpeg(int width, int height, const std::vector<uint32_t>& pixels, int quality,
                                bool tablesOnly, bool abbreviated) {
    // The default libjpeg error manager is installed; jpeg_mem_dest makes the library allocate and
    // grow the output buffer itself, and `out` and `size` describe it only once the writing calls
    // below are done, which is why it is copied and released with free only after
    // jpeg_destroy_compress.
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    // Three RGB components per pixel: the alpha byte of each pixel is not part of the JPEG.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Writes only the quantization and Huffman tables, with no image, for a JPEGTables tag.
    if (tablesOnly) {
        jpeg_write_tables(&info);
    } else {
        if (abbreviated) jpeg_suppress_tables(&info, TRUE);
        // With tables suppressed and write_all_tables false, the image stream carries no tables
        // and depends on the ones written separately.
        jpeg_start_compress(&info, abbreviated ? FALSE : TRUE);
        std::vector<uint8_t> row(size_t(width) * 3);
        while (info.next_scanline < info.image_height) {
            const uint32_t* src = pixels.data() + size_t(info.next_scanline) * width;
            for (int x = 0; x < width; ++x) {
                // Pixels are 0xAARRGGBB, so 0xFF336699 becomes the row bytes 0x33, 0x66, 0x99.
                row[x * 3] = uint8_t(src[x] >> 16);
                row[x * 3 + 1] = uint8_t(src[x] >> 8);
                row[x * 3 + 2] = uint8_t(src[x]);
            }
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&info, &r, 1);
        }
        jpeg_finish_compress(&info);
    }
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    free(out);
    return bytes;
}

} // namespace

std::vector<uint8_t> EncodeJpegFile(int width, int height, const std::vector<uint32_t>& pixels, int quality) {
    if (pixels.size() != size_t(width) * height) throw std::invalid_argument("swfgen: pixel count does not match");
    return EncodeJpeg(width, height, pixels, quality, false, false);
}

uint16_t Movie::DefineJpeg(int width, int height, const std::vector<uint32_t>& pixels, JpegTag tag, int quality) {
    if (pixels.size() != size_t(width) * height) throw std::invalid_argument("swfgen: pixel count does not match");
    // DefineBits images carry no tables, so the first such image writes the shared JPEGTables tag
    // (code 8), built from this image's settings, and later ones reuse it.
    if (tag == JpegTag::Bits && !jpegTablesWritten_) {
        Tag(8, EncodeJpeg(width, height, pixels, quality, true, false));
        jpegTablesWritten_ = true;
    }
    uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    auto image = EncodeJpeg(width, height, pixels, quality, false, tag == JpegTag::Bits);
    // DefineBitsJPEG3 prefixes the JPEG's byte length so that the zlib-compressed alpha plane can
    // follow it, one byte per pixel taken from the top byte.
    if (tag == JpegTag::Jpeg3) {
        w.U32(uint32_t(image.size()));
        w.Bytes(image);
        std::vector<uint8_t> alpha;
        for (uint32_t p : pixels) alpha.push_back(uint8_t(p >> 24));
        uLongf len = compressBound(uLong(alpha.size()));
        std::vector<uint8_t> z(len);
        if (compress2(z.data(), &len, alpha.data(), uLong(alpha.size()), 9) != Z_OK)
            throw std::runtime_error("swfgen: zlib failed");
        z.resize(len);
        w.Bytes(z);
    } else {
        w.Bytes(image);
    }
    // Tag codes: 6 DefineBits, 21 DefineBitsJPEG2, 35 DefineBitsJPEG3.
    Tag(tag == JpegTag::Bits ? 6 : tag == JpegTag::Jpeg2 ? 21 : 35, w.Data());
    return id;
}

} // namespace axplayer::swfgen
