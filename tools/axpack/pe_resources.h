#pragma once
// Changes the program icon and the version texts of a 32-bit Windows
// executable: its resource tree is read, edited and written back as a new
// resource section.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ax::axpack {

// The version resource as the project gives it. The numbers of the fixed
// part come from the "FileVersion" and "ProductVersion" texts ("1.2.3.4",
// missing parts are 0); every text is shown under U.S. English, Unicode.
struct VersionTexts {
    std::vector<std::pair<std::string, std::string>> strings; // name, UTF-8 value, in order
};

struct ResourceChanges {
    std::vector<uint8_t> iconFile; // an .ico file; empty keeps the runtime's icon
    std::optional<VersionTexts> version;
};

// The icon group every window of the runtime loads its icon from.
inline constexpr char16_t kProgramIconGroup[] = u"MAINICON";

// Throws ax::Error when `iconFile` is not a well-formed .ico file.
void CheckIconFile(std::span<const uint8_t> iconFile, const std::string& what);

// A copy of the executable with its icon group replaced by the .ico file's
// images and its version resource rebuilt from the texts. Throws ax::Error
// when the image is not a 32-bit executable this can edit (a damaged header,
// a signed file, data after the sections, no room for another section
// header).
std::vector<uint8_t> ReplaceResources(std::span<const uint8_t> image, const ResourceChanges& changes);

// The fixed version numbers of "1.2.3.4": the high and low double words.
std::pair<uint32_t, uint32_t> VersionNumbers(std::string_view text);

} // namespace ax::axpack
