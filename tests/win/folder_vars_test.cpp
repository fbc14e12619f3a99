// Folder variables under Wine: the shell's two queries found by name, the
// special folders of the prefix, their fallbacks with a query taken away,
// and expansions with the machine's own answers.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <string>

#include "fresh_process.h"
#include "harness/harness.h"
#include "util/files/file_exists.h"
#include "util/process/cmdline.h"
#include "util/system/system_folders.h"
#include "util/system/user_names.h"
#include "util/system/win64.h"
#include "util/text/locale_seps.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "vars/folder_vars.h"
#include "vars/folder_vars_win.h"
#include "vars/shell_dir_win.h"

namespace {

using namespace kv::test;
using kv::SpecialFolder;

std::string Parent(const std::string& path) { return kv::TrailingBackslashRule(kv::ExtractFilePath(path), false); }

// The rule with true makes `base` end in one backslash before `name` is appended, so "C:\windows"
// and "Desktop" give "C:\windows\Desktop".
std::string Sub(const std::string& base, const std::string& name) {
    return kv::TrailingBackslashRule(base, true) + name;
}

// The real machine with one or both shell queries taken away.
class WithoutShellQueries : public kv::ShellFolderSource {
public:
    // Each flag decides whether its query reaches the machine; a false flag makes that query
    // answer with empty text.
    WithoutShellQueries(bool specialFolder, bool folderPath) : special_(specialFolder), path_(folderPath) {}
    // Empty text stands for a failed shell32 query (the one the first test matches against
    // SHGetSpecialFolderPathA), so SpecialFolderPath has to take its fallback.
    std::string ShellFolder(int id) override { return special_ ? kv::QueryShellFolder(id) : std::string(); }
    std::string ShellFolderPath(int id) override { return path_ ? kv::QueryShellFolderPath(id) : std::string(); }
    // The remaining members pass straight through to the machine, so the two queries are the only
    // difference from the real source.
    bool FolderExists(const std::string& path) override { return kv::FolderExists(path); }
    std::string WindowsFolder() override { return kv::WindowsFolder(false); }
    std::string RegisteredOwner() override { return kv::OwnerName(); }

private:
    bool special_, path_;
};

// Reference answer taken directly from SHGetFolderPathA without the create flag; any result other
// than S_OK gives empty text. The API requires a buffer of MAX_PATH characters.
std::string ShellFolderPath(int id) {
    char buffer[MAX_PATH] = {};
    return SHGetFolderPathA(nullptr, id, nullptr, 0, buffer) == S_OK ? std::string(buffer) : std::string();
}

// ---- The shell's queries ---------------------------------------------------------

TEST(SpecialFoldersUnderWine, BothQueriesAnswerLikeTheShell) {
    // These ids are checked through the folder-library query, which the second loop's ids do not
    // use.
    const int pathIds[] = {CSIDL_PERSONAL, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA,
                           CSIDL_COMMON_DOCUMENTS};
    for (int id : pathIds) {
        // The create flag makes the folder exist for the FolderExists check. The reference call at
        // the comparison passes the bare id, so it also shows that the flag does not change the
        // path returned.
        const std::string mine = kv::QueryShellFolderPath(id | CSIDL_FLAG_CREATE);
        EXPECT_FALSE(mine.empty()) << id;
        EXPECT_TRUE(kv::FolderExists(mine)) << id << ": " << mine;
        EXPECT_EQ(mine, ShellFolderPath(id)) << id;
    }
    const int folderIds[] = {CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU,
                             CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY};
    for (int id : folderIds) {
        char buffer[1025] = {};
        // FALSE here means the shell creates no folder while answering.
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, buffer, id, FALSE)) << id;
        EXPECT_EQ(kv::QueryShellFolder(id), buffer) << id;
    }
    // An id the shell does not know gives empty text, not a stale buffer.
    EXPECT_EQ(kv::QueryShellFolder(0x7f), "");
    EXPECT_EQ(kv::QueryShellFolderPath(0x7f), "");
}

