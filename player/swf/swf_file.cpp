/*
 * Parses a SWF file into a header and a list of tag slices. Parse checks the signature, inflates a
 * CWS body with zlib through Inflate, and rebuilds the whole file in data_ as if uncompressed. It
 * then reads the frame rectangle, rate and count, and hands the remaining bytes to ReadTags.
 * ReadTags walks the tag headers, records each body's offset and length, and charges the growing
 * list to a MemoryBudget. A damaged compressed body or a tag cut by the end of the file goes into
 * warning_ and keeps the tags before it; other header problems throw SwfError.
 */
#include "swf/swf_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace axplayer {

namespace {

// Returns nullptr for codes outside the tag enum, so TagName can fall back to a numeric name.
const char* KnownTagName(uint16_t code) {
    switch (code) {
    case tag::End:
        return "End";
    case tag::ShowFrame:
        return "ShowFrame";
    case tag::DefineShape:
        return "DefineShape";
    case tag::PlaceObject:
        return "PlaceObject";
    case tag::RemoveObject:
        return "RemoveObject";
    case tag::DefineBits:
        return "DefineBits";
    case tag::DefineButton:
        return "DefineButton";
    case tag::JpegTables:
        return "JPEGTables";
    case tag::SetBackgroundColor:
        return "SetBackgroundColor";
    case tag::DefineFont:
        return "DefineFont";
    case tag::DefineText:
        return "DefineText";
    case tag::DoAction:
        return "DoAction";
    case tag::DefineFontInfo:
        return "DefineFontInfo";
    case tag::DefineSound:
        return "DefineSound";
    case tag::StartSound:
        return "StartSound";
    case tag::DefineButtonSound:
        return "DefineButtonSound";
    case tag::SoundStreamHead:
        return "SoundStreamHead";
    case tag::SoundStreamBlock:
        return "SoundStreamBlock";
    case tag::DefineBitsLossless:
        return "DefineBitsLossless";
    case tag::DefineBitsJpeg2:
        return "DefineBitsJPEG2";
    case tag::DefineShape2:
        return "DefineShape2";
    case tag::DefineButtonCxform:
        return "DefineButtonCxform";
    case tag::Protect:
        return "Protect";
    case tag::PlaceObject2:
        return "PlaceObject2";
    case tag::RemoveObject2:
        return "RemoveObject2";
    case tag::DefineShape3:
        return "DefineShape3";
    case tag::DefineText2:
        return "DefineText2";
    case tag::DefineButton2:
        return "DefineButton2";
    case tag::DefineBitsJpeg3:
        return "DefineBitsJPEG3";
    case tag::DefineBitsLossless2:
        return "DefineBitsLossless2";
    case tag::DefineEditText:
        return "DefineEditText";
    case tag::DefineSprite:
        return "DefineSprite";
    case tag::ProductInfo:
        return "ProductInfo";
    case tag::FrameLabel:
        return "FrameLabel";
    case tag::SoundStreamHead2:
        return "SoundStreamHead2";
    case tag::DefineMorphShape:
        return "DefineMorphShape";
    case tag::DefineFont2:
        return "DefineFont2";
    case tag::ExportAssets:
        return "ExportAssets";
    case tag::ImportAssets:
        return "ImportAssets";
    case tag::EnableDebugger:
        return "EnableDebugger";
    case tag::DoInitAction:
        return "DoInitAction";
    case tag::DefineVideoStream:
        return "DefineVideoStream";
    case tag::VideoFrame:
        return "VideoFrame";
    case tag::DefineFontInfo2:
        return "DefineFontInfo2";
    case tag::EnableDebugger2:
        return "EnableDebugger2";
    case tag::ScriptLimits:
        return "ScriptLimits";
    case tag::SetTabIndex:
        return "SetTabIndex";
    case tag::FileAttributes:
        return "FileAttributes";
    case tag::PlaceObject3:
        return "PlaceObject3";
    case tag::ImportAssets2:
        return "ImportAssets2";
    case tag::DefineFontAlignZones:
        return "DefineFontAlignZones";
    case tag::CsmTextSettings:
        return "CSMTextSettings";
    case tag::DefineFont3:
        return "DefineFont3";
    case tag::SymbolClass:
        return "SymbolClass";
    case tag::Metadata:
        return "Metadata";
    case tag::DefineScalingGrid:
        return "DefineScalingGrid";
    case tag::DoAbc:
        return "DoABC";
    case tag::DefineShape4:
        return "DefineShape4";
    case tag::DefineMorphShape2:
        return "DefineMorphShape2";
    case tag::DefineSceneAndFrameLabelData:
        return "DefineSceneAndFrameLabelData";
    case tag::DefineBinaryData:
        return "DefineBinaryData";
    case tag::DefineFontName:
        return "DefineFontName";
    case tag::DefineBitsJpeg4:
        return "DefineBitsJPEG4";
    case tag::StartSound2:
        return "StartSound2";
    case tag::DefineFont4:
        return "DefineFont4";
    default:
        return nullptr;
    }
}

// Inflates the body after the 8-byte header, growing the buffer only as real
// output arrives so that a lying length field costs nothing.
std::vector<uint8_t> Inflate(std::span<const uint8_t> in, size_t statedTotal, std::string& warning) {
    std::vector<uint8_t> out;
    size_t want = std::min(statedTotal, kMaxSwfBytes);
    // Reserves the smallest of the stated length, the global cap, and four times the input plus 1
    // KB. For example, 10 KB of input stating 1 GB reserves 41,984 bytes.
    out.reserve(std::min<size_t>(want, in.size() * 4 + 1024));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw SwfError("CWS body: zlib init failed");
    zs.next_in = const_cast<Bytef*>(in.data());
    // avail_in is zlib's uInt, hence the clamp.
    zs.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), 0x7fffffff));
    uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        size_t got = sizeof chunk - zs.avail_out;
        // Checked before appending, so the output never passes kMaxSwfBytes, and zlib's state is
        // released before throwing.
        if (out.size() + got > kMaxSwfBytes) {
            inflateEnd(&zs);
            throw SwfError("CWS body: inflates to more than " + std::to_string(kMaxSwfBytes) + " bytes");
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break; // truncated stream
    }
    inflateEnd(&zs);
    // Anything short of Z_STREAM_END keeps the recovered bytes with a warning, unless inflation
    // produced nothing at all.
    if (rc != Z_STREAM_END) {
        if (out.empty()) throw SwfError(std::string("CWS body: zlib error: ") + (zs.msg ? zs.msg : "no data"));
        warning =
            "compressed body is truncated or damaged; using the " + std::to_string(out.size()) + " bytes recovered";
    }
    return out;
}

} // namespace

