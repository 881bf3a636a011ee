// Editing the icon and version resources of an executable: what is refused,
// and that an edited image can be edited again. Windows' own resource loader
// reads the result in the end-to-end test of packed programs.
#include <gtest/gtest.h>

#include <string>

#include "base/byte_io.h"
#include "base/error.h"
#include "pe_resources.h"

namespace ax::axpack {
namespace {

// A minimal 32-bit executable: headers in 0x200 bytes and one code section.
std::vector<uint8_t> MinimalImage() {
    std::vector<uint8_t> image(0x400, 0);
    image[0] = 'M', image[1] = 'Z';
    StoreU32(&image[0x3C], 0x40);
    StoreU32(&image[0x40], 0x00004550);
    uint8_t* file = &image[0x44];
    file[0] = 0x4C, file[1] = 0x01; // i386
    file[2] = 1;                    // one section
    file[16] = 224;                 // optional header size
    uint8_t* optional = file + 20;
    optional[0] = 0x0B, optional[1] = 0x01;
    StoreU32(optional + 32, 0x1000); // section alignment
    StoreU32(optional + 36, 0x200);  // file alignment
    StoreU32(optional + 56, 0x2000); // image size
    StoreU32(optional + 60, 0x200);  // headers size
    StoreU32(optional + 92, 16);
    uint8_t* section = optional + 224;
    std::copy_n(".text", 5, section);
    StoreU32(section + 8, 0x200);
    StoreU32(section + 12, 0x1000);
    StoreU32(section + 16, 0x200);
    StoreU32(section + 20, 0x200);
    return image;
}

// An .ico file with one image of `size` bytes.
std::vector<uint8_t> IconFile(uint32_t size, uint8_t fill) {
    std::vector<uint8_t> ico{0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    StoreU32(&ico[14], size);
    ico.resize(22 + size, fill);
    return ico;
}

uint16_t SectionCount(const std::vector<uint8_t>& image) { return uint16_t(image[0x46] | image[0x47] << 8); }

TEST(AxpackResources, EditedImageTakesANewSectionAndCanBeEditedAgain) {
    ResourceChanges first{IconFile(40, 0xAA), VersionTexts{{{"FileVersion", "1.2.3.4"}, {"ProductName", "Grün"}}}};
    std::vector<uint8_t> once = ReplaceResources(MinimalImage(), first);
    EXPECT_EQ(SectionCount(once), 2);
    const uint32_t resourceRva = LoadU32(&once[0x58 + 96 + 16]);
    EXPECT_EQ(resourceRva, 0x2000u);
    EXPECT_EQ(LoadU32(&once[0x58 + 56]), 0x3000u) << "the image size covers the new section";

    ResourceChanges second{IconFile(64, 0xBB), {}};
    std::vector<uint8_t> twice = ReplaceResources(once, second);
    EXPECT_EQ(SectionCount(twice), 3);
    // The second tree keeps the version and holds only the new icon's bytes.
    const uint32_t newest = LoadU32(&twice[0x138 + 2 * 40 + 20]); // the third section's data
    const std::string text(twice.begin() + newest, twice.end());
    EXPECT_NE(text.find(std::string(64, char(0xBB))), std::string::npos);
    EXPECT_EQ(text.find(std::string(40, char(0xAA))), std::string::npos);
    const std::u16string product = u"Gr\u00fcn";
    EXPECT_NE(text.find(std::string(reinterpret_cast<const char*>(product.data()), product.size() * 2)),
              std::string::npos);
}

TEST(AxpackResources, WhatCannotBeEditedIsRefused) {
    const ResourceChanges icon{IconFile(8, 1), {}};
    auto withPacked = MinimalImage();
    withPacked.resize(withPacked.size() + 100, 7);
    auto signedImage = MinimalImage();
    StoreU32(&signedImage[0x58 + 96 + 36], 0x100);
    auto cutShort = MinimalImage();
    cutShort.resize(0x300);
    auto noRoom = MinimalImage();
    StoreU32(&noRoom[0x58 + 224 + 20], 0x160); // the section's data right after its header
    struct Case {
        std::vector<uint8_t> image;
        ResourceChanges changes;
        std::string expected;
    } cases[] = {
        {{'G', 'I', 'F'}, icon, "no MZ signature"},
        {std::vector<uint8_t>(0x40, 0), icon, "no MZ signature"},
        {[] { auto i = MinimalImage(); StoreU32(&i[0x3C], 0x3FFF); return i; }(), icon, "no PE signature"},
        {[] { auto i = MinimalImage(); i[0x58] = 0x0B, i[0x59] = 0x02; return i; }(), icon, "not a 32-bit"},
        {withPacked, icon, "data after its sections"},
        {signedImage, icon, "signed"},
        {cutShort, icon, "cut short"},
        {noRoom, icon, "no room for another section"},
        {MinimalImage(), {{0, 0, 2, 0, 1, 0}, {}}, "not an icon file"},
        {MinimalImage(), {{0, 0, 1, 0, 0, 0}, {}}, "holds no image"},
        {MinimalImage(), {{0, 0, 1, 0, 1, 0, 16}, {}}, "unexpected end"},
        {MinimalImage(), {[] { auto i = IconFile(8, 1); StoreU32(&i[18], 100); return i; }(), {}}, "outside the file"},
        {MinimalImage(), {{}, VersionTexts{{{"Comments", "\xFF"}}}}, "not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        try {
            ReplaceResources(c.image, c.changes);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(AxpackResources, VersionNumbersComeFromTheLeadingDottedNumbers) {
    struct Case {
        const char* text;
        uint32_t high, low;
    } cases[] = {
        {"1.2.3.4", 0x00010002, 0x00030004}, {"2", 0x00020000, 0}, {"1,5", 0x00010005, 0},
        {"3.1 beta 2", 0x00030001, 0},      {"beta", 0, 0},       {"70000.1.2.3.4", 0xFFFF0001, 0x00020003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VersionNumbers(c.text), std::make_pair(c.high, c.low));
    }
}

} // namespace
} // namespace ax::axpack
