/*
 * Rewrites a 32-bit Windows executable's resources. ReadLayout locates the headers, and TreeReader
 * copies the existing three-level resource tree (type, name, language) into memory. ReplaceIcon
 * and ReplaceVersion edit that tree, and WriteTree serialises it into a new section that
 * ReplaceResources appends after every existing section. The resource data directory is then
 * pointed at the new section, and the section count, image size and initialised data size are
 * updated to match. Signed images, images with bytes after their sections, and headers without
 * room for one more section header are refused with an Error.
 */
#include "pe_resources.h"

#include <algorithm>
#include <set>

#include "base/byte_io.h"
#include "base/error.h"

namespace ax::axpack {
namespace {

constexpr uint16_t kIconType = 3, kIconGroupType = 14, kVersionType = 16;
constexpr uint16_t kUsEnglish = 0x0409;
// In a directory entry, the high bit marks a name that is a text offset, or a target that is a
// subdirectory rather than a data entry. The other 31 bits are an offset into the resource
// section.
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr size_t kSectionHeaderSize = 40;
// Indexes into the optional header's data directory table: the resource directory and the security
// (certificate) directory.
constexpr size_t kResourceDirectoryIndex = 2, kSecurityDirectoryIndex = 4;

// A resource type or name: a number, or a text when `text` is not empty.
struct ResourceId {
    // Used only when text is empty; at the language level it holds the language id.
    uint16_t number = 0;
    std::u16string text;
    bool operator==(const ResourceId&) const = default;
    // Texts come first, then numbers, each in ascending order: the order
    // the loader's binary search expects.
    bool operator<(const ResourceId& other) const {
        // Any text id sorts before any number, whatever their values.
        if (text.empty() != other.text.empty()) return !text.empty();
        return text.empty() ? number < other.number : text < other.text;
    }
};

struct LanguageEntry {
    uint16_t language = 0;
    // Copied from the data entry and written back unchanged; new entries use 0.
    uint32_t codePage = 0;
    std::vector<uint8_t> data;
};
struct NameEntry {
    ResourceId name;
    std::vector<LanguageEntry> languages;
};
struct TypeEntry {
    ResourceId type;
    std::vector<NameEntry> names;
};
using ResourceTree = std::vector<TypeEntry>;

// Rounds up to a multiple of alignment, which must not be zero: AlignUp(13, 8) is 16, and
// AlignUp(16, 8) stays 16.
uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// The parts of the headers this edits, as offsets into the image.
struct PeLayout {
    size_t fileHeader = 0;     // IMAGE_FILE_HEADER
    size_t optionalHeader = 0; // IMAGE_OPTIONAL_HEADER32
    size_t sectionTable = 0;
    uint16_t sectionCount = 0;
    uint32_t sectionAlignment = 0, fileAlignment = 0, sizeOfHeaders = 0;

