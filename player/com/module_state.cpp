/*
 * Holds the module's instance handle and a lock count changed with interlocked calls; ModuleInUse
 * is true while any lock is held.
 */
#include "module_state.h"

namespace axplayer {
namespace {
HINSTANCE moduleInstance = nullptr;
LONG lockCount = 0;
} // namespace

// When no instance has been set, the executable's handle is used.
HINSTANCE ModuleInstance() { return moduleInstance ? moduleInstance : ::GetModuleHandleW(nullptr); }
void SetModuleInstance(HINSTANCE instance) { moduleInstance = instance; }

void LockModule() { ::InterlockedIncrement(&lockCount); }
void UnlockModule() { ::InterlockedDecrement(&lockCount); }
bool ModuleInUse() { return lockCount != 0; }

} // namespace axplayer