TEST(SpecialFoldersUnderWine, FolderLibraryComesFromTheSystemFolder) {
    // The query runs first so that shfolder.dll is loaded in this process. GetModuleHandleA only
    // finds modules already loaded and would otherwise return null.
    kv::QueryShellFolderPath(CSIDL_PERSONAL);
    const HMODULE module = GetModuleHandleA("shfolder.dll");
    ASSERT_NE(module, nullptr);
    char file[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(module, file, MAX_PATH), 0u);
    // The loaded library's path must begin with the system folder, given with its trailing
    // backslash, so a shfolder.dll loaded from any other folder fails.
    EXPECT_TRUE(kv::StartsWith(kv::SystemFolder(true), file, true)) << file;
}

// ---- The folders of the prefix ------------------------------------------------------

TEST(SpecialFoldersUnderWine, EveryFolderExistsInThePrefix) {
    // Every enum value from 0 up to SpecialFolderCount is visited, with each one cast from its
    // index.
    for (int i = 0; i < kv::SpecialFolderCount; ++i) {
        const auto which = static_cast<SpecialFolder>(i);
        const std::string path = kv::SpecialFolderPath(kv::SystemShellFolders(), which, false);
        const char* name = kv::SpecialFolderName(which);
        EXPECT_TRUE(kv::FolderExists(path)) << name << ": " << path;
        // A length of 3 lets a drive root such as "C:\" keep its backslash; every other folder
        // must end without one.
        EXPECT_TRUE(path.size() == 3 || path.back() != '\\') << name << ": " << path;
        // The true form must equal the false form with the backslash rule applied, so the two
        // cannot drift apart.
        const std::string slash = kv::SpecialFolderPath(kv::SystemShellFolders(), which, true);
        EXPECT_EQ(slash, kv::TrailingBackslashRule(path, true)) << name;
    }
}

TEST(SpecialFoldersUnderWine, FoldersAreTheShellsOrTheirParents) {
    const std::string documents = ShellFolderPath(CSIDL_PERSONAL);
    const std::string common = ShellFolderPath(CSIDL_COMMON_APPDATA);
    ASSERT_FALSE(documents.empty());
    ASSERT_FALSE(common.empty());
    struct Case {
        std::string actual, expected;
        const char* name;
    } cases[] = {
        {kv::MyDocumentsDir(false), documents, "MyDocumentsDir"},
        {kv::UserDir(false), Parent(documents), "UserDir"},
        {kv::DocumentsAndSettingsDir(false), Parent(Parent(documents)), "DocumentsAndSettingsDir"},
        {kv::UserAppDataDir(false), ShellFolderPath(CSIDL_APPDATA), "UserAppDataDir"},
        {kv::UserLocalAppDataDir(false), ShellFolderPath(CSIDL_LOCAL_APPDATA), "UserLocalAppDataDir"},
        {kv::AllUsersDir(false), Parent(common), "AllUsersDir"},
        {kv::AllUsersAppDataDir(false), common, "AllUsersAppDataDir"},
        {kv::AllUsersDocumentsDir(false), ShellFolderPath(CSIDL_COMMON_DOCUMENTS), "AllUsersDocumentsDir"},
        {kv::UserStartMenuDir(false), kv::QueryShellFolder(CSIDL_STARTMENU), "UserStartMenuDir"},
        {kv::UserStartProgramMenuDir(false), kv::QueryShellFolder(CSIDL_PROGRAMS), "UserStartProgramMenuDir"},
        {kv::UserDesktopDir(false), kv::QueryShellFolder(CSIDL_DESKTOPDIRECTORY), "UserDesktopDir"},
        {kv::AllUsersStartMenuDir(false), kv::QueryShellFolder(CSIDL_COMMON_STARTMENU), "AllUsersStartMenuDir"},
        {kv::AllUsersStartProgramMenuDir(false), kv::QueryShellFolder(CSIDL_COMMON_PROGRAMS),
         "AllUsersStartProgramMenuDir"},
        {kv::AllUsersDesktopDir(false), kv::QueryShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY), "AllUsersDesktopDir"},
    };
    // User folders are expected to be the Documents folder and its parents, and the all-users
    // folder the parent of the common application data. Start menus and desktops must match
    // shell32's answers exactly.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
    // The prefix's all-users folder holds the common application data at
    // the drive's root.
    EXPECT_TRUE(kv::FolderExists(kv::AllUsersDir(false)));
}

