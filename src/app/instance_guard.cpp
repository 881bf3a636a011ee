#include "app/instance_guard.h"

namespace ax {

TfrmTessaredID::TfrmTessaredID(HINSTANCE instance, HWND mainWindow) : instance_(instance), mainWindow_(mainWindow) {}

void TfrmTessaredID::Create(const std::string& instanceName) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance_;
    wc.lpszClassName = kMarkerWindowClass;
    ::RegisterClassA(&wc);
    window_.reset(::CreateWindowExA(0, kMarkerWindowClass, instanceName.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    instance_, nullptr));
    ::SetWindowLongPtrA(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mainWindow_));
}

LRESULT CALLBACK TfrmTessaredID::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        HWND main = reinterpret_cast<HWND>(::GetWindowLongPtrA(window, GWLP_USERDATA));
        if (main && ::IsIconic(main))
            ::ShowWindow(main, SW_RESTORE);
        else if (main)
            ::SetForegroundWindow(main);
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

bool AnotherInstanceRuns(const std::string& instanceName) {
    UniqueKernelHandle mutex(::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, instanceName.c_str()));
    if (!mutex) return false;
    if (HWND marker = ::FindWindowA(kMarkerWindowClass, instanceName.c_str())) {
        using AllowFn = BOOL(WINAPI*)(DWORD);
        if (auto allow = ProcAddress<AllowFn>(::GetModuleHandleA("user32.dll"), "AllowSetForegroundWindow")) {
            DWORD processId = 0;
            ::GetWindowThreadProcessId(marker, &processId);
            allow(processId);
        }
        ::PostMessageA(marker, WM_USER, 0, 0);
    }
    return true;
}

} // namespace ax
