/*
 * Holds replacement functions for system calls the player makes, together with the scans that
 * install them. Each Patch function loads the libraries involved and fills the process-wide table
 * of real addresses. It then scans a fixed byte range from the module's base for words equal to
 * one of those addresses and overwrites each one with its replacement through ProcessMemory. The
 * replacements read their settings from the process-wide PlayerRedirections and forward to the
 * saved real function.
 */
#include "flashhost/import_patching.h"

#include <hlink.h>
#include <mmsystem.h>
#include <urlmon.h>

#include <cstring>
#include <string>

#include "commands/escaped_text.h"
#include "flashhost/file_redirection.h"
#include "flashhost/player_redirections.h"
#include "flashhost/real_functions.h"

namespace ax {

RealFunctions& Real() {
    static RealFunctions real;
    return real;
}

PlayerRedirections& Redirections() {
    static PlayerRedirections redirections;
    return redirections;
}

std::string WideToAnsiText(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call only measures and the second converts; a failed measure gives 0, so the
    // result is empty.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(std::max(size, 0)), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring AnsiToWideText(const std::string& text) {
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(std::max(size, 0)), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

bool ExpandPlayerPath(std::string& path) {
    PlayerRedirections& r = Redirections();
    if (!r.Folders) return false;
    // Without configured folders nothing is expanded, and false tells callers to keep the original
    // text.
    return ExpandPathMacros(path, *r.Folders, r.PlayerIs6OrNewer, [](const std::u16string& wide) {
        return WideToAnsiText(std::wstring(wide.begin(), wide.end()));
    });
}

namespace {

// ---- Replacements that are not about files ----

MMRESULT WINAPI RedirectedWaveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    // The buffer is zeroed rather than withheld, so it is still queued and played, only silent,
    // and the player's buffering goes on as before.
    if (Redirections().MovieSilenced && header && header->lpData)
        std::memset(header->lpData, 0, header->dwBufferLength);
    return Real().waveOutWrite(device, header, size);
}

HRESULT WINAPI RedirectedHlinkNavigate(IMoniker* moniker, LPCWSTR location, LPCWSTR frame, IUnknown* hlinkSite,
                                       IBindCtx* context, IBindStatusCallback* callback, DWORD flags, DWORD reserved) {
    return Real().HlinkSimpleNavigateToMoniker(moniker, location, frame, hlinkSite, context, callback, flags, reserved);
}

BOOL WINAPI RedirectedTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
    // The player's menu may be changed before it is shown; the real function then displays it as
    // usual.
    if (Redirections().PreparePlayerMenu) Redirections().PreparePlayerMenu(menu, owner);
    return Real().TrackPopupMenu(menu, flags, x, y, reserved, owner, rect);
}

HCURSOR WINAPI RedirectedSetCursor(HCURSOR cursor) {
    // While the runtime's own cursor is in use, the player's change is dropped and no previous
    // cursor is returned.
    if (Redirections().OwnCursorInUse && Redirections().OwnCursorInUse()) return nullptr;
    return Real().SetCursor(cursor);
}

SHORT WINAPI RedirectedGetKeyState(int key) {
    // A key held in the window counts as down, because 0x8000 is the down bit of GetKeyState's
    // result. Only virtual-key codes 0 to 255 are asked about.
    if (key >= 0 && key <= 255 && Redirections().KeyHeldInWindow && Redirections().KeyHeldInWindow(key))
        return SHORT(0x8000);
    const SHORT state = Real().GetKeyState(key);
    if (state & 0x8000) ::MessageBeep(MB_OK);
    return state;
}

HRESULT WINAPI RedirectedCreateURLMoniker(IMoniker* context, LPCWSTR url, IMoniker** result) {
    if (result) *result = nullptr;
    if (!url) return Real().CreateURLMoniker(context, url, result);
    std::string expanded = WideToAnsiText(url);
    // When nothing was expanded, the original wide text is passed on, so characters the ANSI code
    // page cannot hold are not lost in a round trip.
    if (!ExpandPlayerPath(expanded)) return Real().CreateURLMoniker(context, url, result);
    return Real().CreateURLMoniker(context, AnsiToWideText(expanded).c_str(), result);
}

HANDLE WINAPI RedirectedCreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD high,
                                           DWORD low, LPCSTR name) {
    return Real().CreateFileMappingA(file, security, protect, high, low, name);
}

// ---- Preparing a scan ----

