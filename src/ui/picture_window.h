#pragma once
// The splash and credits windows: plain pop-ups of one class that draw a
// picture from the runtime folder for a few seconds, before the movie is
// shown and after it is closed. Their commands may also start a launcher
// that draws into the window.
#include <windows.h>

#include <functional>
#include <string>

#include "payload/settings_record.h"

namespace ax {

inline constexpr char kPictureWindowClass[] = "PXN_SPLASHWINDOW";

// Registered once by the program entry.
void RegisterPictureWindowClass(HINSTANCE instance);

struct PictureWindowContext {
    HWND mainWindow;
    const ProjectSettings& settings;
    std::string runtimeFolder; // with its trailing "\"
    // Runs the command's launcher with the picture window.
    std::function<void(HWND window, const std::string& command)> runLauncher;
};

// Before the movie is shown; the movie's sound is silenced meanwhile.
void Splash(const PictureWindowContext& context);
// After the movie was closed; the main window is hidden first.
void Credits(const PictureWindowContext& context);

} // namespace ax
