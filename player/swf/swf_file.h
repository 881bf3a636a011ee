#pragma once
// A SWF file split into its header and tag list. The whole (inflated) file is
// kept; each tag is a bounded slice of it. Tags the engine does not know stay
// in the list as raw bytes.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "swf/memory_budget.h"
#include "swf/swf_types.h"

namespace axplayer {

namespace tag {
enum : uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JpegTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJpeg2 = 21,
    DefineShape2 = 22,
    DefineButtonCxform = 23,
    Protect = 24,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJpeg3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    ProductInfo = 41,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    ExportAssets = 56,
    ImportAssets = 57,
    EnableDebugger = 58,
    DoInitAction = 59,
    DefineVideoStream = 60,
    VideoFrame = 61,
    DefineFontInfo2 = 62,
    EnableDebugger2 = 64,
    ScriptLimits = 65,
    SetTabIndex = 66,
    FileAttributes = 69,
    PlaceObject3 = 70,
    ImportAssets2 = 71,
    DefineFontAlignZones = 73,
    CsmTextSettings = 74,
    DefineFont3 = 75,
    SymbolClass = 76,
    Metadata = 77,
    DefineScalingGrid = 78,
    DoAbc = 82,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineSceneAndFrameLabelData = 86,
    DefineBinaryData = 87,
    DefineFontName = 88,
    StartSound2 = 89,
    DefineBitsJpeg4 = 90,
    DefineFont4 = 91,
};
}

// "DefineShape3 (32)"; unknown codes as "Tag 123".
std::string TagName(uint16_t code);

struct Tag {
    uint16_t code = 0;
    uint32_t offset = 0; // of the body, in the inflated file
    uint32_t length = 0;
};

struct SwfHeader {
    bool compressed = false;
    int version = 0;
    uint32_t fileLength = 0; // as the header states it
    Rect frame;
    double frameRate = 0;
    uint16_t frameCount = 0;
};

// Inflated files larger than this are refused rather than allocated.
constexpr size_t kMaxSwfBytes = 64u << 20;

class SwfFile {
public:
    // Throws SwfError on anything malformed in the header or the tag framing.
    // The tag list is charged to `budget` (a default one when null).
    static std::shared_ptr<const SwfFile> Parse(std::span<const uint8_t> bytes, MemoryBudget* budget = nullptr);

    const SwfHeader& Header() const { return header_; }
    const std::vector<Tag>& Tags() const { return tags_; }
    std::span<const uint8_t> Body(const Tag& t) const {
        return std::span<const uint8_t>(data_).subspan(t.offset, t.length);
    }
    // A reader over one tag's body whose errors name the tag.
    ByteReader Reader(const Tag& t) const { return ByteReader(Body(t), TagName(t.code), t.offset); }
    // The tags inside a slice (a DefineSprite's control tags), up to End. A
    // tag cut off by the end of the slice throws, or when `cut` is given,
    // ends the list there and is described in *cut. A list that would pass
    // the memory budget ends the same way: a file of tiny tags must not make
    // a vector larger than the file itself many times over.
    std::vector<Tag> ReadTags(size_t offset, size_t length, const std::string& where, std::string* cut = nullptr,
                              MemoryBudget* budget = nullptr) const;
    // Set when the stated length or the End tag did not match the bytes found,
    // or the file is cut inside a tag (players accept such files and play
    // the tags before the cut; we note it).
    const std::string& Warning() const { return warning_; }

private:
    SwfHeader header_;
    std::vector<uint8_t> data_;
    std::vector<Tag> tags_;
    std::string warning_;
};

} // namespace axplayer