// ---- Fallbacks ---------------------------------------------------------------------

// A folder the test makes in the prefix and removes again.
class MadeFolder {
public:
    // made_ records whether the folder was missing beforehand, so the destructor removes only a
    // folder this object created and leaves one that already existed.
    explicit MadeFolder(const std::string& path) : path_(path), made_(!kv::FolderExists(path)) {
        if (made_) kv::MakeFolderWithParents(path);
    }
    ~MadeFolder() {
        if (made_) RemoveTree(path_);
    }
    // Copying is deleted so that one object alone owns the removal.
    MadeFolder(const MadeFolder&) = delete;
    MadeFolder& operator=(const MadeFolder&) = delete;
    bool Exists() const { return kv::FolderExists(path_); }

private:
    std::string path_;
    bool made_;
};

TEST(SpecialFoldersUnderWine, WithoutTheShellTheWindowsFolderAnswers) {
    // With both queries empty, every folder has to come from the Windows folder and the owner's
    // name.
    WithoutShellQueries none(false, false);
    const std::string windows = kv::WindowsFolder(false);
    const std::string profile = Sub(windows, "Profiles\\" + kv::OwnerName());
    // An empty owner name would turn the profile path into the Profiles folder itself.
    ASSERT_FALSE(kv::OwnerName().empty());
    // The table below holds only while this profile folder is absent.
    ASSERT_FALSE(kv::FolderExists(profile)) << "the prefix has no profile folder of the owner";
    struct Case {
        SpecialFolder which;
        std::string expected;
    } cases[] = {
        {SpecialFolder::UserDir, windows},
        {SpecialFolder::DocumentsAndSettingsDir, windows},
        {SpecialFolder::MyDocumentsDir, Sub(windows, "My Documents")},
        {SpecialFolder::UserAppDataDir, Sub(windows, "Application Data")},
        {SpecialFolder::UserLocalAppDataDir, Sub(windows, "Application Data")},
        {SpecialFolder::AllUsersDir, windows},
        {SpecialFolder::AllUsersAppDataDir, Sub(windows, "Application Data")},
        {SpecialFolder::AllUsersDocumentsDir, Sub(windows, "Documents")},
        {SpecialFolder::UserStartMenuDir, Sub(windows, "Start Menu")},
        {SpecialFolder::UserStartProgramMenuDir, Sub(windows, "Start Menu\\Programs")},
        {SpecialFolder::UserDesktopDir, Sub(windows, "Desktop")},
        {SpecialFolder::AllUsersStartMenuDir, Sub(windows, "Start Menu")},
        {SpecialFolder::AllUsersStartProgramMenuDir, Sub(windows, "Start Menu\\Programs")},
        {SpecialFolder::AllUsersDesktopDir, Sub(windows, "Desktop")},
    };
    // The user's and all users' folders fall back to the same places; both application-data
    // folders, for example, become "Application Data" under the Windows folder.
    for (const Case& c : cases)
        EXPECT_EQ(kv::SpecialFolderPath(none, c.which, false), c.expected) << kv::SpecialFolderName(c.which);

    // With a profile folder of the registered owner, the user's folders go
    // there.
    MadeFolder made(profile);
    // Once the profile exists, the user's folders move into it while AllUsersDir stays at the
    // Windows folder.
    ASSERT_TRUE(made.Exists());
    EXPECT_EQ(kv::SpecialFolderPath(none, SpecialFolder::UserDir, false), profile);
    EXPECT_EQ(kv::SpecialFolderPath(none, SpecialFolder::MyDocumentsDir, false), Sub(profile, "My Documents"));
    EXPECT_EQ(kv::SpecialFolderPath(none, SpecialFolder::AllUsersDir, false), windows);
    // The desktop is created under the profile before asking. Objects are destroyed in reverse
    // order, so it is removed before the profile.
    MadeFolder desktop(Sub(profile, "Desktop"));
    ASSERT_TRUE(desktop.Exists());
    EXPECT_EQ(kv::SpecialFolderPath(none, SpecialFolder::UserDesktopDir, false), Sub(profile, "Desktop"));
}

