#pragma once
// Lists, verifies and unpacks the session of a built executable with the
// runtime's own reader.
#include <cstdint>
#include <string>
#include <vector>

#include "builder.h"

namespace ax::axpack {

struct EntryInfo {
    std::string name; // ANSI
    std::string tag;  // ANSI
    int32_t size = 0;
    uint64_t time = 0; // FILETIME
};

std::vector<EntryInfo> ListSession(const std::string& exePath);

// Unpacks every file (checking sizes and zlib checksums) and checks the
// contents as the builder would: one settings record of full size, one SWF
// movie, valid names and tags. Returns the problems; throws ax::Error when
// the session cannot be read at all.
std::vector<std::string> VerifySession(const std::string& exePath, const ProgressFn& progress = {});

// Unpacks the session into `dir` with a project file that builds it again.
// Names and folder tags that would lead outside `dir` are refused before
// anything is written. Returns the project file's path.
std::string ExtractSession(const std::string& exePath, const std::string& dir, const ProgressFn& progress = {});

// "2021-01-01 00:00:00" (UTC) for a FILETIME.
std::string FormatFileTime(uint64_t fileTime);

} // namespace ax::axpack
