#pragma once
// Appends a project's session to a copy of the runtime executable.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "project.h"

namespace ax::axpack {

// Called as work proceeds: the file being handled, bytes done and total.
using ProgressFn = std::function<void(std::string_view file, int64_t done, int64_t total)>;

struct BuildSummary {
    int files = 0;       // packed files, settings and movie included
    int64_t bytes = 0;   // their unpacked size
    int64_t exeSize = 0; // size of the built executable
};

// Writes the runtime (with the project's icon and version texts), then the session "Ini information", "Main Flash Movie",
// and the project's files, into a temporary file next to the output, which
// replaces the output only when everything succeeded.
BuildSummary BuildExecutable(const Project& project, const std::string& runtimePath, const std::string& outputPath,
                             const ProgressFn& progress = {});

} // namespace ax::axpack
