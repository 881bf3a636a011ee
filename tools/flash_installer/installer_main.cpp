// axflashsetup.exe: puts the Flash control it carries into the user's own
// program-data folder and registers it for the current user, so that a
// runtime started on a machine without Flash can play after one question.
// No administrator rights are needed. "/S" installs without any message.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "base/error.h"
#include "base/unique_handle.h"
#include "shockwave_flash.h"

namespace {

constexpr char kTitle[] = "AX Engine Flash setup";

std::string InstallFolder() {
    char base[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base)))
        throw ax::Error("The user's program-data folder is not available.");
    const std::string folder = std::string(base) + "\\AX Engine\\Flash Player";
    const int made = ::SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS)
        throw ax::Error("Cannot create the folder \"" + folder + "\".");
    return folder;
}

// Writes the carried control beside its final name first, so that a failed
// write never leaves a broken control registered.
std::string WriteControl(const std::string& folder) {
    HRSRC info = ::FindResourceA(nullptr, "FLASHOCX", MAKEINTRESOURCEA(10)); // RT_RCDATA
    HGLOBAL data = info ? ::LoadResource(nullptr, info) : nullptr;
    const void* bytes = data ? ::LockResource(data) : nullptr;
    if (!bytes) throw ax::Error("This installer carries no Flash control.");
    const DWORD size = ::SizeofResource(nullptr, info);

    const std::string path = folder + "\\Flash.ocx", fresh = path + ".new";
    {
        ax::UniqueFile file(
            ::CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file || !::WriteFile(file.get(), bytes, size, &written, nullptr) || written != size) {
            file.reset();
            ::DeleteFileA(fresh.c_str());
            throw ax::Error("Cannot write \"" + fresh + "\".");
        }
    }
    if (!::MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileA(fresh.c_str());
        throw ax::Error("Cannot replace \"" + path + "\"; close every program that plays Flash movies and try again.");
    }
    return path;
}

bool ControlRegistered() {
    IClassFactory* factory = nullptr;
    const HRESULT hr = ::CoGetClassObject(axplayer::CLSID_ShockwaveFlash, CLSCTX_INPROC_SERVER, nullptr,
                                          IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (factory) factory->Release();
    return SUCCEEDED(hr);
}

void Register(const std::string& control) {
    ax::UniqueModule module(::LoadLibraryA(control.c_str()));
    if (!module) throw ax::Error("Cannot load \"" + control + "\".");
    using Install = HRESULT(WINAPI*)(BOOL, LPCWSTR);
    using RegisterServer = HRESULT(WINAPI*)();
    auto install = ax::ProcAddress<Install>(module.get(), "DllInstall");
    auto registerServer = ax::ProcAddress<RegisterServer>(module.get(), "DllRegisterServer");
    if (!install || !registerServer) throw ax::Error("\"" + control + "\" is not a control this installer knows.");
    if (FAILED(install(TRUE, L"user"))) throw ax::Error("Cannot register the Flash control for this user.");
    // Some systems (Wine among them) do not read the user's own classes; there
    // the machine's classes are the only place, writable where the user may.
    if (!ControlRegistered() && (FAILED(registerServer()) || !ControlRegistered()))
        throw ax::Error("The Flash control was installed but the system does not find it.");
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const bool silent = std::string(commandLine).find("/S") != std::string::npos ||
                        std::string(commandLine).find("/s") != std::string::npos;
    ::CoInitialize(nullptr);
    int code = 0;
    try {
        Register(WriteControl(InstallFolder()));
    } catch (const std::exception& e) {
        if (!silent) ::MessageBoxA(nullptr, e.what(), kTitle, MB_OK | MB_ICONERROR);
        code = 1;
    }
    ::CoUninitialize();
    return code;
}
