/*
 * Packs files into a copy of the runtime and drives that copy from outside as a separate process.
 * PackedRuntime appends a session (an optional settings file first, then the given files) to the
 * runtime's bytes and writes the result into a fresh temporary folder, which it deletes when
 * destroyed. RunningRuntime starts the packed program in that folder and owns its process handle.
 * Windows are found by polling WindowsOf, and the current folder and environment are read from the
 * child's memory through RemoteParameters. The screen helpers copy pixels with GDI, and Pump has
 * to run while this thread's own windows, such as PlainWindow, paint.
 */
#include "runtime_harness.h"

#include <shellapi.h>
#include <winternl.h>

#include <cstdlib>
#include <random>

#include "base/byte_io.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/streams.h"
#include "payload/session_format.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

// The runtime under test, compiled in by the build.
const char* const kRuntimePath = AX_RUNTIME_EXE;

// The folder is named by a random number under the temp folder and comes back without a trailing
// backslash, so callers add "\\" themselves.
std::string FreshFolder() {
    std::random_device rd;
    std::string folder = TempFolder() + "axe2e-" + std::to_string(rd());
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// The process parameters block of another 32-bit process.
struct RemoteParameters {
    // Borrowed handle: the caller keeps ownership and it must stay open while this object is used.
    HANDLE process;
    // Stays 0 when the query fails, and every later read then returns empty.
    uint32_t address = 0;

    explicit RemoteParameters(HANDLE p) : process(p) {
        using QueryFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
        auto query = reinterpret_cast<QueryFn>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
        PROCESS_BASIC_INFORMATION info{};
        // A non-zero NTSTATUS is taken as failure, as is the function being absent from ntdll.
        if (!query || query(p, ProcessBasicInformation, &info, sizeof info, nullptr) != 0) return;
        Read(reinterpret_cast<uintptr_t>(info.PebBaseAddress) + 0x10, &address, 4);
    }
    bool Read(uintptr_t at, void* out, size_t n) const {
        SIZE_T got = 0;
        return ::ReadProcessMemory(process, reinterpret_cast<LPCVOID>(at), out, n, &got) && got == n;
    }
    // Reads a 32-bit counted string at `offset` in the parameters block: a byte length in its
    // first two bytes and a pointer to the text four bytes in. A length of 10 bytes gives 5 wide
    // characters.
    std::wstring ReadUnicodeString(uint32_t offset) const {
        uint16_t length = 0;
        uint32_t buffer = 0;
        if (!address || !Read(address + offset, &length, 2) || !Read(address + offset + 4, &buffer, 4)) return {};
        std::wstring text(length / 2, L'\0');
        Read(buffer, text.data(), length);
        return text;
    }
};

// Converts to the ANSI code page in two passes: one to size the buffer, one to fill it. Empty
// input gives an empty string.
std::string Narrow(const std::wstring& text) {
    int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace

ProjectSettings CharacterSettings(const std::string& instanceName) {
    ProjectSettings s;
    s.SetInstanceName(instanceName);
    s.SetBorderless(1);
    s.SetUseLayeredWindow(1);
    s.SetPlayAtStart(1);
    s.SetWindowLeft(200);
    s.SetWindowTop(150);
    s.SetMouseInteractionPolicy(1);
    s.SetKeyboardInteractionPolicy(1);
    return s;
}

std::vector<uint8_t> PaintedMovie() {
    axplayer::swfgen::Movie m(100, 80, 12, 8);
    axplayer::swfgen::Shape box;
    box.Rect(0, 0, 100, 80, box.SolidFill({40, 160, 90}));
    m.Place(1, m.DefineShape(box)).ShowFrame();
    return m.Bytes();
}

std::vector<uint8_t> TinyMovie(int width, int height) {
    // FWS version 8: a 15-bit frame rectangle, 24 fps, one frame, a white
    // background, ShowFrame, End.
    std::vector<uint8_t> swf = {'F', 'W', 'S', 8, 0, 0, 0, 0};
    // Frame sizes are in twips, 20 per pixel, so the default 100 x 80 gives 2000 x 1600.
    const uint32_t bits = 15, xMax = uint32_t(width * 20), yMax = uint32_t(height * 20);
    uint64_t rect = 0;
    int used = 0;
    // Appends `count` bits of `value` to `rect`, most significant first, and counts them in
    // `used`.
    auto put = [&](uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) rect = rect << 1 | ((value >> i) & 1), ++used;
    };
    put(bits, 5), put(0, 15), put(xMax, 15), put(0, 15), put(yMax, 15);
    // Pads with zero bits to a whole byte: (8 - used % 8) % 8 adds nothing when `used` is already
    // a multiple of 8.
    rect <<= (8 - used % 8) % 8;
    used += (8 - used % 8) % 8;
    for (int i = used / 8 - 1; i >= 0; --i) swf.push_back(uint8_t(rect >> (i * 8)));
    for (uint8_t b : {0x00, 0x18, 0x01, 0x00, 0x43, 0x02, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0x00, 0x00}) swf.push_back(b);
    // The file length in the header is written only after every byte has been appended, so it
    // counts the whole movie.
    StoreU32(swf.data() + 4, uint32_t(swf.size()));
    return swf;
}

PackedRuntime::PackedRuntime(const std::vector<PackedFile>& files, const ProjectSettings* settings,
                             const std::string& exeName) {
    folder_ = FreshFolder();
    path_ = folder_ + "\\" + exeName;
    std::vector<uint8_t> exe = ReadWholeFile(kRuntimePath);
    MemoryStream session;
    // The writer is given the size of the program the session will follow.
    SessionWriter writer(session, int64_t(exe.size()));
    if (settings) {
        SessionFileHeader h;
        h.fileName = "settings.ini";
        h.tag = kSettingsFileTag;
        writer.AddFile(h, settings->Bytes());
    }
    for (const auto& f : files) {
        SessionFileHeader h;
        h.fileName = f.name;
        h.tag = f.tag;
        // Every packed file gets the same fixed last-write time.
        h.lastWriteTime = 132537600000000000ULL;
        writer.AddFile(h, f.data);
    }
    writer.Finish(kRuntimeSessionName);
    // The session is finished before it is appended, so the written program ends with the complete
    // session.
    exe.insert(exe.end(), session.data.begin(), session.data.end());
    WriteFileBytes(path_, exe);
}

PackedRuntime PackedRuntime::Bare() {
    PackedRuntime r;
    r.folder_ = FreshFolder();
    r.path_ = r.folder_ + "\\bare.exe";
    WriteFileBytes(r.path_, ReadWholeFile(kRuntimePath));
    return r;
}

PackedRuntime::~PackedRuntime() {
    // Only an object that was given a folder removes one; the private default constructor leaves
    // `folder_` empty.
    if (!folder_.empty()) RemoveTree(folder_);
}

RunningRuntime::RunningRuntime(const std::string& exePath, const std::string& arguments) {
    // The program path is quoted so that a folder with spaces still gives one argument.
    std::string commandLine = "\"" + exePath + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The child starts with the program's own folder as its current folder.
    std::string folder = exePath.substr(0, exePath.rfind('\\'));
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        throw Error("Cannot start " + exePath);
    ::CloseHandle(pi.hThread);
    // The thread handle is not needed and is closed at once; only the process handle is kept.
    process_.reset(pi.hProcess);
    processId_ = pi.dwProcessId;
}

RunningRuntime::~RunningRuntime() {
    // Only a process that still runs is killed, with exit code 99. The wait of up to 5 seconds
    // lets its files be released before the test folder is removed.
    if (WaitForExit(0) == STILL_ACTIVE) {
        ::TerminateProcess(process_.get(), 99);
        ::WaitForSingleObject(process_.get(), 5000);
    }
}

HWND RunningRuntime::WaitForMainWindow(DWORD timeoutMs) {
    // Polls every 50 ms and counts `waited` up to and including the timeout: 15000 ms allows 301
    // polls. A process that has exited ends the wait early with nullptr.
    for (DWORD waited = 0; waited <= timeoutMs; waited += 50) {
        // The window exists from the start; it is shown once start-up is done.
        for (HWND w : WindowsOf(processId_, "T_AXEngine main"))
            if (::IsWindowVisible(w)) return w;
        if (WaitForExit(0) != STILL_ACTIVE) return nullptr;
        ::Sleep(50);
    }
    return nullptr;
}

std::string RunningRuntime::DismissMessageBox(DWORD timeoutMs, int button) {
    // Looks at every standard dialog ("#32770") of the process. The first visible one with text in
    // control 0xFFFF is answered by posting the button's command, and its text is returned. It
    // returns "" when the process ends or the time runs out.
    for (DWORD waited = 0; waited <= timeoutMs; waited += 50) {
        for (HWND box : WindowsOf(processId_, "#32770")) {
            char text[2048] = {};
            // The message's static control; the box may still be filling itself in.
            if (!::IsWindowVisible(box) || ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text) == 0) continue;
            ::PostMessageA(box, WM_COMMAND, WPARAM(button), 0);
            return text;
        }
        if (WaitForExit(0) != STILL_ACTIVE) return "";
        ::Sleep(50);
    }
    return "";
}

