#include "vars/shell_dir.h"

#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

using namespace shell_folder_id;

// The folder part without its trailing backslash.
std::string Parent(const std::string& path) { return TrailingBackslashRule(ExtractFilePath(path), false); }

bool Usable(ShellFolderSource& s, const std::string& path) { return !path.empty() && s.FolderExists(path); }

// The shell's answers without a trailing backslash, so that the parent of
// "C:\Users\jo\Documents\" is "C:\Users\jo".
std::string FolderQuery(ShellFolderSource& s, int id) { return TrailingBackslashRule(s.ShellFolder(id), false); }
std::string PathQuery(ShellFolderSource& s, int id) {
    return TrailingBackslashRule(s.ShellFolderPath(id | FlagCreate), false);
}
std::string Windows(ShellFolderSource& s) { return TrailingBackslashRule(s.WindowsFolder(), false); }

// The parent, taken only when the folder itself exists.
std::string ParentOfExisting(ShellFolderSource& s, const std::string& path) {
    return Usable(s, path) ? Parent(path) : std::string();
}

std::string UserDir(ShellFolderSource& s) {
    const std::string p = ParentOfExisting(s, PathQuery(s, Personal));
    return Usable(s, p) ? p : ProfileFallback(s);
}

std::string AllUsersDir(ShellFolderSource& s) {
    const std::string p = ParentOfExisting(s, PathQuery(s, CommonAppData));
    return Usable(s, p) ? p : Windows(s);
}

// The shell's answer when it exists, else `fallback`.
template <typename Fallback>
std::string Or(ShellFolderSource& s, const std::string& first, Fallback fallback) {
    return Usable(s, first) ? first : fallback();
}

// The subfolder of the user's folder when it exists, else the same
// subfolder of all users' folder.
std::string UserOrAllUsers(ShellFolderSource& s, const std::string& shellAnswer, const char* sub) {
    return Or(s, shellAnswer, [&] {
        const std::string user = SubFolder(UserDir(s), sub);
        return Usable(s, user) ? user : SubFolder(AllUsersDir(s), sub);
    });
}

std::string Resolve(ShellFolderSource& s, SpecialFolder which) {
    switch (which) {
    case SpecialFolder::UserDir:
        return UserDir(s);
    case SpecialFolder::DocumentsAndSettingsDir: {
        const std::string p = ParentOfExisting(s, ParentOfExisting(s, PathQuery(s, Personal)));
        return Usable(s, p) ? p : ProfileFallback(s);
    }
    case SpecialFolder::MyDocumentsDir:
        return Or(s, PathQuery(s, Personal), [&] { return SubFolder(ProfileFallback(s), "My Documents"); });
    case SpecialFolder::UserAppDataDir:
        return Or(s, PathQuery(s, AppData), [&] { return SubFolder(ProfileFallback(s), "Application Data"); });
    case SpecialFolder::UserLocalAppDataDir:
        return Or(s, PathQuery(s, LocalAppData),
                  [&] { return SubFolder(ProfileFallback(s), "Application Data"); });
    case SpecialFolder::UserStartMenuDir:
        return UserOrAllUsers(s, FolderQuery(s, StartMenu), "Start Menu");
    case SpecialFolder::UserStartProgramMenuDir:
        return UserOrAllUsers(s, FolderQuery(s, Programs), "Start Menu\\Programs");
    case SpecialFolder::UserDesktopDir:
        return UserOrAllUsers(s, FolderQuery(s, DesktopDirectory), "Desktop");
    case SpecialFolder::AllUsersDir:
        return AllUsersDir(s);
    case SpecialFolder::AllUsersAppDataDir:
        return Or(s, PathQuery(s, CommonAppData),
                  [&] { return SubFolder(Windows(s), "Application Data"); });
    case SpecialFolder::AllUsersDocumentsDir:
        return Or(s, PathQuery(s, CommonDocuments), [&] { return SubFolder(Windows(s), "Documents"); });
    case SpecialFolder::AllUsersStartMenuDir:
        return Or(s, FolderQuery(s, CommonStartMenu), [&] { return SubFolder(AllUsersDir(s), "Start Menu"); });
    case SpecialFolder::AllUsersStartProgramMenuDir:
        return Or(s, FolderQuery(s, CommonPrograms), [&] { return SubFolder(AllUsersDir(s), "Start Menu\\Programs"); });
    case SpecialFolder::AllUsersDesktopDir:
        return Or(s, FolderQuery(s, CommonDesktopDirectory), [&] { return SubFolder(AllUsersDir(s), "Desktop"); });
    }
    return std::string();
}

}  // namespace

const char* SpecialFolderName(SpecialFolder which) {
    static const char* const kNames[SpecialFolderCount] = {
        "UserDir",          "UserAppDataDir",          "UserLocalAppDataDir", "MyDocumentsDir",
        "UserStartMenuDir", "UserStartProgramMenuDir", "UserDesktopDir",      "DocumentsAndSettingsDir",
        "AllUsersDir",      "AllUsersAppDataDir",      "AllUsersDocumentsDir", "AllUsersStartMenuDir",
        "AllUsersStartProgramMenuDir", "AllUsersDesktopDir",
    };
    const int i = static_cast<int>(which);
    return i >= 0 && i < SpecialFolderCount ? kNames[i] : "";
}

std::string ProfileFallback(ShellFolderSource& s) {
    const std::string windows = Windows(s);
    const std::string owner = Trim(s.RegisteredOwner());
    // Without an owner the path would name the "Profiles" folder itself.
    if (!owner.empty()) {
        const std::string profile = SubFolder(windows, "Profiles\\" + owner);
        if (Usable(s, profile)) return profile;
    }
    return windows;
}

std::string SubFolder(const std::string& base, std::string_view name) {
    return base.empty() ? std::string() : Concat({TrailingBackslashRule(base, true), name});
}

std::string SpecialFolderPath(ShellFolderSource& source, SpecialFolder which, bool trailing) {
    return TrailingBackslashRule(Resolve(source, which), trailing);
}

}  // namespace kv
