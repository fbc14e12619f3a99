// The Internet library: loaded from the system folder at first need,
// bound by name, released when the main window goes.
#include "inet/wininet_module.h"
#include "inet/wininet_module_win.h"
#include "util/win/owners_win.h"
#include "util/win/system_library_win.h"

namespace kv {
namespace {

// Indexes both g_slots and kEntryNames, so a new entry point goes here and at the same position in
// kEntryNames, before kEntryCount.
enum Entry {
    kGetConnectedState,
    kOpen,
    kOpenUrl,
    kQueryInfo,
    kReadFile,
    kCloseHandle,
    kSetOption,
    kConnect,
    kOpenRequest,
    kSendRequest,
    kLastResponseInfo,
    kEntryCount
};

const char* const kEntryNames[kEntryCount] = {
    "InternetGetConnectedState", "InternetOpenA",      "InternetOpenUrlA", "HttpQueryInfoA",
    "InternetReadFile",          "InternetCloseHandle", "InternetSetOptionA", "InternetConnectA",
    "HttpOpenRequestA",          "HttpSendRequestA",    "InternetGetLastResponseInfoA",
};

// resolved is set only when a lookup ran while the library was held, so a null proc with resolved
// true means the library lacks that name.
struct Slot {
    FARPROC proc = nullptr;
    bool resolved = false;
};

// Empty until the first GetWinINetProc, and empty again after UnloadWinINet.
ModuleHandle g_module;
Slot g_slots[kEntryCount];

constexpr DWORD kLastResponseBuffer = 1024;

// The entry point, resolved on first use and kept while the library is;
// a missing library is looked for again at the next call.
FARPROC Resolve(Entry e) {
    Slot& slot = g_slots[e];
    // This is the first lookup, or the first one since UnloadWinINet or a failed load; its result
    // is returned as is, with whatever last error the failed load or lookup left.
    if (!slot.resolved) {
        slot.proc = GetWinINetProc(kEntryNames[e]);
        slot.resolved = static_cast<bool>(g_module);
        return slot.proc;
    }
    // A cached miss calls nothing, so the last error is set here to report the missing entry
    // point.
    if (slot.proc == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
    return slot.proc;
}

template <typename Fn>
Fn Bound(Entry e) {
    // Resolve yields a FARPROC; casting through void* turns it into the exact signature named by
    // Fn, for example decltype(&InternetReadFile).
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(Resolve(e)));
}

// Drops trailing bytes at or below a space, such as a closing CR LF: "Timed out\r\n" with n 11
// gives "Timed out".
std::string Trimmed(const char* text, DWORD n) {
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ') --n;
    return std::string(text, n);
}

}  // namespace

FARPROC GetWinINetProc(const char* name) {
    if (!g_module) g_module = LoadSystemLibrary("wininet.dll");
    if (!g_module) return nullptr;
    return GetProcAddress(g_module.get(), name);
}

void UnloadWinINet() {
    // Slots are cleared before the library is released, so no cached address points into an
    // unloaded image.
    for (Slot& slot : g_slots) slot = Slot();
    g_module.close();
}

BOOL InetGetConnectedState(DWORD* flags) {
    const auto fn = Bound<decltype(&InternetGetConnectedState)>(kGetConnectedState);
    return fn ? fn(flags, 0) : FALSE;
}

HINTERNET InetOpen(const char* agent) {
    const auto fn = Bound<decltype(&InternetOpenA)>(kOpen);
    return fn ? fn(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0) : nullptr;
}

HINTERNET InetOpenUrl(HINTERNET session, const std::string& url, DWORD flags, const std::string& headers) {
    const auto fn = Bound<decltype(&InternetOpenUrlA)>(kOpenUrl);
    // Empty headers pass null with length 0 rather than an empty string.
    return fn ? fn(session, url.c_str(), headers.empty() ? nullptr : headers.c_str(), DWORD(headers.size()), flags, 0)
              : nullptr;
}

BOOL InetQueryInfo(HINTERNET request, DWORD info, void* buffer, DWORD* size) {
    const auto fn = Bound<decltype(&HttpQueryInfoA)>(kQueryInfo);
    // Index 0 asks for the first occurrence of the header; it is a local, so every call starts
    // from the first occurrence again.
    DWORD index = 0;
    return fn ? fn(request, info, buffer, size, &index) : FALSE;
}

BOOL InetReadFile(HINTERNET request, void* buffer, DWORD size, DWORD* read) {
    const auto fn = Bound<decltype(&InternetReadFile)>(kReadFile);
    return fn ? fn(request, buffer, size, read) : FALSE;
}

BOOL InetCloseHandle(HINTERNET handle) {
    const auto fn = Bound<decltype(&InternetCloseHandle)>(kCloseHandle);
    return fn ? fn(handle) : FALSE;
}

// Closing an owned handle also goes through the bound entry point; the result is true only when
// the system call reports success.
bool InetHandleTraits::Close(Type h) { return InetCloseHandle(h) != FALSE; }

BOOL InetSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD size) {
    const auto fn = Bound<decltype(&InternetSetOptionA)>(kSetOption);
    return fn ? fn(handle, option, buffer, size) : FALSE;
}

HINTERNET InetConnect(HINTERNET session, const std::string& host, INTERNET_PORT port, const std::string& user,
                      const std::string& password) {
    const auto fn = Bound<decltype(&InternetConnectA)>(kConnect);
    // An empty user and password pass as empty strings, not null, and the service is always HTTP.
    return fn ? fn(session, host.c_str(), port, user.c_str(), password.c_str(), INTERNET_SERVICE_HTTP, 0, 0)
              : nullptr;
}

HINTERNET InetOpenRequest(HINTERNET connection, const char* verb, const std::string& object, DWORD flags) {
    const auto fn = Bound<decltype(&HttpOpenRequestA)>(kOpenRequest);
    return fn ? fn(connection, verb, object.c_str(), nullptr, nullptr, nullptr, flags, 0) : nullptr;
}

BOOL InetSendRequest(HINTERNET request, const std::string& headers) {
    const auto fn = Bound<decltype(&HttpSendRequestA)>(kSendRequest);
    return fn ? fn(request, headers.empty() ? nullptr : headers.c_str(), DWORD(headers.size()), nullptr, 0) : FALSE;
}

std::string InetLastResponseText() {
    const auto fn = Bound<decltype(&InternetGetLastResponseInfoA)>(kLastResponseInfo);
    if (!fn) return std::string();
    char buffer[kLastResponseBuffer];
    DWORD error = 0;
    DWORD size = sizeof buffer;
    // A failed call gives no text, and so does a reported size that fills the whole buffer or
    // more.
    if (!fn(&error, buffer, &size) || size >= sizeof buffer) return std::string();
    return Trimmed(buffer, size);
}

std::string InetErrorText(DWORD code) {
    // FormatMessageA can change the last error and callers may still need it, so it is saved here
    // and restored below.
    const DWORD saved = GetLastError();
    char buffer[1024];
    DWORD n = 0;
    // The library's own codes are worded by its message table.
    if (code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST && g_module)
        n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, g_module.get(), code, 0,
                           buffer, sizeof buffer, nullptr);
    // The system table is tried only when the library gave nothing; codes with the top bit set are
    // never looked up there.
    if (n == 0 && (code & 0x80000000u) == 0)
        n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                           sizeof buffer, nullptr);
    SetLastError(saved);
    const std::string text = Trimmed(buffer, n);
    // The fixed table answers only when both lookups gave no text or only blanks, and it may be
    // empty too.
    return text.empty() ? HttpErrorFallbackText(code) : text;
}

}  // namespace kv