    // Data directories begin 96 bytes into a 32-bit optional header, 8 bytes each (address, then
    // size), so the resource directory, index 2, sits at optionalHeader + 112.
    size_t DataDirectory(size_t index) const { return optionalHeader + 96 + index * 8; }
    // Section headers are 40 bytes. The fields used here are virtual size at +8, virtual address
    // at +12, raw size at +16 and raw pointer at +20.
    size_t Section(size_t index) const { return sectionTable + index * kSectionHeaderSize; }
};

PeLayout ReadLayout(std::span<const uint8_t> image) {
    const char* context = "the runtime's headers";
    ByteReader dos(image, context);
    if (dos.U16() != 0x5A4D) throw Error("The runtime is not a Windows executable (no MZ signature)");
    // The first U16 leaves the reader at offset 2, so this lands on the pointer field at 0x3C.
    dos.Skip(0x3C - 2);
    const size_t pe = dos.U32();
    if (pe > image.size() || image.size() - pe < 24 || LoadU32(image.data() + pe) != 0x00004550)
        throw Error("The runtime is not a Windows executable (no PE signature)");
    PeLayout layout;
    layout.fileHeader = pe + 4;
    ByteReader file(image.subspan(layout.fileHeader), context);
    // Skips the machine field; the 12 bytes skipped next are the time stamp, symbol table pointer
    // and symbol count.
    file.Skip(2);
    layout.sectionCount = file.U16();
    file.Skip(12);
    const uint16_t optionalSize = file.U16();
    layout.optionalHeader = layout.fileHeader + 20;
    layout.sectionTable = layout.optionalHeader + optionalSize;
    // Clamped so a header offset past the end gives an empty span rather than an invalid subspan.
    ByteReader optional(image.subspan(std::min(layout.optionalHeader, image.size())), context);
    // 0x10B marks the 32-bit optional header. It needs 96 + 16 * 8 bytes so every data directory
    // read later, including the security one, lies inside it.
    if (optionalSize < 96 + 16 * 8 || optional.U16() != 0x10B)
        throw Error("The runtime is not a 32-bit Windows executable");
    // The magic plus 30 bytes puts SectionAlignment at offset 32 and FileAlignment at 36; the 20
    // more bytes skipped reach SizeOfHeaders at 60.
    optional.Skip(30);
    layout.sectionAlignment = optional.U32();
    layout.fileAlignment = optional.U32();
    optional.Skip(20);
    layout.sizeOfHeaders = optional.U32();
    // Zero alignments would divide by zero in AlignUp. Keeping the section table inside
    // SizeOfHeaders, itself inside the image, keeps every later Section(i) and data directory read
    // in bounds.
    if (layout.fileAlignment == 0 || layout.sectionAlignment == 0 || layout.sizeOfHeaders > image.size() ||
        layout.sectionTable + size_t(layout.sectionCount) * kSectionHeaderSize > layout.sizeOfHeaders)
        throw Error("The runtime's headers are damaged");
    return layout;
}

// The bytes an RVA points to, `size` of them, within one section's raw data.
std::span<const uint8_t> AtRva(std::span<const uint8_t> image, const PeLayout& layout, uint32_t rva, uint32_t size) {
    // Only raw file data counts, so an RVA in a section's zero-filled virtual tail is rejected.
    // Example: a section at address 0x3000 with 0x400 raw bytes at file offset 0x800 maps rva
    // 0x3010, size 0x20, to file bytes 0x810 to 0x82F.
    for (size_t i = 0; i < layout.sectionCount; ++i) {
        const uint8_t* s = image.data() + layout.Section(i);
        const uint32_t address = LoadU32(s + 12), rawSize = LoadU32(s + 16), rawPointer = LoadU32(s + 20);
        if (rva < address || rva - address >= rawSize) continue;
        const uint64_t offset = uint64_t(rawPointer) + (rva - address);
        // The whole range must fit both the section's raw data and the file. A range that starts
        // inside a section but ends outside it stops the search and is reported as damage; no
        // other section is tried.
        if (uint64_t(rva - address) + size > rawSize || offset + size > image.size()) break;
        return image.subspan(size_t(offset), size);
    }
    throw Error("The runtime's resources are damaged (an address outside its sections)");
}

// Offsets inside the tree are relative to the start of the resource section passed in. Only the
// leaves' data addresses are RVAs, which are mapped back through AtRva.
class TreeReader {
public:
    TreeReader(std::span<const uint8_t> image, const PeLayout& layout, std::span<const uint8_t> section)
        : image_(image), layout_(layout), section_(section) {}

    // Walks the three fixed levels in directory order and copies each leaf's data, so the result
    // no longer refers to the image.
    ResourceTree Read() {
        ResourceTree tree;
        for (const auto& [type, typeDir] : Entries(0, true)) {
            TypeEntry t{type, {}};
            for (const auto& [name, nameDir] : Entries(typeDir, true)) {
                NameEntry n{name, {}};
                for (const auto& [language, leaf] : Entries(nameDir, false)) {
                    // A data entry is 16 bytes: data RVA, size, code page, and a reserved word
                    // that is ignored.
                    ByteReader entry(Slice(leaf, 16), kContext);
                    const uint32_t rva = entry.U32(), size = entry.U32(), codePage = entry.U32();
                    auto data = AtRva(image_, layout_, rva, size);
                    n.languages.push_back({language.number, codePage, {data.begin(), data.end()}});
                }
                t.names.push_back(std::move(n));
            }
            tree.push_back(std::move(t));
        }
        return tree;
    }

private:
    static constexpr const char* kContext = "the runtime's resources";