std::string TagName(uint16_t code) {
    const char* n = KnownTagName(code);
    // For example, 32 gives "DefineShape3 (32)" and 200 gives "Tag 200".
    if (n) return std::string(n) + " (" + std::to_string(code) + ")";
    return "Tag " + std::to_string(code);
}

std::shared_ptr<const SwfFile> SwfFile::Parse(std::span<const uint8_t> bytes, MemoryBudget* budget) {
    auto file = std::make_shared<SwfFile>();
    // Eight bytes hold the signature, the version and the 32-bit length.
    if (bytes.size() < 8) throw SwfError("SWF header: file of " + std::to_string(bytes.size()) + " bytes is too short");
    uint8_t sig = bytes[0];
    if ((sig != 'F' && sig != 'C') || bytes[1] != 'W' || bytes[2] != 'S') {
        if (sig == 'Z' && bytes[1] == 'W' && bytes[2] == 'S')
            throw SwfError("SWF header: LZMA-compressed (ZWS) files are not supported");
        throw SwfError("SWF header: not a SWF file (signature is not FWS or CWS)");
    }
    SwfHeader& h = file->header_;
    h.compressed = sig == 'C';
    h.version = bytes[3];
    // The length is little-endian: bytes 00 10 00 00 give 4096.
    h.fileLength = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;

    // data_ holds the whole file as if uncompressed, so offsets are the ones
    // a decompressed dump would show.
    std::span<const uint8_t> rest = bytes.subspan(8);
    std::vector<uint8_t> body;
    if (h.compressed) {
        // The stated length counts the 8 header bytes, so the body should be 8 less. A stated
        // length of 8 or below gives 0.
        body = Inflate(rest, h.fileLength > 8 ? h.fileLength - 8 : 0, file->warning_);
        rest = body;
    } else if (bytes.size() > kMaxSwfBytes) {
        throw SwfError("SWF header: file larger than " + std::to_string(kMaxSwfBytes) + " bytes");
    }
    file->data_.resize(8 + rest.size());
    std::memcpy(file->data_.data(), bytes.data(), 8);
    if (!rest.empty()) std::memcpy(file->data_.data() + 8, rest.data(), rest.size());
    // Noted only when inflation left no warning, so a truncation message is not replaced by the
    // length mismatch that truncation causes.
    if (h.fileLength != file->data_.size() && file->warning_.empty())
        file->warning_ =
            "header states " + std::to_string(h.fileLength) + " bytes, file has " + std::to_string(file->data_.size());

    // The reader's base offset of 8 makes its error positions file offsets.
    ByteReader r(std::span<const uint8_t>(file->data_).subspan(8), "SWF header", 8);
    h.frame = ReadRect(r);
    // The rate is 8.8 fixed point: 0x1800 (6144) gives 24.0 frames per second.
    h.frameRate = r.U16() / 256.0;
    h.frameCount = r.U16();
    // The frame rectangle has a variable size, so the first tag's offset is known only after
    // reading it.
    size_t start = 8 + r.Pos();
    std::string cut;
    file->tags_ = file->ReadTags(start, file->data_.size() - start, "SWF file", &cut, budget);
    // Joined to any earlier warning with "; ".
    if (!cut.empty()) file->warning_ += (file->warning_.empty() ? "" : "; ") + cut;
    return file;
}

