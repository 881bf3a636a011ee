// The texts and blocks that reach the runtime from movies and from other
// programs, one parser per fuzzer (chosen when built): registry command
// specifications, escaped texts, path macros, and WM_COPYDATA blocks with
// the in-memory file table they feed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/escaped_text.h"
#include "commands/fs_command_args.h"
#include "commands/path_macros.h"
#include "commands/registry_spec.h"
#include "flashhost/in_memory_files.h"

namespace {

[[maybe_unused]] std::string ToAnsi(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 256 ? char(c) : '?';
    return out;
}

struct [[maybe_unused]] Folders : ax::MacroFolders {
    std::string ExecutablePath() override { return "C:\\Apps\\pet.exe"; }
    std::string DocumentsFolder() override { return "C:\\Docs"; }
    std::string AppDataFolder() override { return ""; }
    // Only RuntimeFolder ends with a backslash, so expansions meet folders both with and without
    // one.
    std::string RuntimeFolder() override { return "C:\\Temp\\rt\\"; }
    std::string FirstCdromDrive() override { return "d:"; }
};

[[maybe_unused]] void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

// One block runs, the one whose AX_FUZZ_ macro the build defines; with none defined, the input is
// only viewed as text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
#if defined(AX_FUZZ_REGISTRY_SPEC)
    const ax::RegistrySpec spec = ax::ParseRegistrySpec(text);
    Check(spec.KeyPath.size() + spec.ValueName.size() + spec.ValueText.size() <= size);
    Check(spec.ValueName.find('\\') == std::string::npos);
    ax::ParseWholeNumber(spec.ValueText);
#elif defined(AX_FUZZ_ESCAPED_TEXT)
    // The starting position is the first byte mod 8, so 0 to 7 (0x2B gives 3); empty input gets 1.
    const size_t start = size ? data[0] % 8 : 1;
    const std::string decoded = ax::DecodeEscapedText(text, start, ToAnsi);
    Check(decoded.size() <= size + 1);
    ax::IsDdeForm(text, std::make_pair(std::string("app"), std::string("topic")));
#elif defined(AX_FUZZ_PATH_MACROS)
    Folders folders;
    for (bool player6 : {false, true}) {
        std::string path(text);
        // Each pass starts from a fresh copy of the input; a false return with player6 off must
        // leave the path exactly as given.
        if (!ax::ExpandPathMacros(path, folders, player6, ToAnsi)) Check(player6 || path == text);
    }
#elif defined(AX_FUZZ_COPY_DATA)
    // A block, then the table used as the player would use it.
    const auto file = ax::ReadCopyDataFile(data, size);
    if (!file) return 0;
    // The check holds the reader to a name and content that together with 8 more bytes fit within
    // the block.
    Check(file->name.size() + file->content.size() + 8 <= size);
    ax::InMemoryFiles files;
    files.Add(file->name, file->content);
    files.Add("other.txt", "x");
    if (auto handle = files.Find(file->name)) {
        const size_t index = *files.IndexOf(*handle);
        char buffer[64];
        // The first content byte, read as signed, is the seek distance for every method: 0xF0
        // gives -16, and empty content gives 0.
        const int32_t distance = file->content.empty() ? 0 : int8_t(file->content[0]);
        for (uint32_t method = 0; method < 4; ++method) {
            files.Seek(index, distance, method);
            Check(files.Read(index, buffer, sizeof buffer) <= sizeof buffer);
        }
    }
#endif
    return 0;
}
