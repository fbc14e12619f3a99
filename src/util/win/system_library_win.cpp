#include "util/win/system_library_win.h"

#include <cstdint>

#include "util/system/system_folders.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// From the update that brought SetDefaultDllDirectories (built into
// Windows 8 and later); absent from old headers.
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

bool g_searchRestricted = false;

FARPROC Kernel32Proc(const char* name) {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}

}  // namespace

bool RestrictDllSearch() {
    // The current folder of a setup started by double-click is the folder
    // it was downloaded to.
    using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
    if (auto setDir = reinterpret_cast<SetDllDirectoryFn>(reinterpret_cast<void*>(Kernel32Proc("SetDllDirectoryW"))))
        setDir(L"");
    using SetDefaultFn = BOOL(WINAPI*)(DWORD);
    auto setDefault = reinterpret_cast<SetDefaultFn>(reinterpret_cast<void*>(Kernel32Proc("SetDefaultDllDirectories")));
    g_searchRestricted = setDefault && setDefault(kSearchSystem32);
    return g_searchRestricted;
}

std::string SystemLibraryPath(const char* name) {
    const std::string folder = SystemFolder(true);
    return (folder.empty() ? std::string("C:\\Windows\\System32\\") : folder) + name;
}

ModuleHandle LoadSystemLibrary(const char* name) {
    // The library's own imports come from the system folder: with the
    // restricted search by asking for it, otherwise through the search
    // order that starts in the library's folder.
    const DWORD flags = g_searchRestricted ? kSearchSystem32 : LOAD_WITH_ALTERED_SEARCH_PATH;
    const WidePath path(SystemLibraryPath(name));
    return path ? ModuleHandle(LoadLibraryExW(path.c_str(), nullptr, flags)) : ModuleHandle();
}

FARPROC LoadProcedure(const char* library, const char* function) {
    ModuleHandle module = LoadSystemLibrary(library);
    // Below 33 is a failure code on every system that ever returned one.
    if (reinterpret_cast<uintptr_t>(module.get()) < 33) return nullptr;
    const FARPROC procedure = GetProcAddress(module.get(), function);
    if (procedure == nullptr) {
        // Nothing will use the library: let it go, and keep the reason
        // the function was not found.
        const DWORD error = GetLastError();
        module.close();
        SetLastError(error);
        return nullptr;
    }
    module.release();
    return procedure;
}

void LoadStartupLibraries() {
    static const char* const kLibraries[] = {"shell32.dll", "USP10.dll", "MSLS31.dll", "RICHED32.DLL"};
    const UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    for (const char* name : kLibraries) LoadSystemLibrary(name).release();
    SetErrorMode(oldMode);
}

}  // namespace kv