std::vector<Tag> SwfFile::ReadTags(size_t offset, size_t length, const std::string& where, std::string* cut,
                                   MemoryBudget* budget) const {
    MemoryBudget defaultBudget;
    // Without a caller's budget, a default MemoryBudget still bounds the list.
    MemoryBudget& charged = budget ? *budget : defaultBudget;
    std::vector<Tag> tags;
    ByteReader r(std::span<const uint8_t>(data_).subspan(offset, length), where, offset);
    // Throws when the caller gave no cut string. Otherwise it records why reading stopped and how
    // many tags came before, and the loop then breaks.
    auto cutOff = [&](const std::string& what) {
        if (!cut) throw SwfError(what);
        *cut = what + "; the " + std::to_string(tags.size()) + " tags before it play";
    };
    while (!r.AtEnd()) {
        // A single trailing byte cannot hold a tag header, so the list ends as read.
        if (r.Remaining() < 2) break; // trailing padding byte: tolerated
        size_t at = offset + r.Pos();
        uint16_t codeAndLength = r.U16();
        Tag t;
        // The top 10 bits are the code and the low 6 bits the length. For example, 0x08BF gives
        // code 34 (DefineButton2) and length 63, which marks a long header.
        t.code = codeAndLength >> 6;
        uint32_t len = codeAndLength & 0x3f;
        std::string here = TagName(t.code) + " at file offset " + std::to_string(at);
        // In a long header, the real length follows as a 32-bit value.
        if (len == 0x3f) {
            if (r.Remaining() < 4) {
                cutOff(here + ": long header cut off");
                break;
            }
            len = r.U32();
        }
        // A length that runs past the slice ends the list at this tag instead of reading beyond
        // it.
        if (len > r.Remaining()) {
            cutOff(here + ": length " + std::to_string(len) + " runs past the end of " + where + " (" +
                   std::to_string(r.Remaining()) + " bytes left)");
            break;
        }
        // data_ never exceeds kMaxSwfBytes plus the 8-byte header, so offsets fit in 32 bits.
        t.offset = static_cast<uint32_t>(offset + r.Pos());
        t.length = len;
        r.Skip(len);
        // End is consumed but not listed, and it stops reading even if bytes remain.
        if (t.code == tag::End) break;
        // Capacity is grown by hand so that each enlargement is charged before it happens. The
        // first step adds 256 tags and later steps double the capacity: 256, then 512, then 1024.
        if (tags.size() == tags.capacity()) {
            size_t more = std::max<size_t>(256, tags.capacity());
            if (!charged.Take(more * sizeof(Tag))) {
                cutOff(here + ": the tag list passes the memory budget of " + std::to_string(charged.Limit() >> 20) +
                       " MB");
                break;
            }
            tags.reserve(tags.capacity() + more);
        }
        tags.push_back(t);
    }
    return tags;
}

} // namespace axplayer
