/*
 * Gives this machine's answers to the folder steps of shell_dir.h. The two shell functions are
 * found by name at run time, and each is kept after its first look-up. A query fills a zeroed wide
 * buffer and turns it into UTF-8; a missing function or a failed call gives empty text, which the
 * steps treat as "no folder". Every exported folder function runs SpecialFolderPath against the
 * single SystemShellFolders instance, so all of the steps are taken again on every call.
 */
#include "vars/shell_dir_win.h"

#include <windows.h>

#include <shlobj.h>

#include <cwchar>

#include "util/files/file_exists.h"
#include "util/system/system_folders.h"
#include "util/system/user_names.h"
#include "util/win/system_library_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// The ids are handed to the shell functions unchanged, so the build stops if any portable value
// differs from the system's constant.
static_assert(shell_folder_id::Programs == CSIDL_PROGRAMS && shell_folder_id::Personal == CSIDL_PERSONAL &&
                  shell_folder_id::StartMenu == CSIDL_STARTMENU &&
                  shell_folder_id::DesktopDirectory == CSIDL_DESKTOPDIRECTORY &&
                  shell_folder_id::CommonStartMenu == CSIDL_COMMON_STARTMENU &&
                  shell_folder_id::CommonPrograms == CSIDL_COMMON_PROGRAMS &&
                  shell_folder_id::CommonDesktopDirectory == CSIDL_COMMON_DESKTOPDIRECTORY &&
                  shell_folder_id::AppData == CSIDL_APPDATA && shell_folder_id::LocalAppData == CSIDL_LOCAL_APPDATA &&
                  shell_folder_id::CommonAppData == CSIDL_COMMON_APPDATA &&
                  shell_folder_id::CommonDocuments == CSIDL_COMMON_DOCUMENTS &&
                  shell_folder_id::FlagCreate == CSIDL_FLAG_CREATE,
              "the folder ids are the system's");

// The wide forms: a folder under a user name in any letters comes back whole.
using SpecialFolderPathFn = BOOL(WINAPI*)(HWND, LPWSTR, int, BOOL);
using FolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

// Looked up once: the libraries stay loaded for the process, and every
// look-up would take another reference on them.
template <typename Fn>
Fn Procedure(const char* library, const char* function) {
    // The address is cast through void* to reach the typed pointer. A null address stays null, and
    // the queries then return empty text.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(LoadProcedure(library, function)));
}

SpecialFolderPathFn SpecialFolderPathProc() {
    // The function-local static is initialised once, on the first query.
    static const SpecialFolderPathFn fn = Procedure<SpecialFolderPathFn>("shell32.dll", "SHGetSpecialFolderPathW");
    return fn;
}

// Not imported: "SHFolder.dll" is no known DLL, so a copy planted beside
// the setup would be loaded in its place.
FolderPathFn FolderPathProc() {
    static const FolderPathFn fn = Procedure<FolderPathFn>("SHFolder.dll", "SHGetFolderPathW");
    return fn;
}

// This leaves room well beyond the MAX_PATH characters the shell writes.
constexpr size_t kShellBuffer = 1025;

// wcsnlen stops at the buffer's size, so the length never runs past the array even without a
// terminator.
std::string FromBuffer(const wchar_t* buffer) { return Utf8FromWide(buffer, int(wcsnlen(buffer, kShellBuffer))); }

class SystemShell final : public ShellFolderSource {
public:
    std::string ShellFolder(int id) override { return QueryShellFolder(id); }
    std::string ShellFolderPath(int id) override { return QueryShellFolderPath(id); }
    bool FolderExists(const std::string& path) override { return kv::FolderExists(path); }
    std::string WindowsFolder() override { return kv::WindowsFolder(false); }
    std::string RegisteredOwner() override { return OwnerName(); }
};

std::string Special(SpecialFolder which, bool trailing) {
    // The steps always run against the one process-wide SystemShell.
    return SpecialFolderPath(SystemShellFolders(), which, trailing);
}

}  // namespace

std::string QueryShellFolder(int id) {
    const SpecialFolderPathFn fn = SpecialFolderPathProc();
    if (!fn) return std::string();
    wchar_t buffer[kShellBuffer] = {};
    // The final FALSE asks the shell not to create the folder. Any nonzero result counts as
    // success.
    return fn(nullptr, buffer, id, FALSE) ? FromBuffer(buffer) : std::string();
}

std::string QueryShellFolderPath(int id) {
    const FolderPathFn fn = FolderPathProc();
    if (!fn) return std::string();
    // The function writes up to MAX_PATH characters.
    wchar_t buffer[kShellBuffer] = {};
    // A null token means the current user, and flag 0 asks for the folder's current path. Only
    // S_OK counts as success, so any other result, S_FALSE included, gives empty text.
    return fn(nullptr, id, nullptr, 0, buffer) == S_OK ? FromBuffer(buffer) : std::string();
}

std::string OwnerName() {
    // An empty owner would make ProfileFallback look for a bare "Profiles" folder, so the user's
    // name stands in for it.
    const std::string owner = kv::RegisteredOwner();
    return owner.empty() ? kv::UserName() : owner;
}

ShellFolderSource& SystemShellFolders() {
    // The object has no state; one instance serves every caller.
    static SystemShell shell;
    return shell;
}

// Each of these wrappers differs only in the SpecialFolder it passes, and none of them keeps its
// result.
std::string UserDir(bool trailing) { return Special(SpecialFolder::UserDir, trailing); }
std::string UserAppDataDir(bool trailing) { return Special(SpecialFolder::UserAppDataDir, trailing); }
std::string UserLocalAppDataDir(bool trailing) { return Special(SpecialFolder::UserLocalAppDataDir, trailing); }
std::string MyDocumentsDir(bool trailing) { return Special(SpecialFolder::MyDocumentsDir, trailing); }
std::string UserStartMenuDir(bool trailing) { return Special(SpecialFolder::UserStartMenuDir, trailing); }
std::string UserStartProgramMenuDir(bool trailing) {
    return Special(SpecialFolder::UserStartProgramMenuDir, trailing);
}
std::string UserDesktopDir(bool trailing) { return Special(SpecialFolder::UserDesktopDir, trailing); }
std::string DocumentsAndSettingsDir(bool trailing) {
    return Special(SpecialFolder::DocumentsAndSettingsDir, trailing);
}
std::string AllUsersDir(bool trailing) { return Special(SpecialFolder::AllUsersDir, trailing); }
std::string AllUsersAppDataDir(bool trailing) { return Special(SpecialFolder::AllUsersAppDataDir, trailing); }
std::string AllUsersDocumentsDir(bool trailing) { return Special(SpecialFolder::AllUsersDocumentsDir, trailing); }
std::string AllUsersStartMenuDir(bool trailing) { return Special(SpecialFolder::AllUsersStartMenuDir, trailing); }
std::string AllUsersStartProgramMenuDir(bool trailing) {
    return Special(SpecialFolder::AllUsersStartProgramMenuDir, trailing);
}
std::string AllUsersDesktopDir(bool trailing) { return Special(SpecialFolder::AllUsersDesktopDir, trailing); }

}  // namespace kv
