// Writes starting inputs for session_fuzz into a folder: small executables
// with valid sessions, so the fuzzer starts past the checksums.
#include <cstdio>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/streams.h"
#include "payload/session_format.h"
#include "payload/settings_record.h"

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    ax::OutputFile out(path);
    out.Write(bytes);
}

// Builds one seed: 256 'M' bytes, then the session that SessionWriter writes into memory, then
// `foreign` bytes of 0xA3. The writer is given 256 as the session's starting offset, the same
// length as the prefix it is appended after. Every file in one call gets the same tag.
std::vector<uint8_t> Build(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                           const std::string& tag, size_t foreign) {
    std::vector<uint8_t> exe(256, 'M');
    ax::MemoryStream session;
    ax::SessionWriter writer(session, int64_t(exe.size()));
    for (const auto& [name, data] : files) {
        ax::SessionFileHeader h;
        h.fileName = name;
        h.tag = tag;
        writer.AddFile(h, data);
    }
    writer.Finish(ax::kRuntimeSessionName);
    exe.insert(exe.end(), session.data.begin(), session.data.end());
    // Bytes after the session keep it from reaching the file's end; only the "foreign" seed adds
    // any (40).
    exe.insert(exe.end(), foreign, 0xA3);
    return exe;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: session_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    ax::ProjectSettings settings;
    settings.SetWindowCaption("Seed");
    settings.SetMovementMode(3);
    std::vector<uint8_t> record(settings.Bytes().begin(), settings.Bytes().end());
    std::vector<uint8_t> text(300, 'a');
    Write(dir + "raw", Build({{"a.txt", {1, 2, 3}}}, "", 0));
    Write(dir + "packed", Build({{"b.bin", text}, {"c.bin", {}}}, "images\\x", 0));
    // The settings record travels as an ordinary session file under kSettingsFileTag, the same
    // bytes ProjectSettings produced.
    Write(dir + "settings", Build({{"ini", record}}, ax::kSettingsFileTag, 0));
    // "skip" is the tag that session_fuzz's extract handler marks as ignored.
    Write(dir + "foreign", Build({{"d.txt", {9}}}, "skip", 40));
    return 0;
}
