// Whether this 32-bit process runs on a 64-bit Windows. Every function is
// looked up by name: some are missing on older systems, and a missing one
// or one that fails counts as "no".
#include "util/system/win64.h"

#include <windows.h>

namespace kv {
namespace {

// Three states let "not probed yet" differ from a probed "no".
enum class TriState { Unknown, No, Yes };

TriState FromBool(bool b) { return b ? TriState::Yes : TriState::No; }

// GetModuleHandleA finds only a module that is already loaded and does not load one. A missing
// module or an unexported name gives nullptr.
FARPROC ProcOf(const char* library, const char* name) {
    const HMODULE module = GetModuleHandleA(library);
    return module ? GetProcAddress(module, name) : nullptr;
}

// The cast goes through void* to reach the wanted function-pointer type.
template <class Fn>
Fn KernelProc(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(ProcOf("kernel32.dll", name)));
}

TriState g_hasNativeSystemInfo = TriState::Unknown;
TriState g_hasIsWow64Process = TriState::Unknown;
TriState g_hasRedirectionPair = TriState::Unknown;
TriState g_is64BitWindows = TriState::Unknown;

// The probe counts as working once the function is found and called; what it writes into `info` is
// not looked at.
bool NativeSystemInfoWorks() {
    if (g_hasNativeSystemInfo == TriState::Unknown) {
        using Fn = void(WINAPI*)(LPSYSTEM_INFO);
        bool ok = false;
        if (auto fn = KernelProc<Fn>("GetNativeSystemInfo")) {
            SYSTEM_INFO info{};
            fn(&info);
            ok = true;
        }
        g_hasNativeSystemInfo = FromBool(ok);
    }
    return g_hasNativeSystemInfo == TriState::Yes;
}

// True only when the function exists, the call succeeds and the answer is nonzero. A failed call
// counts as no.
bool IsWow64() {
    using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto fn = KernelProc<Fn>("IsWow64Process");
    g_hasIsWow64Process = FromBool(fn != nullptr);
    BOOL answer = FALSE;
    return fn && fn(GetCurrentProcess(), &answer) && answer;
}

bool HasRedirectionPair() {
    if (g_hasRedirectionPair == TriState::Unknown)
        g_hasRedirectionPair = FromBool(ProcOf("kernel32.dll", "Wow64DisableWow64FsRedirection") &&
                                        ProcOf("kernel32.dll", "Wow64RevertWow64FsRedirection"));
    return g_hasRedirectionPair == TriState::Yes;
}

}  // namespace

bool Is64BitWindows() {
    if (g_is64BitWindows == TriState::Unknown) {
        // The && chain stops at the first failing probe, so later probes are skipped. The cached
        // result means none of the probes run again after the first call.
        g_is64BitWindows = FromBool(NativeSystemInfoWorks() && IsWow64() && HasRedirectionPair() &&
                                    ProcOf("kernel32.dll", "GetSystemWow64DirectoryA") &&
                                    ProcOf("advapi32.dll", "RegDeleteKeyExA"));
    }
    return g_is64BitWindows == TriState::Yes;
}

}  // namespace kv