DWORD RunningRuntime::WaitForExit(DWORD timeoutMs) {
    ::WaitForSingleObject(process_.get(), timeoutMs);
    // Preset so that a failed query also reads as still running.
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
}

DWORD RunningRuntime::Close() {
    // The request is posted to every main window the process has, and the default 15-second wait
    // follows.
    for (HWND w : WindowsOf(processId_, "T_AXEngine main")) ::PostMessageA(w, WM_USER + 12, 0, 0);
    return WaitForExit();
}

std::string RunningRuntime::CurrentDirectory() const {
    return Narrow(RemoteParameters(process_.get()).ReadUnicodeString(0x24));
}

std::string RunningRuntime::Environment(const std::string& name) const {
    RemoteParameters params(process_.get());
    uint32_t block = 0;
    // Reads the environment block's pointer from the parameters block; either step failing gives
    // an empty result.
    if (!params.address || !params.Read(params.address + 0x48, &block, 4)) return {};
    std::wstring text;
    wchar_t chunk[256];
    // The block ends with an empty entry: two zero characters in a row.
    while (params.Read(block + text.size() * 2, chunk, sizeof chunk)) {
        text.append(chunk, 256);
        size_t end = text.find(std::wstring(L"\0\0", 2));
        if (end != std::wstring::npos) {
            text.resize(end + 1);
            break;
        }
    }
    // The name is widened byte by byte, and the "=" in the prefix keeps "PATH" from matching
    // "PATHEXT". The comparison ignores letter case.
    const std::wstring prefix = std::wstring(name.begin(), name.end()) + L"=";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(L'\0', at);
        std::wstring entry = text.substr(at, end - at);
        if (_wcsnicmp(entry.c_str(), prefix.c_str(), prefix.size()) == 0) return Narrow(entry.substr(prefix.size()));
        at = end + 1;
    }
    return {};
}

