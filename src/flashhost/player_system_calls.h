#pragma once
// The runtime's side of the player's system calls, as the main form holds
// it: fills what the replacements consult, runs the import scans after the
// control exists, feeds the in-memory file table and takes files that other
// programs send.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "commands/system_macro_folders.h"
#include "menus/player_menu.h"
#include "payload/payload_router.h"
#include "payload/settings_record.h"

namespace ax {

inline constexpr char kEngineVarsFile[] = "EngineVars.txt";
inline constexpr char kEngineVarsContent[] = "EnginePresent=1";

struct PlayerSystemCallsContext {
    HWND mainWindow;
    const ProjectSettings& settings;
    std::function<bool(int key)> keyHeldInWindow;
    std::function<bool()> ownCursorInUse;
    std::function<RuntimeMenuState()> menuState;
    std::function<void(const std::string& caption)> menuItemChosen;
};

class PlayerSystemCalls {
public:
    explicit PlayerSystemCalls(PlayerSystemCallsContext context);
    ~PlayerSystemCalls();
    PlayerSystemCalls(const PlayerSystemCalls&) = delete;
    PlayerSystemCalls& operator=(const PlayerSystemCalls&) = delete;

    // Right after the control was created and accepted.
    void Patch();
    void SetRuntimeFolder(const std::string& folder) { folders_.SetRuntimeFolder(folder); }
    void SetPlayerIs6OrNewer(bool newer);
    // The show step: the packed in-memory files, then "EngineVars.txt".
    void AddPayloadFiles(PayloadRouter& router);
    // WM_COPYDATA; false for blocks that are not ours to take.
    bool OnCopyData(const COPYDATASTRUCT* data);

    int PatchedPlayerWords = 0;
    bool GdiPatched = false;

private:
    PlayerSystemCallsContext context_;
    SystemMacroFolders folders_;
    PlayerMenu menu_;
};

} // namespace ax