TEST(SpecialFoldersUnderWine, WithoutShell32sQueryTheUserFoldersAnswer) {
    // Only shell32's query is taken away; the folder-library query still answers, so UserDir and
    // AllUsersDir below are real.
    WithoutShellQueries pathOnly(false, true);
    const std::string user = kv::UserDir(false);
    const std::string allUsers = kv::AllUsersDir(false);
    // What the prefix really has under the user's folder decides between
    // it and all users' folder.
    for (const char* sub : {"Start Menu", "Desktop"}) {
        // The expectation is worked out from what the prefix holds at run time rather than fixed
        // in advance.
        const std::string expected = kv::FolderExists(Sub(user, sub)) ? Sub(user, sub) : Sub(allUsers, sub);
        const SpecialFolder which =
            std::string(sub) == "Desktop" ? SpecialFolder::UserDesktopDir : SpecialFolder::UserStartMenuDir;
        EXPECT_EQ(kv::SpecialFolderPath(pathOnly, which, false), expected) << sub;
    }
    // The all-users desktop comes from all users' folder whatever the user's folder holds.
    EXPECT_EQ(kv::SpecialFolderPath(pathOnly, SpecialFolder::AllUsersDesktopDir, false), Sub(allUsers, "Desktop"));
    // My Documents comes from the folder-library query, which is still present, so it matches the
    // real answer.
    EXPECT_EQ(kv::SpecialFolderPath(pathOnly, SpecialFolder::MyDocumentsDir, false), kv::MyDocumentsDir(false));

    // A desktop folder directly under the user's folder is taken first.
    MadeFolder desktop(Sub(user, "Desktop"));
    ASSERT_TRUE(desktop.Exists());
    // Now that a desktop folder exists under the user's folder, it replaces the all-users
    // fallback.
    EXPECT_EQ(kv::SpecialFolderPath(pathOnly, SpecialFolder::UserDesktopDir, false), Sub(user, "Desktop"));

    // Without the folder-library's query, shell32's answers remain.
    WithoutShellQueries specialOnly(true, false);
    // shell32's query alone is enough for the start menu.
    EXPECT_EQ(kv::SpecialFolderPath(specialOnly, SpecialFolder::UserStartMenuDir, false), kv::UserStartMenuDir(false));
    // UserDir falls back to the Windows folder without the folder-library query, so here it does
    // not come from shell32's answers.
    EXPECT_EQ(kv::SpecialFolderPath(specialOnly, SpecialFolder::UserDir, false), kv::WindowsFolder(false));
}

// ---- Expansion with the machine's answers -----------------------------------------

std::string WinApiText(BOOL (WINAPI* fn)(LPSTR, LPDWORD)) {
    // The size is passed in and out as the calls require; a failed call gives empty text, and any
    // surrounding whitespace is trimmed.
    char buffer[256] = {};
    DWORD size = sizeof buffer;
    return fn(buffer, &size) ? kv::Trim(buffer) : std::string();
}

class ExpandVariablesUnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Valid());
        // The install folder is dir\Prog\App, so ".." parts in later tests lead to dir\Prog.
        app = dir.File("Prog\\App");
        ASSERT_TRUE(kv::MakeFolderWithParents(app));
        // The install folder is given with a trailing backslash, while expanding `<InstallDir>` is
        // expected to yield it without one. The second argument is what `<InstallCommonDir>`
        // expands to.
        kv::SetInstallFolders(app + "\\", dir.Path(), "");
    }
    // Clearing the folders stops later tests from expanding paths under a temporary folder.
    void TearDown() override { kv::SetInstallFolders("", "", ""); }
    static std::string Expand(const std::string& text) { return kv::ExpandVariables(text, "\\", true, true); }

    TempDir dir;
    std::string app;
};