    // Checked as offset > size, then remaining < size, so a large offset cannot wrap the sum.
    std::span<const uint8_t> Slice(uint32_t offset, size_t size) const {
        if (offset > section_.size() || section_.size() - offset < size)
            throw Error("The runtime's resources are damaged (an entry outside the resource data)");
        return section_.subspan(offset, size);
    }

    // A directory's entries: their id and the offset they point to, which
    // must be a subdirectory exactly when `subdirectories` is set.
    std::vector<std::pair<ResourceId, uint32_t>> Entries(uint32_t offset, bool subdirectories) {
        // The 16-byte directory header keeps the named-entry count at 12 and the numbered-entry
        // count at 14; the 8-byte entries follow it.
        ByteReader head(Slice(offset, 16), kContext);
        head.Skip(12);
        const size_t count = size_t(head.U16()) + head.U16();
        ByteReader entries(Slice(offset + 16, count * 8), kContext);
        std::vector<std::pair<ResourceId, uint32_t>> result;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t name = entries.U32(), target = entries.U32();
            ResourceId id;
            if (name & kSubdirectoryFlag) {
                // A name is a 16-bit character count followed by that many UTF-16 units, with no
                // terminator.
                ByteReader text(Slice(name & ~kSubdirectoryFlag, 2), kContext);
                const size_t length = text.U16();
                ByteReader chars(Slice((name & ~kSubdirectoryFlag) + 2, length * 2), kContext);
                for (size_t c = 0; c < length; ++c) id.text.push_back(char16_t(chars.U16()));
                if (id.text.empty()) throw Error("The runtime's resources are damaged (an empty name)");
            } else {
                // Only the low 16 bits of a numbered id are kept.
                id.number = uint16_t(name);
            }
            // Levels one and two must point to directories and level three to data entries, which
            // Read relies on when it reads a level-three target as a 16-byte data entry.
            if (bool(target & kSubdirectoryFlag) != subdirectories)
                throw Error("The runtime's resources are damaged (a directory where data belongs, or the reverse)");
            result.emplace_back(std::move(id), target & ~kSubdirectoryFlag);
        }
        return result;
    }

