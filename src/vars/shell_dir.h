#pragma once
// The user's and all users' special folders (documents, application data,
// start menu, desktop...) and the steps taken when the shell cannot name
// one: the rules only. What the machine answers comes through a
// ShellFolderSource, so that the steps run the same against the system
// (shell_dir_win.h) and against given answers.
#include <string>
#include <string_view>

namespace kv {

// The shell's folder ids (CSIDL values) the steps ask for.
namespace shell_folder_id {
constexpr int Programs = 0x0002;
constexpr int Personal = 0x0005;
constexpr int StartMenu = 0x000b;
constexpr int DesktopDirectory = 0x0010;
constexpr int CommonStartMenu = 0x0016;
constexpr int CommonPrograms = 0x0017;
constexpr int CommonDesktopDirectory = 0x0019;
constexpr int AppData = 0x001a;
constexpr int LocalAppData = 0x001c;
constexpr int CommonAppData = 0x0023;
constexpr int CommonDocuments = 0x002e;
// Combined with an id: the shell creates the folder when it is missing.
constexpr int FlagCreate = 0x8000;
}  // namespace shell_folder_id

// What the steps ask the machine. Every answer is a path as the system
// gives it, or empty text when it has none.
class ShellFolderSource {
public:
    virtual ~ShellFolderSource() = default;
    // The shell's special-folder query (never creating the folder); empty
    // on failure or when the query is not available.
    virtual std::string ShellFolder(int id) = 0;
    // The folder-path query of the shell-folder library (`id` may carry
    // FlagCreate); empty unless it reports success.
    virtual std::string ShellFolderPath(int id) = 0;
    virtual bool FolderExists(const std::string& path) = 0;
    virtual std::string WindowsFolder() = 0;
    // The registered owner of the system; the logged-on user's name when
    // none (or an empty one) is registered.
    virtual std::string RegisteredOwner() = 0;
};

// The special folders, in the order in which their variables are
// replaced.
enum class SpecialFolder {
    UserDir,
    UserAppDataDir,
    UserLocalAppDataDir,
    MyDocumentsDir,
    UserStartMenuDir,
    UserStartProgramMenuDir,
    UserDesktopDir,
    DocumentsAndSettingsDir,
    AllUsersDir,
    AllUsersAppDataDir,
    AllUsersDocumentsDir,
    AllUsersStartMenuDir,
    AllUsersStartProgramMenuDir,
    AllUsersDesktopDir,
};
constexpr int SpecialFolderCount = 14;

// The name of the folder's variable without its brackets ("UserDir").
const char* SpecialFolderName(SpecialFolder which);

// The folder: each step is taken only when the one before gave no
// existing folder, and the last step's answer is used whether or not it
// exists. No trailing backslash unless the value is a drive root; with
// `trailing`, one is appended.
std::string SpecialFolderPath(ShellFolderSource& source, SpecialFolder which, bool trailing);

// `name` inside `base` ("C:\" as the base gives "C:\name"); empty
// without a base.
std::string SubFolder(const std::string& base, std::string_view name);

// The folder of the user's profile when the shell names none: the
// Windows folder's "Profiles\<registered owner>" when it exists, else the
// Windows folder.
std::string ProfileFallback(ShellFolderSource& source);

}  // namespace kv
