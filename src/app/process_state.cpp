#include "app/process_state.h"

#include <ole2.h>

#include <clocale>

#include "base/file_system.h"

namespace ax {

UINT RegisteredMessage = 0;
bool LayeredAvailable = false;
OsFlags Os;
std::string ApplicationTitle;

namespace {

std::string ExeBaseName() {
    std::string path = CurrentExecutablePath();
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

CRITICAL_SECTION& ProcessLock() {
    // Made on first use: replacements of the player's calls may need it
    // before or after the form's lifetime.
    static CRITICAL_SECTION& lock = []() -> CRITICAL_SECTION& {
        static CRITICAL_SECTION section;
        ::InitializeCriticalSection(&section);
        return section;
    }();
    return lock;
}

ProcessInit::ProcessInit() {
    RegisteredMessage = ::RegisterWindowMessageA(kRegisteredMessageName);
    // Numbers are written and read with "." whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    int bitsPerPixel = 0;
    if (HDC screen = ::GetDC(nullptr)) {
        bitsPerPixel = ::GetDeviceCaps(screen, BITSPIXEL);
        ::ReleaseDC(nullptr, screen);
    }
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ::GetVersionExA(&version);
    LayeredAvailable = DecideLayeredAvailable(version.dwMajorVersion & 0xFF, bitsPerPixel);
    Os = DecideOsFlags(version.dwPlatformId == VER_PLATFORM_WIN32_NT, version.dwMajorVersion, version.dwMinorVersion);
    ApplicationTitle = ExeBaseName();
    // The player is an OLE control: its container needs OLE on this thread.
    ::OleInitialize(nullptr);
}

ProcessInit::~ProcessInit() { ::OleUninitialize(); }

void ShowExceptionBox(const std::string& message) {
    ::MessageBoxA(nullptr, message.c_str(), ApplicationTitle.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

} // namespace ax