TEST_F(ExpandVariablesUnderWine, FoldersOfTheMachine) {
    char windows[MAX_PATH] = {}, system[MAX_PATH] = {}, temp[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    GetTempPathA(MAX_PATH, temp);
    EXPECT_EQ(Expand("<WinDir>"), windows);
    EXPECT_EQ(Expand("<WinSys32Dir>"), system);
    // GetTempPathA ends its answer with a backslash; the variable expands without it.
    EXPECT_EQ(Expand("<TempDir>"), kv::TrailingBackslashRule(temp, false));
    // A variable followed directly by a file name must still join into a path that exists.
    EXPECT_TRUE(kv::FileExists(Expand("<WinSysDir>kernel32.dll")));
    EXPECT_TRUE(kv::FileExists(Expand("<Windows Directory>notepad.exe")));
    for (const char* v : {"<WinSys16Dir>", "<FontDir>", "<ProgramFilesDir>", "<CommonFilesDir>", "<StartMenuDir>",
                          "<UserAppDataDir>", "<AllUsersDocumentsDir>", "<SrcDir>", "<OriginDir>"}) {
        const std::string path = Expand(v);
        EXPECT_TRUE(kv::FolderExists(path)) << v << ": " << path;
        // No joined path may contain a doubled backslash.
        EXPECT_EQ(path.find("\\\\"), std::string::npos) << v << ": " << path;
    }
    // The 64-bit view of the registry names the 64-bit program folder.
    if (kv::Is64BitWindows()) {
        EXPECT_EQ(Expand("<ProgramFilesDir>"), "C:\\Program Files");
    }
    EXPECT_EQ(Expand("<SrcDir>"), kv::ProgramFolder(false));
    // The drive is the first three characters, such as "C:\"; the disk at the next line is the
    // first two, such as "C:".
    EXPECT_EQ(Expand("<WinDrive>"), std::string(windows).substr(0, 3));
    EXPECT_EQ(Expand("<WinSysDisk>"), std::string(system).substr(0, 2));
    EXPECT_EQ(Expand("<UserAppDataDir>App\\settings.ini"), kv::UserAppDataDir(true) + "App\\settings.ini");
}

TEST_F(ExpandVariablesUnderWine, InstallFoldersAndRelativeParts) {
    // The trailing backslash given in SetUp is dropped.
    EXPECT_EQ(Expand("<InstallDir>"), app);
    // The variable name matches regardless of case, and a backslash is inserted between the folder
    // and the file name.
    EXPECT_EQ(Expand("<INSTALLDIR>app.exe"), app + "\\app.exe");
    EXPECT_EQ(Expand("<InstallDir>\\app.exe"), app + "\\app.exe");
    // ".." is resolved: dir\Prog\App with "..\Other\x.exe" becomes dir\Prog\Other\x.exe.
    EXPECT_EQ(Expand("<InstallDir>..\\Other\\x.exe"), dir.File("Prog\\Other\\x.exe"));
    // Pipes separate the parts, and each is expanded on its own: `<InstallCommonDir>..\x` gives
    // the parent of dir followed by "\x".
    EXPECT_EQ(Expand("|<InstallDir>|<InstallCommonDir>..\\x|"), "|" + app + "|" + Parent(dir.Path()) + "\\x|");
    // Once `<Windows Directory>` leads the text, the `<InstallDir>` after it contributes nothing.
    EXPECT_EQ(Expand("<Windows Directory><InstallDir>x.exe"), kv::WindowsFolder(true) + "x.exe");
    // Against the current folder.
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(app.c_str()));
    // Text without a variable is resolved against the current folder: from dir\Prog\App,
    // "..\x\..\y.txt" gives dir\Prog\y.txt.
    const std::string relative = Expand("..\\x\\..\\y.txt");
    // The folder is restored before the check, so a failed expectation does not leave it changed.
    SetCurrentDirectoryA(before);
    EXPECT_EQ(relative, dir.File("Prog\\y.txt"));
}

TEST_F(ExpandVariablesUnderWine, FactsOfTheMachine) {
    EXPECT_EQ(Expand("<LoggedUserName>"), WinApiText(GetUserNameA));
    EXPECT_EQ(Expand("<ComputerName>"), WinApiText(GetComputerNameA));
    EXPECT_FALSE(Expand("<LoggedUserName>").empty());
    // The prefix registers an empty owner: the user's name stands for it.
    const std::string owner = kv::RegisteredOwner();
    // An empty registered owner is replaced by the logged-in user's name.
    EXPECT_EQ(Expand("<UserName>"), owner.empty() ? WinApiText(GetUserNameA) : owner);
    EXPECT_EQ(Expand("<CompanyName>"), kv::RegisteredOrganization());
    EXPECT_EQ(Expand("<CurrentDomainName>"), kv::UserDomain());
    // The project name expands to nothing here, and the exit code to 0.
    EXPECT_EQ(Expand("<ProjectName>|<LastExecutableExitCode>"), "|0");
}

