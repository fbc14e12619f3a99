#pragma once
// The special folders of this machine: the shell's two queries, found by
// name at run time, behind the steps of shell_dir.h.
#include <string>

#include "vars/shell_dir.h"

namespace kv {

// Shell32's "SHGetSpecialFolderPathA" for `id` (never creating the
// folder); empty when it fails or is missing.
std::string QueryShellFolder(int id);
// "SHGetFolderPathA" of the system folder's "SHFolder.dll" for `id`;
// empty unless it returns 0 or when it is missing.
std::string QueryShellFolderPath(int id);

// The machine's answers for the steps.
ShellFolderSource& SystemShellFolders();

// The registered owner, or the logged-on user's name when the registered
// one is missing or empty (as in a fresh Wine prefix).
std::string OwnerName();

// The special folders through their steps; with `trailing` the path ends
// in a backslash.
std::string UserDir(bool trailing);
std::string UserAppDataDir(bool trailing);
std::string UserLocalAppDataDir(bool trailing);
std::string MyDocumentsDir(bool trailing);
std::string UserStartMenuDir(bool trailing);
std::string UserStartProgramMenuDir(bool trailing);
std::string UserDesktopDir(bool trailing);
std::string DocumentsAndSettingsDir(bool trailing);
std::string AllUsersDir(bool trailing);
std::string AllUsersAppDataDir(bool trailing);
std::string AllUsersDocumentsDir(bool trailing);
std::string AllUsersStartMenuDir(bool trailing);
std::string AllUsersStartProgramMenuDir(bool trailing);
std::string AllUsersDesktopDir(bool trailing);

}  // namespace kv