// A library loaded for its functions' addresses; only its reference count
// changes.
class Library {
public:
    explicit Library(const char* name) : module_(::LoadLibraryA(name)) {}
    ~Library() {
        if (Loaded()) ::FreeLibrary(module_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool Loaded() const { return uintptr_t(module_) > 32; }
    template <typename F> bool Find(const char* name, F& f) const {
        f = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
        return f != nullptr;
    }
    FARPROC Find(const char* name) const { return ::GetProcAddress(module_, name); }

private:
    HMODULE module_;
};

enum class Scan { Player, Urlmon, Shlwapi };

// Fills the table of real functions; false when a library or one of the
// functions that must exist is missing.
bool PrepareScan(Scan scan) {
    // Loading a library that is already in the process only raises its count, so the addresses
    // found are the ones the modules already use.
    Library kernel("KERNEL32"), shell("shell32.dll"), urlmon("urlmon.dll"), user("user32.dll"), ole("OLE32.dll");
    std::optional<Library> winmm;
    // winmm is needed only for the player's waveOutWrite.
    if (scan == Scan::Player) winmm.emplace("winmm.dll");
    if (!kernel.Loaded() || !shell.Loaded() || !urlmon.Loaded() || !user.Loaded() || !ole.Loaded() ||
        (winmm && !winmm->Loaded()))
        return false;
    RealFunctions& r = Real();
    // A failed lookup leaves a null entry; RunScan drops targets whose real address is zero, so
    // those functions are simply not replaced.
    kernel.Find("CreateFileA", r.CreateFileA);
    kernel.Find("CreateFileW", r.CreateFileW);
    kernel.Find("GetFileAttributesA", r.GetFileAttributesA);
    kernel.Find("GetFileAttributesW", r.GetFileAttributesW);
    kernel.Find("ReadFile", r.ReadFile);
    kernel.Find("SetFilePointer", r.SetFilePointer);
    kernel.Find("GetFileSize", r.GetFileSize);
    kernel.Find("CloseHandle", r.CloseHandle);
    kernel.Find("CreateFileMappingA", r.CreateFileMappingA);
    kernel.Find("FindFirstFileA", r.FindFirstFileA);
    kernel.Find("FindFirstFileW", r.FindFirstFileW);
    urlmon.Find("CreateURLMoniker", r.CreateURLMoniker);
    urlmon.Find("HlinkSimpleNavigateToMoniker", r.HlinkSimpleNavigateToMoniker);
    user.Find("TrackPopupMenu", r.TrackPopupMenu);
    // Functions that only the precondition asks for.
    const bool present = kernel.Find("WinExec") && shell.Find("ShellExecuteA") && shell.Find("ShellExecuteExA") &&
                         r.CreateURLMoniker && user.Find("DdeConnect") && user.Find("DdeDisconnect") &&
                         user.Find("DdeClientTransaction") && user.Find("DdeQueryStringA") &&
                         ole.Find("CreateFileMoniker");
    if (!present) return false;
    if (scan == Scan::Player) {
        kernel.Find("GetModuleFileNameA", r.GetModuleFileNameA);
        winmm->Find("waveOutWrite", r.waveOutWrite);
        // For the player scan, GetKeyState and SetCursor are required, while the other player-only
        // lookups may fail.
        if (!user.Find("GetKeyState", r.GetKeyState) || !user.Find("SetCursor", r.SetCursor)) return false;
    }
    return true;
}

template <typename F> ScanTarget Target(F real, F replacement) {
    // Addresses are compared as 32-bit words, the width the scan reads.
    return {uint32_t(reinterpret_cast<uintptr_t>(real)), uint32_t(reinterpret_cast<uintptr_t>(replacement))};
}

int RunScan(HMODULE module, uintptr_t size, const std::vector<ScanTarget>& targets, int limit) {
    if (!module) return 0;
    const uintptr_t base = reinterpret_cast<uintptr_t>(module);
    // The end is cut short when this program's image starts inside the range. With base 0x10000000
    // and size 1,300,000 the end is 0x1013D620, but an image at 0x10100000 gives 0x100FFFFC; since
    // words reach at most 3 bytes past the end, none reads into the image.
    const uintptr_t end = ScanEnd(base, size, reinterpret_cast<uintptr_t>(::GetModuleHandleA(nullptr)));
    std::vector<ScanTarget> known;
    for (const ScanTarget& t : targets)
        if (t.address) known.push_back(t);
    ProcessMemory memory;
    return ScanByRuns(memory, base, end, known, limit).count;
}

} // namespace

HMODULE PlayerModule() {
    // The names are tried in this order, and the first loaded one wins.
    for (const char* name : {"Flash.ocx", "Flash8.ocx", "Flash8r22.ocx"})
        if (HMODULE module = ::GetModuleHandleA(name)) return module;
    return nullptr;
}

int PatchPlayerModule() {
    HMODULE module = PlayerModule();
    if (!module || !PrepareScan(Scan::Player)) return 0;
    const RealFunctions& r = Real();
    // Scans 1,300,000 bytes from the module base and stops after 13 replacements, the number of
    // listed targets.
    return RunScan(module, 1'300'000,
                   {Target(r.waveOutWrite, &RedirectedWaveOutWrite),
                    Target(r.HlinkSimpleNavigateToMoniker, &RedirectedHlinkNavigate),
                    Target(r.TrackPopupMenu, &RedirectedTrackPopupMenu), Target(r.SetCursor, &RedirectedSetCursor),
                    Target(r.CreateFileA, &RedirectedCreateFileA), Target(r.ReadFile, &RedirectedReadFile),
                    Target(r.CloseHandle, &RedirectedCloseHandle), Target(r.GetFileSize, &RedirectedGetFileSize),
                    Target(r.GetModuleFileNameA, &RedirectedGetModuleFileNameA),
                    Target(r.CreateFileMappingA, &RedirectedCreateFileMappingA),
                    Target(r.FindFirstFileA, &RedirectedFindFirstFileA),
                    Target(r.CreateURLMoniker, &RedirectedCreateURLMoniker),
                    Target(r.GetKeyState, &RedirectedGetKeyState)},
                   13);
}

int PatchUrlmon() {
    HMODULE module = ::GetModuleHandleA("urlmon.dll");
    if (!module || !PrepareScan(Scan::Urlmon)) return 0;
    const RealFunctions& r = Real();
    return RunScan(module, 700'000,
                   {Target(r.CreateFileA, &RedirectedCreateFileA), Target(r.ReadFile, &RedirectedReadFile),
                    Target(r.SetFilePointer, &RedirectedSetFilePointer), Target(r.CloseHandle, &RedirectedCloseHandle),
                    Target(r.GetFileSize, &RedirectedGetFileSize),
                    Target(r.CreateFileMappingA, &RedirectedCreateFileMappingA),
                    Target(r.FindFirstFileA, &RedirectedFindFirstFileA)},
                   7);
}

int PatchShlwapi() {
    HMODULE module = ::GetModuleHandleA("SHLWAPI.dll");
    if (!module || !PrepareScan(Scan::Shlwapi)) return 0;
    const RealFunctions& r = Real();
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ::GetVersionExA(&version);
    const bool nt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    std::vector<ScanTarget> targets = {Target(r.TrackPopupMenu, &RedirectedTrackPopupMenu),
                                       Target(r.CreateFileA, &RedirectedCreateFileA),
                                       Target(r.CreateFileW, &RedirectedCreateFileW)};
    // The wide GetFileAttributesW is replaced only on NT-based systems.
    if (nt) targets.push_back(Target(r.GetFileAttributesW, &RedirectedGetFileAttributesW));
    for (const ScanTarget& t :
         {Target(r.GetFileAttributesA, &RedirectedGetFileAttributesA), Target(r.ReadFile, &RedirectedReadFile),
          Target(r.SetFilePointer, &RedirectedSetFilePointer), Target(r.CloseHandle, &RedirectedCloseHandle),
          Target(r.GetFileSize, &RedirectedGetFileSize), Target(r.CreateFileMappingA, &RedirectedCreateFileMappingA),
          Target(r.FindFirstFileA, &RedirectedFindFirstFileA), Target(r.FindFirstFileW, &RedirectedFindFirstFileW)})
        targets.push_back(t);
    return RunScan(module, 600'000, targets, nt ? 11 : 10);
}

// ---- The process's memory ----

bool ProcessMemory::Readable4(uintptr_t p) { return !::IsBadReadPtr(reinterpret_cast<const void*>(p), 4); }

namespace {

bool ReadableRegion(const MEMORY_BASIC_INFORMATION& info) {
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // Only committed pages that allow reading count: a guard page would fault on the first read,
    // and a no-access page cannot be read at all.
    return info.State == MEM_COMMIT && (info.Protect & kReadable) && !(info.Protect & (PAGE_GUARD | PAGE_NOACCESS));
}

} // namespace

ScanMemory::Run ProcessMemory::NextReadableRun(uintptr_t p, uintptr_t limit) {
    Run run;
    MEMORY_BASIC_INFORMATION info{};
    // Skip what cannot be read, then take every readable region that follows.
    while (p < limit && ::VirtualQuery(reinterpret_cast<const void*>(p), &info, sizeof info)) {
        const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        if (ReadableRegion(info)) {
            // The run starts at p rather than at the region's base, so bytes before p are not
            // scanned again.
            run.begin = p;
            run.end = regionEnd;
            // Adjacent readable regions are joined until the run passes limit + 4, which covers
            // words that read a few bytes beyond limit.
            while (::VirtualQuery(reinterpret_cast<const void*>(run.end), &info, sizeof info) && ReadableRegion(info) &&
                   run.end < limit + 4)
                run.end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
            return run;
        }
        // Stops when a region does not move p forward, such as one whose end wraps past the top of
        // the address space; without this the loop would repeat forever.
        if (regionEnd <= p) break;
        p = regionEnd;
    }
    return run;
}

uint32_t ProcessMemory::Read(uintptr_t p) {
    uint32_t word;
    // memcpy reads the word at any alignment, which matters because the scan steps byte by byte.
    std::memcpy(&word, reinterpret_cast<const void*>(p), 4);
    return word;
}

bool ProcessMemory::Write(uintptr_t p, uint32_t value) {
    // A dry run reports success, so matches are still counted.
    if (dryRun_) return true;
    void* at = reinterpret_cast<void*>(p);
    DWORD previous = 0;
    // The page may be read-only, so the word is made writable just for the copy, and the earlier
    // protection is put back afterwards.
    if (!::VirtualProtect(at, 4, PAGE_EXECUTE_READWRITE, &previous)) return false;
    std::memcpy(at, &value, 4);
    ::VirtualProtect(at, 4, previous, &previous);
    return true;
}

} // namespace ax
