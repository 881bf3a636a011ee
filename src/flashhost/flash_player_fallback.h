#pragma once
// What the runtime does when no Flash control, or only one too old for the
// movie, is installed: offer the installer packed in the session, or a page
// that makes the browser install the current player, or say what is missing.
#include <windows.h>

#include <functional>
#include <string>

#include "payload/settings_record.h"

namespace ax {

class FlashPlayerFallback {
public:
    struct Steps {
        // Creates the control and checks its version; true when usable.
        std::function<bool()> createFlashControl;
        // Extracts the packed installer into the temp folder; its path, or
        // "" when the session holds none. Throws on a damaged session.
        std::function<std::string()> installerPass;
    };

    FlashPlayerFallback(HWND owner, const ProjectSettings& settings, int movieVersion, Steps steps)
        : owner_(owner), settings_(settings), movieVersion_(movieVersion), steps_(std::move(steps)) {}

    // Runs once after the first check failed. Afterwards the caller looks at
    // whether a control exists.
    void Run();

private:
    bool Ask(const std::string& prompt) const;
    void OfferPackedInstaller();
    void OfferDownloadPage();

    HWND owner_;
    const ProjectSettings& settings_;
    int movieVersion_;
    Steps steps_;
};

// Starts a file through the shell ("Open") and waits for its process to end,
// keeping the user interface alive; its exit code, or -1 when it could not be
// started or its code cannot be read.
int RunAndWait(const std::string& file, const std::string& parameters, int showState);

// Writes the success movie and the install page into the temp folder; the
// page's path, quoted when it holds a space.
std::string WriteInstallPage();

} // namespace ax
