/*
 * Converts between Wine's Windows paths and host paths, names files in the build tree, and removes
 * folder trees in a way that copes with Wine's handling of symbolic links. RemoveTree first takes
 * every link out of the tree through RemoveLinksIn, and only then deletes the remaining files and
 * folders with RemovePlainTree. Under Wine, links are removed by the host through RemoveHostLink.
 * TempDir creates a uniquely named folder under the temporary folder and passes it to RemoveTree
 * on destruction unless Keep was called.
 */
#include "harness/paths.h"

#include <windows.h>

#include <atomic>
#include <utility>
#include <vector>

#include "harness/host_links.h"
#include "harness/wide_text.h"

namespace kv::test {
namespace {

// Owns a FindFirstFileW search handle and closes it with FindClose, so Entries releases it on
// every return path.
class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() { close(); }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    bool close() {
        const bool ok = h_ == INVALID_HANDLE_VALUE || FindClose(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

}  // namespace

std::string WinPath(const std::string& unixPath) {
    std::string p = unixPath;
    for (char& c : p) {
        if (c == '/') c = '\\';
    }
    // A drive letter at index 1 marks a path that is already a Windows path: "C:/a" becomes
    // "C:\a", while "/tmp/x" becomes "Z:\tmp\x".
    if (p.size() >= 2 && p[1] == ':') return p;
    return "Z:" + p;
}

std::string UnixPath(const std::string& winPath) {
    // Exported by Wine's kernel32 only: char* (CDECL*)(LPCWSTR), the text
    // on the process heap.
    using ToUnixFn = char*(__cdecl*)(const WCHAR*);
    // The function is looked up at run time, so the same binary runs on Windows, where the export
    // is absent and the result is empty.
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto toUnix = reinterpret_cast<ToUnixFn>(
        reinterpret_cast<void*>(kernel ? GetProcAddress(kernel, "wine_get_unix_file_name") : nullptr));
    if (toUnix == nullptr) return std::string();
    // With a length of -1 the count includes the terminating null, and the buffer filled next
    // holds it too.
    const int n = MultiByteToWideChar(CP_UTF8, 0, winPath.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::string();
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, winPath.c_str(), -1, &wide[0], n);
    char* unix = toUnix(wide.c_str());
    if (unix == nullptr) return std::string();
    std::string result(unix);
    // The returned text lives on the process heap, so it is copied into result before it is freed
    // there.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::string BuildDir() { return WinPath(KV_BUILD_DIR); }
std::string SourceDir() { return WinPath(KV_SOURCE_DIR); }
std::string StubPath() { return BuildDir() + "\\src\\stub.exe"; }
std::string ToolPath(const std::string& name) { return BuildDir() + "\\tools\\win\\" + name + "\\" + name + ".exe"; }

namespace {

bool IsLinkAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A link goes as a link. Under Wine only the host can remove one: every
// system call that deletes acts on the link's target.
bool RemoveLinkOnly(const std::string& path, DWORD attributes) {
    // A non-empty UnixPath is how this code tells that it runs under Wine.
    if (!UnixPath(path).empty()) return RemoveHostLink(path);
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(Wide(path).c_str()) != 0
                                                         : DeleteFileW(Wide(path).c_str()) != 0;
}

// The entries of a folder with their attributes, "." and ".." left out.
std::vector<std::pair<std::string, DWORD>> Entries(const std::string& path) {
    std::vector<std::pair<std::string, DWORD>> entries;
    WIN32_FIND_DATAW fd;
    // The folder is listed with a "\*" pattern; a missing or unreadable folder gives an empty
    // list.
    FindHandle find(FindFirstFileW(Wide(path + "\\*").c_str(), &fd));
    if (!find) return entries;
    do {
        const std::string name = Utf8(fd.cFileName);
        if (name != "." && name != "..") entries.emplace_back(path + "\\" + name, fd.dwFileAttributes);
    } while (FindNextFileW(find.get(), &fd));
    return entries;
}

// Every link in the tree goes before anything else: under Wine a link
// whose target is gone no longer shows in its folder's listing, and then
// its folder cannot be removed.
void RemoveLinksIn(const std::string& path) {
    for (const auto& entry : Entries(path)) {
        // Links are removed and never entered, so nothing outside the tree is touched.
        if (IsLinkAttributes(entry.second))
            RemoveLinkOnly(entry.first, entry.second);
        else if (entry.second & FILE_ATTRIBUTE_DIRECTORY)
            RemoveLinksIn(entry.first);
    }
}

bool RemovePlainTree(const std::string& path) {
    for (const auto& entry : Entries(path)) {
        // RemoveLinksIn has already removed the links. Any that remain are left alone and never
        // followed.
        if (IsLinkAttributes(entry.second)) continue;
        if (entry.second & FILE_ATTRIBUTE_DIRECTORY) {
            RemovePlainTree(entry.first);
        } else {
            // DeleteFileW fails on a read-only file, so that attribute is cleared first.
            if (entry.second & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(Wide(entry.first).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(Wide(entry.first).c_str());
        }
    }
    SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    // Failures deeper in the tree are not reported directly. They leave the folder non-empty, so
    // it still exists and the result is false.
    return RemoveDirectoryW(Wide(path).c_str()) != 0 || GetFileAttributesW(Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool RemoveTree(const std::string& path) {
    const DWORD top = GetFileAttributesW(Wide(path).c_str());
    // A path that is itself a link is removed as a link, and its target is left intact.
    if (IsLinkAttributes(top)) return RemoveLinkOnly(path, top);
    RemoveLinksIn(path);
    return RemovePlainTree(path);
}

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    char base[MAX_PATH + 1];
    // When the buffer is too small, GetTempPathA returns the size it needs, so n above MAX_PATH
    // means there is no usable path.
    const DWORD n = GetTempPathA(sizeof base, base);
    if (n == 0 || n > MAX_PATH) return;
    std::string root(base, n);
    if (!root.empty() && root.back() == '\\') root.pop_back();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id, a per-process counter and the tick count keep names apart between
        // processes and between TempDirs of one process, giving names such as
        // "kvtest-1234-1-56789".
        const std::string candidate = root + "\\kvtest-" + std::to_string(GetCurrentProcessId()) + "-" +
                                      std::to_string(++counter) + "-" + std::to_string(GetTickCount() % 100000);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        // Only a name clash is retried, up to 100 times. Any other error leaves the TempDir
        // invalid, with an empty path.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

TempDir::~TempDir() {
    if (!path_.empty() && !keep_) RemoveTree(path_);
}

}  // namespace kv::test