    std::span<const uint8_t> image_;
    const PeLayout& layout_;
    std::span<const uint8_t> section_;
};

// The tree as a resource section placed at `rva`: directories, then names,
// then data entries, then the data, each piece aligned as the loader expects.
std::vector<uint8_t> WriteTree(ResourceTree tree, uint32_t rva) {
    // Every level is sorted first. The size pass and the writing loop below then visit entries in
    // the same order, so the reserved space is used exactly.
    std::sort(tree.begin(), tree.end(), [](const auto& a, const auto& b) { return a.type < b.type; });
    for (auto& t : tree) {
        std::sort(t.names.begin(), t.names.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (auto& n : t.names)
            std::sort(n.languages.begin(), n.languages.end(),
                      [](const auto& a, const auto& b) { return a.language < b.language; });
    }
    // A directory is a 16-byte header plus 8 bytes per entry, so every directory size is a
    // multiple of 8.
    auto directorySize = [](size_t entries) { return uint32_t(16 + 8 * entries); };
    // First pass: where everything goes.
    uint32_t directories = directorySize(tree.size()), names = 0, leaves = 0, data = 0;
    for (const auto& t : tree) {
        directories += directorySize(t.names.size());
        if (!t.type.text.empty()) names += uint32_t(2 + 2 * t.type.text.size());
        for (const auto& n : t.names) {
            directories += directorySize(n.languages.size());
            if (!n.name.text.empty()) names += uint32_t(2 + 2 * n.name.text.size());
            for (const auto& l : n.languages) {
                leaves += 16;
                data += AlignUp(uint32_t(l.data.size()), 8);
            }
        }
    }
    // Layout example: one type, one name and one language of 10 bytes, all with numeric ids, gives
    // directories at 0 to 71 and no names. Leaves start at 72 and data at 88, for a 104-byte
    // section; the data is padded from 10 to 16 bytes.
    const uint32_t namesStart = directories, leavesStart = AlignUp(namesStart + names, 8);
    const uint32_t dataStart = leavesStart + leaves;
    // Zero-filled, so the directory header fields left unwritten (characteristics, time stamp,
    // version) and all padding stay zero.
    std::vector<uint8_t> out(dataStart + data, 0);
    uint32_t nextDirectory = 0, nextName = namesStart, nextLeaf = leavesStart, nextData = dataStart;

    // Returns the value for an entry's name field. A number is returned as is; a text is written
    // as a count and UTF-16 units in the names area, and its offset is returned flagged by the
    // high bit.
    auto writeName = [&](const ResourceId& id) -> uint32_t {
        if (id.text.empty()) return id.number;
        const uint32_t at = nextName;
        uint8_t* p = out.data() + at;
        p[0] = uint8_t(id.text.size());
        p[1] = uint8_t(id.text.size() >> 8);
        for (size_t i = 0; i < id.text.size(); ++i) {
            p[2 + 2 * i] = uint8_t(id.text[i]);
            p[3 + 2 * i] = uint8_t(id.text[i] >> 8);
        }
        nextName += uint32_t(2 + 2 * id.text.size());
        return at | kSubdirectoryFlag;
    };
    // Reserves a directory with `count` entries; returns its offset.
    auto openDirectory = [&](const std::vector<const ResourceId*>& ids) {
        const uint32_t at = nextDirectory;
        nextDirectory += directorySize(ids.size());
        uint16_t named = 0;
        for (const auto* id : ids) named += id->text.empty() ? 0 : 1;
        out[at + 12] = uint8_t(named);
        out[at + 13] = uint8_t(named >> 8);
        out[at + 14] = uint8_t(ids.size() - named);
        out[at + 15] = uint8_t((ids.size() - named) >> 8);
        for (size_t i = 0; i < ids.size(); ++i) StoreU32(out.data() + at + 16 + 8 * i, writeName(*ids[i]));
        return at;
    };
    auto setTarget = [&](uint32_t directory, size_t index, uint32_t target) {
        StoreU32(out.data() + directory + 16 + 8 * index + 4, target);
    };

    std::vector<const ResourceId*> typeIds;
    for (const auto& t : tree) typeIds.push_back(&t.type);
    const uint32_t root = openDirectory(typeIds);
    for (size_t ti = 0; ti < tree.size(); ++ti) {
        std::vector<const ResourceId*> nameIds;
        for (const auto& n : tree[ti].names) nameIds.push_back(&n.name);
        const uint32_t typeDirectory = openDirectory(nameIds);
        // The high bit marks the target as a subdirectory.
        setTarget(root, ti, typeDirectory | kSubdirectoryFlag);
        for (size_t ni = 0; ni < tree[ti].names.size(); ++ni) {
            const auto& languages = tree[ti].names[ni].languages;
            // All ids are built before any pointer is taken, since pushing into languageIds could
            // move earlier elements.
            std::vector<ResourceId> languageIds;
            for (const auto& l : languages) languageIds.push_back({l.language, {}});
            std::vector<const ResourceId*> languagePointers;
            for (const auto& id : languageIds) languagePointers.push_back(&id);
            const uint32_t nameDirectory = openDirectory(languagePointers);
            setTarget(typeDirectory, ni, nameDirectory | kSubdirectoryFlag);
            for (size_t li = 0; li < languages.size(); ++li) {
                // A leaf target carries no high bit; it is the offset of its 16-byte data entry.
                setTarget(nameDirectory, li, nextLeaf);
                // The data entry holds an RVA, not an offset within the section, which is why
                // WriteTree needs the section's rva.
                StoreU32(out.data() + nextLeaf, rva + nextData);
                StoreU32(out.data() + nextLeaf + 4, uint32_t(languages[li].data.size()));
                StoreU32(out.data() + nextLeaf + 8, languages[li].codePage);
                std::copy(languages[li].data.begin(), languages[li].data.end(), out.begin() + nextData);
                nextLeaf += 16;
                // Each data block starts 8-aligned, matching the size pass.
                nextData += AlignUp(uint32_t(languages[li].data.size()), 8);
            }
        }
    }
    return out;
}

// Finds the numbered type or appends an empty one. Appending can move the tree's elements, which
// invalidates references taken earlier from TypeOf.
TypeEntry& TypeOf(ResourceTree& tree, uint16_t type) {
    for (auto& t : tree)
        if (t.type == ResourceId{type, {}}) return t;
    tree.push_back({{type, {}}, {}});
    return tree.back();
}

struct IconImage {
    std::vector<uint8_t> directoryEntry; // the 12 bytes a group entry shares with the file's entry
    std::vector<uint8_t> data;
};

// Parses a .ico file: a 6-byte header (0, 1, count), then 16-byte entries. The first 12 bytes of
// each entry are kept, and its last 4 give the image's file offset; the image size comes from
// bytes 8 to 11.
std::vector<IconImage> ReadIconFile(std::span<const uint8_t> file, const std::string& what) {
    ByteReader r(file, what);
    if (file.size() < 6 || r.U16() != 0 || r.U16() != 1) throw Error(what + " is not an icon file (.ico)");
    const uint16_t count = r.U16();
    if (count == 0) throw Error(what + " holds no image");
    std::vector<IconImage> images;
    for (uint16_t i = 0; i < count; ++i) {
        IconImage image;
        auto head = r.Bytes(12);
        image.directoryEntry.assign(head.begin(), head.end());
        const uint32_t size = LoadU32(head.data() + 8);
        const uint32_t offset = r.U32();
        // Checked by subtraction so offset + size cannot wrap; zero-sized images are refused.
        if (size == 0 || offset > file.size() || file.size() - offset < size)
            throw Error(what + ": image " + std::to_string(i + 1) + " lies outside the file");
        image.data.assign(file.begin() + offset, file.begin() + offset + size);
        images.push_back(std::move(image));
    }
    return images;
}

// The icon ids a group lists.
std::vector<uint16_t> GroupMembers(std::span<const uint8_t> group) {
    std::vector<uint16_t> ids;
    if (group.size() < 6) return ids;
    // Group entries are 14 bytes after a 6-byte header, with the icon id in their last two. The
    // declared count is clamped to what fits, so a short group yields fewer ids instead of reading
    // past its end. Example: 34 bytes with a count of 5 gives 2 ids.
    const size_t count = std::min<size_t>(group[4] | group[5] << 8, (group.size() - 6) / 14);
    for (size_t i = 0; i < count; ++i) ids.push_back(uint16_t(group[6 + 14 * i + 12] | group[6 + 14 * i + 13] << 8));
    return ids;
}

// Replaces the program's icon group with one listing the new images. Icon images used only by the
// old group are removed, while those also listed by another group stay. New images take the lowest
// free numbered ids from 1, in the old group's first language, or US English when there was none.
void ReplaceIcon(ResourceTree& tree, const std::vector<IconImage>& images) {
    const ResourceId programIcon{0, kProgramIconGroup};
    TypeOf(tree, kIconGroupType); // both exist before either is held
    TypeEntry& icons = TypeOf(tree, kIconType);
    TypeEntry& groups = TypeOf(tree, kIconGroupType);
    uint16_t language = kUsEnglish;
    // Ids are gathered over every language of every group, so an image shared with any other group
    // is kept.
    std::set<uint16_t> stillUsed, replaced;
    for (const auto& g : groups.names)
        for (const auto& l : g.languages)
            for (uint16_t id : GroupMembers(l.data)) (g.name == programIcon ? replaced : stillUsed).insert(id);
    for (const auto& g : groups.names)
        if (g.name == programIcon && !g.languages.empty()) language = g.languages.front().language;
    std::erase_if(groups.names, [&](const NameEntry& n) { return n.name == programIcon; });
    std::erase_if(icons.names, [&](const NameEntry& n) {
        return n.name.text.empty() && replaced.count(n.name.number) && !stillUsed.count(n.name.number);
    });

    std::set<uint16_t> taken;
    for (const auto& n : icons.names)
        if (n.name.text.empty()) taken.insert(n.name.number);
    // Group header: reserved 0, type 1, then the image count, little-endian.
    std::vector<uint8_t> group{0, 0, 1, 0, uint8_t(images.size()), uint8_t(images.size() >> 8)};
    uint16_t next = 1;
    for (const auto& image : images) {
        while (taken.count(next)) ++next;
        // next reaches 0 only when the uint16_t wrapped past 65535 with every id taken.
        if (next == 0) throw Error("The runtime holds too many icons to add another");
        taken.insert(next);
        // Code page 0 for both the new images and the new group.
        icons.names.push_back({{next, {}}, {{language, 0, image.data}}});
        group.insert(group.end(), image.directoryEntry.begin(), image.directoryEntry.end());
        group.push_back(uint8_t(next));
        group.push_back(uint8_t(next >> 8));
    }
    groups.names.push_back({programIcon, {{language, 0, std::move(group)}}});
}

// Decodes UTF-8 to UTF-16, splitting code points from 0x10000 up into surrogate pairs; truncated
// sequences and bad continuation bytes throw. Example: U+1F600 becomes 0xF600 after the
// subtraction, giving 0xD83D and 0xDE00.
std::u16string Utf16(std::string_view utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t lead = uint8_t(utf8[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        // Requires every extra byte to lie before the end of the text.
        if (extra < 0 || i + size_t(extra) >= utf8.size())
            throw Error("a version text is not UTF-8");
        // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 extra bytes. For example, C3 A9
        // gives 0x03 << 6 | 0x29 = 0xE9.
        uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const uint8_t next = uint8_t(utf8[i + k]);
            if ((next & 0xC0) != 0x80) throw Error("a version text is not UTF-8");
            c = c << 6 | (next & 0x3F);
        }
        i += size_t(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

// One block of a version resource: its header, key, value and children,
// every part starting on a double-word boundary.
class VersionBlock {
public:
    // type is 1 for text blocks and 0 for binary ones.
    VersionBlock(std::u16string key, uint16_t type) : key_(std::move(key)), type_(type) {}
    // Callers pass valueLength in characters, terminator included, for text values and in bytes
    // for binary ones.
    VersionBlock& Value(std::vector<uint8_t> value, uint16_t valueLength) {
        value_ = std::move(value);
        valueLength_ = valueLength;
        return *this;
    }
    VersionBlock& Add(VersionBlock child) {
        children_.push_back(std::move(child));
        return *this;
    }
    // Appends the block at the end of `out`, which starts double-word aligned.
    void Write(std::vector<uint8_t>& out) const {
        // The length word is written as 0 and patched at the end, once key, value and children are
        // in place. Padding is measured from start, so it yields 4-byte alignment only when start
        // itself is aligned.
        const size_t start = out.size();
        ByteWriter w(out);
        w.U16(0);
        w.U16(valueLength_);
        w.U16(type_);
        for (char16_t c : key_) w.U16(uint16_t(c));
        w.U16(0);
        auto pad = [&] { w.Zeros(AlignUp(uint32_t(out.size() - start), 4) - (out.size() - start)); };
        pad();
        w.Bytes(value_);
        for (const auto& child : children_) {
            pad();
            child.Write(out);
        }
        // The length covers the children but no padding after the last one, and it is stored in 16
        // bits.
        const size_t length = out.size() - start;
        out[start] = uint8_t(length);
        out[start + 1] = uint8_t(length >> 8);
    }

private:
    std::u16string key_;
    uint16_t type_;
    std::vector<uint8_t> value_;
    uint16_t valueLength_ = 0;
    std::vector<VersionBlock> children_;
};

// Builds VS_VERSION_INFO holding a fixed-info value, a StringFileInfo table with one entry per
// text, and a VarFileInfo translation for US English in Unicode.
std::vector<uint8_t> BuildVersionResource(const VersionTexts& texts) {
    std::pair<uint32_t, uint32_t> fileVersion{}, productVersion{};
    bool productGiven = false;
    // The table key is language 0409 with code page 04b0 (1200), matching the Translation value
    // below.
    VersionBlock table(u"040904b0", 1);
    for (const auto& [name, value] : texts.strings) {
        if (name == "FileVersion") fileVersion = VersionNumbers(value);
        if (name == "ProductVersion") productVersion = VersionNumbers(value), productGiven = true;
        std::u16string text = Utf16(value);
        std::vector<uint8_t> bytes;
        ByteWriter w(bytes);
        for (char16_t c : text) w.U16(uint16_t(c));
        w.U16(0);
        table.Add(VersionBlock(Utf16(name), 1).Value(std::move(bytes), uint16_t(text.size() + 1)));
    }
    // Without a ProductVersion text, the numeric product version repeats the file version; a
    // missing FileVersion leaves the file version at 0.0.0.0.
    if (!productGiven) productVersion = fileVersion;

    std::vector<uint8_t> fixed;
    ByteWriter f(fixed);
    // The 13 words of the fixed info: signature, structure version, file and product versions as
    // high and low halves, flags mask, flags, OS, file type, subtype and a zero date.
    for (uint32_t v : {0xFEEF04BDu, 0x00010000u, fileVersion.first, fileVersion.second, productVersion.first,
                       productVersion.second, 0x3Fu, 0u, 0x00040004u /* VOS_NT_WINDOWS32 */, 1u /* VFT_APP */, 0u,
                       0u, 0u})
        f.U32(v);
    std::vector<uint8_t> translation;
    ByteWriter t(translation);
    t.U16(kUsEnglish);
    t.U16(1200); // Unicode
    VersionBlock root(u"VS_VERSION_INFO", 0);
    root.Value(fixed, uint16_t(fixed.size()))
        .Add(VersionBlock(u"StringFileInfo", 1).Add(std::move(table)))
        .Add(VersionBlock(u"VarFileInfo", 1).Add(VersionBlock(u"Translation", 0).Value(translation, 4)));
    std::vector<uint8_t> out;
    root.Write(out);
    return out;
}

// Replaces every language of version resource 1 with a single new entry, in the first existing
// language or in US English.
void ReplaceVersion(ResourceTree& tree, const VersionTexts& texts) {
    TypeEntry& versions = TypeOf(tree, kVersionType);
    uint16_t language = kUsEnglish;
    for (const auto& n : versions.names)
        if (n.name == ResourceId{1, {}} && !n.languages.empty()) language = n.languages.front().language;
    std::erase_if(versions.names, [](const NameEntry& n) { return n.name == ResourceId{1, {}}; });
    versions.names.push_back({{1, {}}, {{language, 0, BuildVersionResource(texts)}}});
}

} // namespace

// Reads up to four decimal parts separated by '.' or ',', each capped at 65535, and packs them two
// per word. Parsing stops at the first other character, and missing parts are 0. Example: "1.2.3"
// gives 0x00010002 and 0x00030000, and "2,5 beta" gives 0x00020005 and 0.
std::pair<uint32_t, uint32_t> VersionNumbers(std::string_view text) {
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t part = 0, i = 0;
    while (part < 4 && i < text.size() && text[i] >= '0' && text[i] <= '9') {
        uint32_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = std::min<uint32_t>(value * 10 + uint32_t(text[i++] - '0'), 0xFFFF);
        parts[part++] = value;
        if (i < text.size() && (text[i] == '.' || text[i] == ',')) ++i;
        else break;
    }
    return {parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

// Validates an icon file by parsing it, throwing the same errors the build would; the parsed
// images are discarded.
void CheckIconFile(std::span<const uint8_t> iconFile, const std::string& what) { ReadIconFile(iconFile, what); }

std::vector<uint8_t> ReplaceResources(std::span<const uint8_t> image, const ResourceChanges& changes) {
    const PeLayout layout = ReadLayout(image);
    // A nonzero security directory size means a certificate is attached.
    if (LoadU32(image.data() + layout.DataDirectory(kSecurityDirectoryIndex) + 4) != 0)
        throw Error("The runtime is signed; its icon and version cannot be changed without breaking the signature");

    ResourceTree tree;
    const uint32_t resourceRva = LoadU32(image.data() + layout.DataDirectory(kResourceDirectoryIndex));
    const uint32_t resourceSize = LoadU32(image.data() + layout.DataDirectory(kResourceDirectoryIndex) + 4);
    // An image without resources starts from an empty tree.
    if (resourceRva != 0 && resourceSize != 0)
        tree = TreeReader(image, layout, AtRva(image, layout, resourceRva, resourceSize)).Read();
    if (!changes.iconFile.empty()) ReplaceIcon(tree, ReadIconFile(changes.iconFile, "the icon"));
    if (changes.version) ReplaceVersion(tree, *changes.version);

    // The new tree goes into a section after every other one; the old one
    // stays where it is, unused.
    uint32_t imageEnd = 0;
    // imageEnd is the highest end of any section in memory: its address plus the larger of its
    // virtual and raw sizes. firstRaw and rawEnd bound the sections' file data, ignoring sections
    // with no raw bytes.
    size_t firstRaw = image.size(), rawEnd = 0;
    for (size_t i = 0; i < layout.sectionCount; ++i) {
        const uint8_t* s = image.data() + layout.Section(i);
        imageEnd = std::max(imageEnd, LoadU32(s + 12) + std::max(LoadU32(s + 8), LoadU32(s + 16)));
        if (LoadU32(s + 16) != 0) {
            firstRaw = std::min<size_t>(firstRaw, LoadU32(s + 20));
            rawEnd = std::max<size_t>(rawEnd, size_t(LoadU32(s + 20)) + LoadU32(s + 16));
        }
    }
    if (rawEnd > image.size()) throw Error("The runtime is cut short (its sections end past the file's end)");
    // Data after the sections (a session already appended, a symbol table)
    // would end up between the sections and the new one.
    if (image.size() > AlignUp(uint32_t(rawEnd), layout.fileAlignment))
        throw Error("The runtime carries data after its sections (is it a packed program?); use the runtime as "
                    "built");
    // The new header goes right after the last one and must end before both SizeOfHeaders and the
    // first section's file data, so it overwrites nothing.
    const size_t newHeader = layout.Section(layout.sectionCount);
    if (newHeader + kSectionHeaderSize > std::min<size_t>(layout.sizeOfHeaders, firstRaw))
        throw Error("The runtime's headers have no room for another section");
    // Example: with file alignment 0x200, rawEnd 0x5A00 and a 0x130-byte section, the raw data
    // goes at 0x5A00 and takes 0x200 bytes, making the output 0x5C00 bytes long.
    const uint32_t rva = AlignUp(imageEnd, layout.sectionAlignment);
    std::vector<uint8_t> section = WriteTree(std::move(tree), rva);
    const uint32_t rawSize = AlignUp(uint32_t(section.size()), layout.fileAlignment);
    const uint32_t rawPointer = AlignUp(uint32_t(rawEnd), layout.fileAlignment);

    std::vector<uint8_t> out(image.begin(), image.end());
    // The earlier check keeps the image no longer than rawPointer, so this resize only appends
    // zeros.
    out.resize(rawPointer + rawSize, 0);
    std::copy(section.begin(), section.end(), out.begin() + rawPointer);
    uint8_t* header = out.data() + newHeader;
    std::fill(header, header + kSectionHeaderSize, 0);
    std::copy_n(".rsrc", 5, header);
    StoreU32(header + 8, uint32_t(section.size()));
    StoreU32(header + 12, rva);
    StoreU32(header + 16, rawSize);
    StoreU32(header + 20, rawPointer);
    StoreU32(header + 36, 0x40000040u); // initialised data, readable
    const uint16_t sections = uint16_t(layout.sectionCount + 1);
    // NumberOfSections, at file header offset 2.
    out[layout.fileHeader + 2] = uint8_t(sections);
    out[layout.fileHeader + 3] = uint8_t(sections >> 8);
    uint8_t* optional = out.data() + layout.optionalHeader;
    StoreU32(optional + 8, LoadU32(optional + 8) + rawSize);                                  // SizeOfInitializedData
    StoreU32(optional + 56, AlignUp(rva + uint32_t(section.size()), layout.sectionAlignment)); // SizeOfImage
    // The resource directory gets the new section's address and its exact, unaligned size.
    StoreU32(out.data() + layout.DataDirectory(kResourceDirectoryIndex), rva);
    StoreU32(out.data() + layout.DataDirectory(kResourceDirectoryIndex) + 4, uint32_t(section.size()));
    return out;
}

} // namespace ax::axpack
