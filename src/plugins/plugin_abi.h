/* The binary interface between AX Engine and the libraries it calls: plug-in
 * libraries (loaded for the whole run) and launcher libraries (called once
 * before a window shows). Plain C, so that a plug-in can be written in any
 * language that can export stdcall functions from a 32-bit DLL.
 * docs/plugins.md describes every call. */
#ifndef AX_PLUGIN_ABI_H
#define AX_PLUGIN_ABI_H

#include <stdint.h>

#if defined(_WIN32)
#define AX_PLUGIN_CALL __stdcall
#else
#define AX_PLUGIN_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The one entry point of the runtime that a plug-in receives. Its result is
 * a 32-bit value on the 32-bit runtime. */
typedef intptr_t(AX_PLUGIN_CALL* AxHostCallback)(int32_t code, void* data, const char* text);

enum AxHostCallbackCode {
    AX_HOST_APPLICATION_WINDOW = -1, /* result: the window that carries the taskbar button */
    AX_HOST_MAIN_WINDOW = 0,         /* result: the main window */
    AX_HOST_FULL_SCREEN = 2,         /* result: 1 in full screen, else 0 */
    AX_HOST_FLASH_CONTROL = 3,       /* result: the control's IShockwaveFlash pointer, no reference added */
    AX_HOST_SET_VARIABLE = 4,        /* data: variable name; text: value */
    AX_HOST_GET_VARIABLE = 5,        /* data: char** receiving a GlobalAlloc'd value; text: variable name */
    AX_HOST_ADD_MEMORY_FILE = 101    /* data: const char** pointing to the file name; text: content */
};

/* Results of the codes 4, 5 and 101. */
#define AX_HOST_DONE 0
#define AX_HOST_FAILED (-1) /* a null argument, or a variable the movie would not give */

/* Plug-in exports, every one optional. */
typedef void(AX_PLUGIN_CALL* AxTessaroInit)(AxHostCallback callback, const char* arguments);
typedef const char*(AX_PLUGIN_CALL* AxFSCommandFunction)(const char* command, uint8_t* handled);
typedef void(AX_PLUGIN_CALL* AxNotification)(void);
typedef void(AX_PLUGIN_CALL* AxTessaroUninit)(int32_t reserved);

/* The launcher library's export: a 256-byte scratch buffer of the runtime,
 * the window about to be shown, the parameter text. */
typedef void(AX_PLUGIN_CALL* AxLauncherBeforeShow)(char* buffer, void* window, const char* parameters);

#define AX_EXPORT_INIT "TessaroInit"
#define AX_EXPORT_COMMAND "FSCommandFunction"
#define AX_EXPORT_BEFORE_SHOW "BeforeShow"
#define AX_EXPORT_AFTER_SHOW "AfterShow"
#define AX_EXPORT_UNINIT "TessaroUninit"

#define AX_LAUNCHER_BUFFER_SIZE 256

#ifdef __cplusplus
}
#endif

#endif
