/*
 * Shows a splash or credits picture in a borderless pop-up for a set number of seconds. The file
 * is loaded as a screen-compatible bitmap and the window is centred on the desktop. The window
 * procedure paints that bitmap as its erased background. The two file-scope variables tie the
 * procedure to the window and picture only while one is up, and are cleared when it goes. Splash
 * silences the movie meanwhile, and Credits hides the main window first.
 */
#include "ui/picture_window.h"

#include <cstdint>

#include "app/process_state.h"
#include "base/error.h"
#include "base/message_pump.h"
#include "base/unique_handle.h"
#include "flashhost/player_redirections.h"
#include "ui/bitmap_file.h"
#include "ui/picture_command.h"

namespace ax {
namespace {

// Shared by splash and credits: the window up now and its picture.
HWND currentWindow = nullptr;
HBITMAP currentPicture = nullptr;

LRESULT CALLBACK PictureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND && window == currentWindow && currentPicture) {
        // The picture is the background: drawn into the DC the system hands over.
        const HDC dc = reinterpret_cast<HDC>(wParam);
        BITMAP info{};
        ::GetObjectA(currentPicture, sizeof info, &info);
        UniqueDC memory(::CreateCompatibleDC(dc));
        ScopedSelectObject select(memory.get(), currentPicture);
        ::BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCCOPY);
        // Nonzero tells the system the background is erased.
        return 1;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// The picture as a bitmap of the screen's format; throws ax::Error when the
// file is no valid bitmap.
UniqueGdiObject LoadPicture(const std::string& path) {
    const std::vector<uint8_t> file = ReadBitmapFile(path);
    const BitmapLayout layout = CheckBitmapFile(file);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(&file[layout.infoOffset]);
    WindowDC screen(nullptr);
    UniqueGdiObject bitmap(
        ::CreateDIBitmap(screen.get(), &info->bmiHeader, CBM_INIT, &file[layout.bitsOffset], info, DIB_RGB_COLORS));
    // A null result from CreateDIBitmap is reported as an invalid bitmap.
    if (!bitmap) throw Error(kInvalidBitmap);
    return bitmap;
}

// False both for a missing path and for a folder.
bool IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ShowPictureWindow(const PictureWindowContext& context, const std::string& path, int32_t seconds,
                       const std::string& command) {
    UniqueGdiObject picture = LoadPicture(path);
    BITMAP size{};
    ::GetObjectA(picture.get(), sizeof size, &size);
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    // A 1024-pixel-wide desktop and a 400-pixel picture give left 312; a picture wider than the
    // desktop gives a negative offset.
    const int left = ((desktop.right - desktop.left) - size.bmWidth) / 2;
    const int top = ((desktop.bottom - desktop.top) - size.bmHeight) / 2;
    // Set before the window is shown, so its first erase already finds the picture.
    currentPicture = static_cast<HBITMAP>(picture.get());
    currentWindow = ::CreateWindowExA(WS_EX_PALETTEWINDOW, kPictureWindowClass, "", WS_POPUP, left, top, size.bmWidth,
                                      size.bmHeight, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    // Declared after the picture, so this runs before the bitmap is freed, on every exit including
    // a throw. It clears both variables so the procedure stops drawing, then gives the foreground
    // back to the main window.
    ScopeExit done([&] {
        if (currentWindow) ::DestroyWindow(currentWindow);
        currentWindow = nullptr;
        currentPicture = nullptr;
        ::SetForegroundWindow(context.mainWindow);
    });
    if (!currentWindow) throw Error("Error creating window");
    // The launcher is optional and runs before the window is shown.
    if (context.runLauncher) context.runLauncher(currentWindow, command);
    ::ShowWindow(currentWindow, SW_SHOW);
    // Waits in 100 ms steps, pumping messages so the window keeps painting: 3 seconds make 30
    // steps. The 64-bit count cannot overflow, and zero or negative seconds end at once.
    for (int64_t tick = 0; tick < int64_t(seconds) * 10; ++tick) {
        ::Sleep(100);
        ProcessPendingMessages();
    }
}

// A picture that cannot be shown is reported and the program goes on.
void ShowPictureOrReport(const PictureWindowContext& context, const std::string& command, int32_t seconds,
                         const char* screenName) {
    // runtimeFolder already ends with a backslash.
    const std::string path = context.runtimeFolder + PictureFileFromCommand(command);
    if (!IsFile(path)) {
        const std::string text = std::string(screenName) + " Screen Image " + path + " not found!";
        const std::string caption = std::string(screenName) + " Screen Error";
        ::MessageBoxA(context.mainWindow, text.c_str(), caption.c_str(), MB_OK);
        return;
    }
    // Only ax::Error is caught here; other exceptions pass on to the caller.
    try {
        ShowPictureWindow(context, path, seconds, command);
    } catch (const Error& e) {
        ShowExceptionBox(e.what());
    }
}

} // namespace

// No background brush is set, so the picture drawn on erase is the only background.
void RegisterPictureWindowClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = PictureWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kPictureWindowClass;
    ::RegisterClassA(&wc);
}

void Splash(const PictureWindowContext& context) {
    const std::string command = context.settings.SplashCommand();
    if (command.empty()) return;
    // The previous value is restored, not cleared, so a movie that was already silenced stays
    // silenced, even when showing throws.
    std::atomic<bool>& silenced = Redirections().MovieSilenced;
    const bool wasSilenced = silenced;
    silenced = true;
    ScopeExit restore([&] { silenced = wasSilenced; });
    ShowPictureOrReport(context, command, context.settings.SplashSeconds(), "Splash");
}

void Credits(const PictureWindowContext& context) {
    const std::string command = context.settings.CreditsCommand();
    if (command.empty()) return;
    ::ShowWindow(context.mainWindow, SW_HIDE);
    ShowPictureOrReport(context, command, context.settings.CreditsSeconds(), "Credits");
}

} // namespace ax
