// The uninstall list an installer leaves beside the program: whatever its
// bytes, parsing ends, and no entry names more than its line held.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "uninstall/uninstall_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const ax::UninstallEntry& e : ax::ParseUninstallList(text)) {
        if (e.path.size() + e.section.size() + e.key.size() + e.valueName.size() > size) std::abort();
        if (e.action == ax::UninstallAction::DeleteRegistry && e.valueName.empty() &&
            (e.path.empty() || e.path.size() > ax::kMaxUninstallKeyPath || e.path.front() == '\\'))
            std::abort();
    }
    return 0;
}
