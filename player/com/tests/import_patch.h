#pragma once
// Replaces entries of a loaded module's import address table, as a host's
// import patching does: the module's own calls of the function then reach
// the replacement. Restores the original word when it goes.
#include <windows.h>

namespace axplayer::testing {

class ImportPatch {
public:
    // `dll` as the import descriptor names it (case-insensitive).
    ImportPatch(HMODULE module, const char* dll, const char* function, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool Applied() const { return slot_ != nullptr; }
    // What the table held: the real function.
    void* Original() const { return original_; }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};

} // namespace axplayer::testing