std::vector<HWND> WindowsOf(DWORD processId, const std::string& className) {
    struct Search {
        DWORD processId;
        std::string className;
        std::vector<HWND> found;
    } search{processId, className, {}};
    struct Visit {
        // Called once per top-level window. It keeps those of the process whose class name matches
        // exactly, and returning TRUE keeps the enumeration going.
        static BOOL CALLBACK Window(HWND w, LPARAM p) {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(w, &owner);
            char name[256] = {};
            ::GetClassNameA(w, name, sizeof name);
            if (owner == s->processId && s->className == name) s->found.push_back(w);
            return TRUE;
        }
    };
    ::EnumWindows(Visit::Window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TempFolder() {
    char buf[MAX_PATH + 1] = {};
    // The returned length excludes the terminating zero, so the string holds just the path.
    DWORD n = ::GetTempPathA(MAX_PATH, buf);
    return std::string(buf, n);
}

bool FolderExists(const std::string& path) {
    DWORD a = ::GetFileAttributesA(path.c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES, and so false.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
    DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveTree(const std::string& path) {
    std::string from = path;
    // The shell's source list must end in two zeros: this pushed zero plus the one c_str adds.
    from.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // Deletes without asking, without progress and without error boxes. The result is not checked,
    // so a missing path passes quietly.
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    ::SHFileOperationA(&op);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    OutputFile out(path);
    out.Write(bytes);
}

void RemoveRuntimeFolders() {
    RemoveTree(TempFolder() + "Tsr_Rt");
    // Covers "Tsr_Rt" and "Tsr_Rt1" to "Tsr_Rt9".
    for (int i = 1; i < 10; ++i) RemoveTree(TempFolder() + "Tsr_Rt" + std::to_string(i));
}

std::string WindowCaption(HWND window) {
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

bool WaitForCaption(HWND window, const std::string& part) {
    // Sixty checks with 100 ms of message pumping between them.
    for (int i = 0; i < 60; ++i) {
        if (WindowCaption(window).find(part) != std::string::npos) return true;
        Pump(100);
    }
    return false;
}

void Pump(DWORD ms) {
    // Works in 10 ms steps: 100 ms gives ten rounds and 0 gives none. Messages are dispatched
    // without TranslateMessage.
    for (DWORD waited = 0; waited < ms; waited += 10) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        ::Sleep(10);
    }
}

COLORREF ScreenPixel(int x, int y) {
    WindowDC screen(nullptr);
    UniqueDC memory(::CreateCompatibleDC(screen.get()));
    UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen.get(), 1, 1));
    ScopedSelectObject select(memory.get(), bitmap.get());
    ::BitBlt(memory.get(), 0, 0, 1, 1, screen.get(), x, y, SRCCOPY);
    // Only the red, green and blue bytes are kept.
    return ::GetPixel(memory.get(), 0, 0) & 0xFFFFFF;
}

std::vector<COLORREF> ScreenPixels(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height gives a top-down bitmap, so index 0 is the area's top-left pixel.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    WindowDC screen(nullptr);
    UniqueDC memory(::CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    UniqueGdiObject bitmap(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return {};
    ScopedSelectObject select(memory.get(), bitmap.get());
    ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY);
    ::GdiFlush();
    std::vector<COLORREF> pixels(size_t(width) * height);
    const auto* words = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = RGB(words[i] >> 16 & 0xFF, words[i] >> 8 & 0xFF, words[i] & 0xFF);
    return pixels;
}

bool Near(COLORREF a, COLORREF b) {
    // Each channel may differ by at most 11.
    return std::abs(GetRValue(a) - GetRValue(b)) < 12 && std::abs(GetGValue(a) - GetGValue(b)) < 12 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 12;
}

RECT WindowBounds(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r;
}

PlainWindow::PlainWindow(const RECT& bounds, COLORREF colour, bool atBottom) : brush_(::CreateSolidBrush(colour)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "AxE2EPlainWindow";
    ::RegisterClassA(&wc);
    window_.reset(::CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, bounds.left,
                                    bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr,
                                    nullptr, wc.hInstance, nullptr));
    ::SetClassLongPtrA(window_.get(), GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush_.get()));
    ::InvalidateRect(window_.get(), nullptr, TRUE);
    // Puts the window beneath all others so that it serves as a backdrop.
    if (atBottom) ::SetWindowPos(window_.get(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The window belongs to this thread, so its painting only happens while messages are pumped
    // here.
    Pump(300);
}

} // namespace ax::e2e
