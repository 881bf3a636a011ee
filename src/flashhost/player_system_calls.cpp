/*
 * Connects the main form to the process-wide redirection state. The constructor publishes the
 * form's callbacks and folders. Patch then replaces words in the player, urlmon and shlwapi and
 * hands over the settings for GDI. The destructor clears every published pointer, because the
 * replaced words stay in place. In-memory files come from the payload at show time and from
 * WM_COPYDATA.
 */
#include "flashhost/player_system_calls.h"

#include <cstdlib>

#include "flashhost/import_patching.h"
#include "flashhost/in_memory_files.h"
#include "flashhost/memory_file_store.h"
#include "flashhost/player_redirections.h"
#include "window/gdi_interception.h"

namespace ax {
namespace {

// Diagnostics: shows what the player's GDI drawing looks like without the
// interception.
constexpr char kNoGdiInterception[] = "AXENGINE_NO_GDI_INTERCEPTION";

} // namespace

PlayerSystemCalls::PlayerSystemCalls(PlayerSystemCallsContext context)
    : context_(std::move(context)), menu_(context_.mainWindow, context_.settings) {
    menu_.State = context_.menuState;
    menu_.MenuItemChosen = context_.menuItemChosen;
    PlayerRedirections& r = Redirections();
    r.KeyHeldInWindow = context_.keyHeldInWindow;
    r.OwnCursorInUse = context_.ownCursorInUse;
    // The lambda captures this, and r.Folders points into this object. Both are valid only until
    // the destructor resets them.
    r.PreparePlayerMenu = [this](HMENU menu, HWND owner) { menu_.Prepare(menu, owner); };
    r.Folders = &folders_;
    GdiState().MainFormExists = true;
}

PlayerSystemCalls::~PlayerSystemCalls() {
    // The replaced words stay; what they consult must not outlive the form.
    PlayerRedirections& r = Redirections();
    r.KeyHeldInWindow = nullptr;
    r.OwnCursorInUse = nullptr;
    r.PreparePlayerMenu = nullptr;
    r.Folders = nullptr;
    GdiState().MainFormExists = false;
    GdiState().Settings = nullptr;
    GdiState().CustomMode = nullptr;
}

void PlayerSystemCalls::Patch() {
    PatchedPlayerWords = PatchPlayerModule();
    PatchUrlmon();
    PatchShlwapi();
    GdiState().Settings = &context_.settings;
    // GdiPatched stops the GDI imports being patched twice when Patch runs again. Setting the
    // variable to any value skips that step.
    if (!GdiPatched && !std::getenv(kNoGdiInterception))
        GdiPatched = PatchGdiImports(context_.settings.OpaqueWindow() != 0);
}

void PlayerSystemCalls::SetPlayerIs6OrNewer(bool newer) { Redirections().PlayerIs6OrNewer = newer; }

void PlayerSystemCalls::AddPayloadFiles(PayloadRouter& router) {
    // The stream bytes are copied into the table and the router is emptied afterwards.
    for (auto& [name, stream] : router.inMemoryFiles) {
        AddMemoryFile(name, std::string(stream->data.begin(), stream->data.end()));
    }
    router.inMemoryFiles.clear();
    // Added last, so it replaces any packed file of the same name, letter case ignored.
    AddMemoryFile(kEngineVarsFile, kEngineVarsContent);
}

bool PlayerSystemCalls::OnCopyData(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kCopyDataAddFile) return false;
    // Blocks come from any program: one whose lengths do not fit adds nothing.
    if (std::optional<CopyDataFile> file = ReadCopyDataFile(data->lpData, data->cbData))
        AddMemoryFile(file->name, std::move(file->content));
    // True for every block tagged 111, even one that was rejected.
    return true;
}

} // namespace ax
