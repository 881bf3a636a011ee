/*
 * Patches one import of a loaded module by walking its PE import descriptors. It looks for the
 * descriptor whose DLL name matches and, within it, the by-name entry for `function`. It then
 * swaps that entry's address-table slot for `replacement` and keeps the old word for `Original()`
 * and for the destructor to restore. When no entry matches, `slot_` stays null, `Applied()` is
 * false and the destructor does nothing.
 */
#include "import_patch.h"

#include <cstring>

namespace axplayer::testing {

namespace {

// Import tables may sit on read-only pages, so the page is made writable, written, and set back to
// its old protection. If VirtualProtect fails, the write is skipped silently.
void WriteWord(void** slot, void* value) {
    DWORD old = 0;
    if (!::VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old)) return;
    *slot = value;
    ::VirtualProtect(slot, sizeof(void*), old, &old);
}

} // namespace

ImportPatch::ImportPatch(HMODULE module, const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A module with no import directory is left unpatched.
    if (!dir.VirtualAddress) return;
    // The descriptor array ends with an entry whose Name is zero.
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
        // Names come from the lookup table; the address table beside it holds the words.
        auto* names =
            reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* words = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++words) {
            // Imports by ordinal carry no name and can never match.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            // Only the first matching entry is patched.
            slot_ = reinterpret_cast<void**>(&words->u1.Function);
            original_ = *slot_;
            WriteWord(slot_, replacement);
            return;
        }
    }
}

ImportPatch::~ImportPatch() {
    if (slot_) WriteWord(slot_, original_);
}

} // namespace axplayer::testing
