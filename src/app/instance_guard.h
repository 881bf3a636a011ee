#pragma once
// One running instance per instance name: the hidden marker window that a
// second start finds, and the check that second start makes.
#include <windows.h>

#include <string>

#include "base/unique_handle.h"

namespace ax {

inline constexpr char kMarkerWindowClass[] = "TfrmTessaredID";

// The hidden window captioned with the instance name. WM_USER from a second
// instance brings the main window forward (restoring it when minimised).
class TfrmTessaredID {
public:
    TfrmTessaredID(HINSTANCE instance, HWND mainWindow);
    void Create(const std::string& instanceName);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HINSTANCE instance_;
    HWND mainWindow_;
    UniqueWindow window_;
};

// True when another instance of that name runs; it has then been signalled
// to come forward.
bool AnotherInstanceRuns(const std::string& instanceName);

} // namespace ax
