#include "vars/shell_dir.h"

#include <cstdint>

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

// Where a folder is looked for when the shell names none that exists:
// the same subfolder of the user's profile, of the Windows folder, of all
// users' folder, or of the user's folder when that exists and else of all
// users' folder.
enum class Base : uint8_t { Profile, Windows, AllUsers, UserThenAllUsers };

// The shell's answer for a special folder: through the folder-path query
// (`createPath`, the folder created when missing) or the special-folder
// query; when that gives no existing folder, `sub` in the base.
struct Rule {
    uint8_t which;  // a SpecialFolder
    bool createPath;
    uint8_t id;
    Base base;
    const char* sub;
};

constexpr Rule kRules[] = {
    {uint8_t(SpecialFolder::MyDocumentsDir), true, Personal, Base::Profile, "My Documents"},
    {uint8_t(SpecialFolder::UserAppDataDir), true, AppData, Base::Profile, "Application Data"},
    {uint8_t(SpecialFolder::UserLocalAppDataDir), true, LocalAppData, Base::Profile, "Application Data"},
    {uint8_t(SpecialFolder::UserStartMenuDir), false, StartMenu, Base::UserThenAllUsers, "Start Menu"},
    {uint8_t(SpecialFolder::UserStartProgramMenuDir), false, Programs, Base::UserThenAllUsers, "Start Menu\\Programs"},
    {uint8_t(SpecialFolder::UserDesktopDir), false, DesktopDirectory, Base::UserThenAllUsers, "Desktop"},
    {uint8_t(SpecialFolder::AllUsersAppDataDir), true, CommonAppData, Base::Windows, "Application Data"},
    {uint8_t(SpecialFolder::AllUsersDocumentsDir), true, CommonDocuments, Base::Windows, "Documents"},
    {uint8_t(SpecialFolder::AllUsersStartMenuDir), false, CommonStartMenu, Base::AllUsers, "Start Menu"},
    {uint8_t(SpecialFolder::AllUsersStartProgramMenuDir), false, CommonPrograms, Base::AllUsers, "Start Menu\\Programs"},
    {uint8_t(SpecialFolder::AllUsersDesktopDir), false, CommonDesktopDirectory, Base::AllUsers, "Desktop"},
};

std::string FromBase(ShellFolderSource& s, Base base, const char* sub) {
    switch (base) {
    case Base::Profile:
        return SubFolder(ProfileFallback(s), sub);
    case Base::Windows:
        return SubFolder(Windows(s), sub);
    case Base::AllUsers:
        break;
    case Base::UserThenAllUsers: {
        const std::string user = SubFolder(UserDir(s), sub);
        if (Usable(s, user)) return user;
        break;
    }
    }
    return SubFolder(AllUsersDir(s), sub);
}

std::string Resolve(ShellFolderSource& s, SpecialFolder which) {
    switch (which) {
    case SpecialFolder::UserDir:
        return UserDir(s);
    case SpecialFolder::DocumentsAndSettingsDir: {
        const std::string p = ParentOfExisting(s, ParentOfExisting(s, PathQuery(s, Personal)));
        return Usable(s, p) ? p : ProfileFallback(s);
    }
    case SpecialFolder::AllUsersDir:
        return AllUsersDir(s);
    default:
        break;
    }
    for (const Rule& rule : kRules) {
        if (rule.which != uint8_t(which)) continue;
        const std::string first = rule.createPath ? PathQuery(s, rule.id) : FolderQuery(s, rule.id);
        return Usable(s, first) ? first : FromBase(s, rule.base, rule.sub);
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
