/*
 * Handles a missing or outdated Flash player. Run picks one of three ways from the settings: run
 * the packed installer and retry creating the control, or open an install page in a browser and
 * retry until the control exists or the browser closes. Otherwise it only shows a message. Both
 * offers ask the user first with OK and Cancel. Programs are started through ShellExecuteEx, and
 * the message queue keeps moving while the code waits.
 */
#include "flashhost/flash_player_fallback.h"

#include <shellapi.h>

#include "app/process_state.h"
#include "base/message_pump.h"
#include "base/unique_handle.h"
#include "flashhost/player_fallback.h"
#include "payload/payload_files_win32.h"

namespace ax {
namespace {

// Pause after the installer exits, before the control is created again.
constexpr DWORD kInstallerSettleMs = 1111;
constexpr DWORD kBrowserCheckMs = 2000;

std::span<const uint8_t> SuccessMovie() {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC info = ::FindResourceA(module, kSuccessMovieResource, MAKEINTRESOURCEA(10)); // RT_RCDATA
    HGLOBAL data = info ? ::LoadResource(module, info) : nullptr;
    const void* bytes = data ? ::LockResource(data) : nullptr;
    // An empty span when the resource is absent or cannot be loaded.
    if (!bytes) return {};
    return {static_cast<const uint8_t*>(bytes), ::SizeofResource(module, info)};
}

// ShellExecuteEx asking for the process handle; an empty handle when nothing started.
UniqueKernelHandle StartThroughShell(const std::string& file, const std::string& parameters, int showState,
                                     bool noErrorUi) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | (noErrorUi ? SEE_MASK_FLAG_NO_UI : 0);
    info.lpVerb = "Open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = "";
    info.nShow = showState;
    // A start that gives no process handle also yields an empty handle, which callers treat as
    // nothing started.
    if (!::ShellExecuteExA(&info)) return {};
    return UniqueKernelHandle(info.hProcess);
}

} // namespace

int RunAndWait(const std::string& file, const std::string& parameters, int showState) {
    UniqueKernelHandle process = StartThroughShell(file, parameters, showState, false);
    if (!process) return -1;
    while (::WaitForSingleObject(process.get(), 100) == WAIT_TIMEOUT) ProcessPendingMessages();
    DWORD code = 0;
    return ::GetExitCodeProcess(process.get(), &code) ? int(code) : -1;
}

std::string WriteInstallPage() {
    const std::string temp = SystemTempFolder();
    // The page refers to the movie by its name relative to the temporary folder, since both files
    // are written there.
    const std::string movie = WriteNumberedFile(temp, kSuccessMoviePrefix, ".swf", SuccessMovie());
    const std::string html = InstallPageHtml(movie.substr(temp.size()));
    const std::string page = WriteNumberedFile(temp, kInstallPagePrefix, ".htm",
                                               {reinterpret_cast<const uint8_t*>(html.data()), html.size()});
    return QuotedIfSpaced(page);
}

bool FlashPlayerFallback::Ask(const std::string& prompt) const {
    const std::string text = FormatVersionPrompt(prompt, movieVersion_);
    return ::MessageBoxA(owner_, text.c_str(), ApplicationTitle.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void FlashPlayerFallback::Run() {
    if (settings_.OfferPackedInstaller())
        OfferPackedInstaller();
    else if (settings_.OfferFlashDownload())
        OfferDownloadPage();
    else
        ::MessageBoxA(owner_, MissingPlayerMessage(movieVersion_).c_str(), ApplicationTitle.c_str(), MB_OK);
}

void FlashPlayerFallback::OfferPackedInstaller() {
    if (!Ask(settings_.InstallerPrompt())) return;
    const std::string installer = steps_.installerPass();
    // With no installer the user's OK still leads to the pause and a new attempt at creating the
    // control.
    if (!installer.empty()) RunAndWait(installer, "", SW_SHOWNORMAL);
    ::Sleep(kInstallerSettleMs);
    steps_.createFlashControl();
}

void FlashPlayerFallback::OfferDownloadPage() {
    if (!Ask(settings_.DownloadPrompt())) return;
    UniqueKernelHandle browser = StartThroughShell("iexplore.exe", WriteInstallPage(), SW_SHOWNORMAL, true);
    if (!browser) return;
    do {
        ::Sleep(kBrowserCheckMs);
        ProcessPendingMessages();
    } while (::WaitForSingleObject(browser.get(), 50) == WAIT_TIMEOUT && !steps_.createFlashControl());
}

} // namespace ax
