#pragma once
// Process-wide state of the control's module: its instance handle (for window
// classes and registration) and the count that DllCanUnloadNow answers from.
#include <windows.h>

namespace axplayer {

// The DLL's instance once DllMain ran; the executable's when the control is
// linked into a program directly.
HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// Live objects and server locks keep the module loaded.
void LockModule();
void UnlockModule();
bool ModuleInUse();

} // namespace axplayer