TEST_F(ExpandVariablesUnderWine, DateOfTheMachine) {
    // Read around the expansion, so that a change of day in between is
    // recognised rather than failed.
    SYSTEMTIME t1, t2;
    GetLocalTime(&t1);
    const std::string iso = Expand("<Date=6>");
    const std::string named = Expand("<Date=#>");
    GetLocalTime(&t2);
    char month[96] = {};
    // The reading that matches the ISO result decides which day both expectations use.
    for (const SYSTEMTIME& t : {t1, t2}) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
        if (iso != expected) continue;
        // The month-name constants are consecutive, so month m is LOCALE_SMONTHNAME1 plus m minus
        // 1.
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LCTYPE(LOCALE_SMONTHNAME1 + t.wMonth - 1), month, sizeof month);
        const char sep = kv::LocaleDateSeparator();
        char expectedNamed[160];
        // Two-digit day, separator, month name, separator, four-digit year, using the locale's
        // date separator.
        std::snprintf(expectedNamed, sizeof expectedNamed, "%02u%c%s%c%04u", t.wDay, sep, month, sep, t.wYear);
        EXPECT_EQ(named, expectedNamed);
        return;
    }
    // Neither reading matched.
    ADD_FAILURE() << "<Date=6> gave " << iso;
}

// ---- The origin executable ---------------------------------------------------------

TEST(OriginFolderFresh, FromTheCommandLineAndRemembered) {
    // This runs only inside the process started for this suite, where KV_FRESH_RUN names it.
    if (!InFreshRun("OriginFolderFresh")) GTEST_SKIP() << "runs in a fresh process of OriginFolder";
    const std::string self = kv::ModulePath();
    // The quotes keep the space of "My Media" inside the one switch.
    kv::SetCommandLineSource("\"" + self + "\" /S /OriginExe=\"D:\\My Media\\setup.exe\" /L=1033", self);
    EXPECT_EQ(kv::OriginExe(), "D:\\My Media\\setup.exe");
    EXPECT_EQ(kv::OriginFolder(false), "D:\\My Media");
    EXPECT_EQ(kv::OriginFolder(true), "D:\\My Media\\");
    // `<OriginDrive>` keeps its backslash and `<OriginDisk>` does not.
    EXPECT_EQ(kv::ExpandVariables("<OriginDir>setup.ini|<OriginDrive>|<OriginDisk>", "\\", true, false),
              "D:\\My Media\\setup.ini|D:\\|D:");
    // Remembered: a later command line changes nothing.
    kv::SetCommandLineSource("\"" + self + "\" /OriginExe=E:\\other.exe", self);
    // The first origin remains after a new command line is set.
    EXPECT_EQ(kv::OriginExe(), "D:\\My Media\\setup.exe");
    EXPECT_EQ(kv::ExpandVariables("<OriginDir>", "\\", true, false), "D:\\My Media");
}

TEST(OriginFolderNoSwitchFresh, TheProgramItself) {
    if (!InFreshRun("OriginFolderNoSwitchFresh")) GTEST_SKIP() << "runs in a fresh process of OriginFolder";
    const std::string self = kv::ModulePath();
    kv::SetCommandLineSource("\"" + self + "\" /S", self);
    // Without the switch, the origin is this program itself.
    EXPECT_EQ(kv::OriginExe(), self);
    EXPECT_EQ(kv::OriginFolder(false), kv::ProgramFolder(false));
}

// The origin is remembered once per process: each case in a process of its
// own.
TEST(OriginFolder, NamedOnTheCommandLine) { EXPECT_TRUE(RunSuiteInFreshProcess("OriginFolderFresh", 120000)); }
// A skip or an empty report counts as failure: the child, run with a filter of the suite's name,
// must exit 0 within 120000 ms with every test completed.
TEST(OriginFolder, NotNamed) { EXPECT_TRUE(RunSuiteInFreshProcess("OriginFolderNoSwitchFresh", 120000)); }

}  // namespace
