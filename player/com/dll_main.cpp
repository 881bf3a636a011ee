// Flash.ocx's exports: the class factory and self-registration.
#include <windows.h>
#include <olectl.h>
#include <shlwapi.h>

#include <new>
#include <string>

#include "base/unique_handle.h"
#include "flash_control.h"
#include "module_state.h"
#include "routed_window.h"

namespace axplayer {
namespace {

// The default value of both the CLSID key and the ProgID key, so both show the same type name.
constexpr wchar_t kUserTypeName[] = L"Shockwave Flash Object";

// One static instance serves every DllGetClassObject call; COM never creates or deletes it.
class ClassFactory final : public IClassFactory {
public:
    // Every interface is the same pointer; a successful query takes a module lock through AddRef.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One static factory: its references are the module's.
    STDMETHODIMP_(ULONG) AddRef() override {
        LockModule();
        // A fixed number, not a count; callers may use AddRef and Release results only for
        // diagnostics.
        return 2;
    }
    STDMETHODIMP_(ULONG) Release() override {
        UnlockModule();
        return 1;
    }
    // The out pointer is cleared first so each failure leaves it null; aggregation is refused
    // because the control's QueryInterface never delegates to an outer object.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return CreateFlashControl(iid, object);
    }
    // Shares the module lock with the factory's references, which DllCanUnloadNow consults through
    // ModuleInUse.
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }
};

ClassFactory factory;

std::wstring GuidText(const GUID& guid) {
    // Room for the 38-character braced form plus its null; the buffer is zeroed, so a failed
    // conversion yields an empty string.
    wchar_t text[40] = {};
    ::StringFromGUID2(guid, text, 40);
    return text;
}

// Where the class is registered: the machine's classes (HKEY_CLASSES_ROOT), or
// the user's own (HKEY_CURRENT_USER\Software\Classes), which need no
// administrator rights.
struct ClassesRoot {
    HKEY root;
    // Prepended to every key path; empty for the machine root, otherwise ending in a backslash so
    // "CLSID\\..." joins directly.
    std::wstring prefix;
};
const ClassesRoot kMachineClasses{HKEY_CLASSES_ROOT, L""};
const ClassesRoot kUserClasses{HKEY_CURRENT_USER, L"Software\\Classes\\"};

HRESULT SetKeyValue(const ClassesRoot& where, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    ax::UniqueHKey handle;
    // RegCreateKeyExW also creates any missing parent keys on the way.
    LONG error = ::RegCreateKeyExW(where.root, (where.prefix + key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                   handle.put(), nullptr);
    // The size counts bytes including the terminating null: "Apartment" takes (9 + 1) * 2 = 20. A
    // null name sets the key's default value.
    if (error == ERROR_SUCCESS)
        error = ::RegSetValueExW(handle.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    return HRESULT_FROM_WIN32(error);
}

HRESULT DeleteTree(const ClassesRoot& where, const std::wstring& key) {
    LONG error = ::SHDeleteKeyW(where.root, (where.prefix + key).c_str());
    // A key that is already gone counts as deleted, so unregistering twice succeeds.
    return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(error);
}

HRESULT Register(const ClassesRoot& where) {
    wchar_t modulePath[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(ModuleInstance(), modulePath, MAX_PATH);
    // A length of MAX_PATH means the path was cut off; registering it would point InprocServer32
    // at the wrong file.
    if (length == 0 || length == MAX_PATH) return SELFREG_E_CLASS;
    std::wstring clsidKey = L"CLSID\\" + GuidText(CLSID_ShockwaveFlash);
    // Every write is attempted even after one fails, in the order listed; any failure then reports
    // SELFREG_E_CLASS and leaves the other keys in place.
    HRESULT results[] = {
        SetKeyValue(where, clsidKey, nullptr, kUserTypeName),
        SetKeyValue(where, clsidKey + L"\\InprocServer32", nullptr, modulePath),
        SetKeyValue(where, clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"),
        SetKeyValue(where, clsidKey + L"\\ProgID", nullptr, kProgId),
        SetKeyValue(where, clsidKey + L"\\Control", nullptr, L""),
        SetKeyValue(where, std::wstring(kProgId), nullptr, kUserTypeName),
        SetKeyValue(where, std::wstring(kProgId) + L"\\CLSID", nullptr, GuidText(CLSID_ShockwaveFlash)),
    };
    for (HRESULT hr : results)
        if (FAILED(hr)) return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT Unregister(const ClassesRoot& where) {
    // Both trees are deleted before either result is checked.
    HRESULT clsid = DeleteTree(where, L"CLSID\\" + GuidText(CLSID_ShockwaveFlash));
    HRESULT progId = DeleteTree(where, kProgId);
    return FAILED(clsid) || FAILED(progId) ? SELFREG_E_CLASS : S_OK;
}

} // namespace
} // namespace axplayer

using namespace axplayer;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Set before anything can call ModuleInstance(), whose value Register passes to
        // GetModuleFileNameW.
        SetModuleInstance(instance);
        ::DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // A null reserved means FreeLibrary is unloading the DLL rather than the process ending;
        // only then are the window classes unregistered.
        UnregisterRoutedWindowClasses();
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Only the one class is served; the factory's QueryInterface fills object and takes the module
    // lock.
    if (clsid != CLSID_ShockwaveFlash) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, object);
}

// S_OK lets COM unload the DLL only while ModuleInUse reports nothing; each live control holds a
// lock from its constructor.
STDAPI DllCanUnloadNow() { return ModuleInUse() ? S_FALSE : S_OK; }

// Writes under HKEY_CLASSES_ROOT and so needs write access there.
STDAPI DllRegisterServer() { return Register(kMachineClasses); }

STDAPI DllUnregisterServer() { return Unregister(kMachineClasses); }

// "regsvr32 /n /i:user Flash.ocx": the same registration for the current user only.
STDAPI DllInstall(BOOL install, LPCWSTR commandLine) {
    // Compared without regard to case; a null or any other command line uses the machine root, and
    // install false unregisters from the same place.
    const bool user = commandLine && ::lstrcmpiW(commandLine, L"user") == 0;
    const ClassesRoot& where = user ? kUserClasses : kMachineClasses;
    return install ? Register(where) : Unregister(where);
}
