// The special folders' steps: the shell's two queries (the ids each one
// is asked with), the existence test between the steps, the parents, the
// profile fallback and the subfolders of the user's and all users' folders.
#include "vars/shell_dir.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_variable_source.h"

using namespace kv;
using kv::test::FakeMachine;
namespace id = kv::shell_folder_id;

namespace {

// Short name for the create flag. The fake's folder-path answers are keyed by id with this flag
// set.
constexpr int Create = id::FlagCreate;

// One expected row: a folder and the path SpecialFolderPath must give for it.
struct Expect {
    SpecialFolder which;
    const char* path;
};

// Asks for each folder without a trailing backslash; the scenario and the folder's name identify a
// failing row.
void ExpectFolders(FakeMachine& m, const std::vector<Expect>& rows, const char* scenario) {
    for (const Expect& e : rows)
        EXPECT_EQ(SpecialFolderPath(m, e.which, false), e.path) << scenario << ": " << SpecialFolderName(e.which);
}

// What a system of the Vista family answers, every folder present.
void SetUpModernSystem(FakeMachine& m) {
    // Answers of the folder-path query, keyed by id with the create flag.
    m.shellFolderPaths = {
        {id::Personal | Create, "C:\\Users\\jo\\Documents"},
        {id::AppData | Create, "C:\\Users\\jo\\AppData\\Roaming"},
        {id::LocalAppData | Create, "C:\\Users\\jo\\AppData\\Local"},
        {id::CommonAppData | Create, "C:\\ProgramData"},
        {id::CommonDocuments | Create, "C:\\Users\\Public\\Documents"},
    };
    // Answers of the special-folder query, keyed by the bare id.
    m.shellFolders = {
        {id::StartMenu, "C:\\Users\\jo\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
        {id::Programs, "C:\\Users\\jo\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {id::DesktopDirectory, "C:\\Users\\jo\\Desktop"},
        {id::CommonStartMenu, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
        {id::CommonPrograms, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
        {id::CommonDesktopDirectory, "C:\\Users\\Public\\Desktop"},
    };
    // Every answered folder is made to exist, since an answer naming a missing folder is passed
    // over.
    for (const auto& kv : m.shellFolderPaths) m.Exists(kv.second);
    for (const auto& kv : m.shellFolders) m.Exists(kv.second);
    // The parents the user and all-users folders are derived from, plus the Windows folder used as
    // the last fallback.
    for (const char* p : {"C:\\", "C:\\Users", "C:\\Users\\jo", "C:\\WINDOWS"}) m.Exists(p);
}

TEST(SpecialFolders, ShellAnswersWhenTheFoldersExist) {
    FakeMachine m;
    SetUpModernSystem(m);
    ExpectFolders(m,
                  {
                      {SpecialFolder::UserDir, "C:\\Users\\jo"},
                      {SpecialFolder::DocumentsAndSettingsDir, "C:\\Users"},
                      {SpecialFolder::MyDocumentsDir, "C:\\Users\\jo\\Documents"},
                      {SpecialFolder::UserAppDataDir, "C:\\Users\\jo\\AppData\\Roaming"},
                      {SpecialFolder::UserLocalAppDataDir, "C:\\Users\\jo\\AppData\\Local"},
                      {SpecialFolder::UserStartMenuDir, "C:\\Users\\jo\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
                      {SpecialFolder::UserStartProgramMenuDir,
                       "C:\\Users\\jo\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
                      {SpecialFolder::UserDesktopDir, "C:\\Users\\jo\\Desktop"},
                      // The parent of C:\ProgramData is the drive root, which keeps its backslash.
                      {SpecialFolder::AllUsersDir, "C:\\"},
                      {SpecialFolder::AllUsersAppDataDir, "C:\\ProgramData"},
                      {SpecialFolder::AllUsersDocumentsDir, "C:\\Users\\Public\\Documents"},
                      {SpecialFolder::AllUsersStartMenuDir, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
                      {SpecialFolder::AllUsersStartProgramMenuDir,
                       "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
                      {SpecialFolder::AllUsersDesktopDir, "C:\\Users\\Public\\Desktop"},
                  },
                  "modern");
}

// Asks for every folder once, so the fake records each id put to each query.
TEST(SpecialFolders, EachQueryIsAskedWithItsOwnIdsOnly) {
    // The folder-path query creates missing folders; the special-folder
    // query never does.
    FakeMachine m;
    SetUpModernSystem(m);
    // Covers every index below SpecialFolderCount.
    for (int i = 0; i < SpecialFolderCount; ++i) SpecialFolderPath(m, static_cast<SpecialFolder>(i), false);
    for (int asked : m.shellFolderPathIds) EXPECT_EQ(asked & Create, Create) << asked;
    for (int asked : m.shellFolderIds) EXPECT_EQ(asked & Create, 0) << asked;
    // Sets drop repeats and order, so the check is on which ids were asked, not how often.
    std::set<int> pathIds(m.shellFolderPathIds.begin(), m.shellFolderPathIds.end());
    std::set<int> folderIds(m.shellFolderIds.begin(), m.shellFolderIds.end());
    EXPECT_EQ(pathIds, (std::set<int>{id::Personal | Create, id::AppData | Create, id::LocalAppData | Create,
                                      id::CommonAppData | Create, id::CommonDocuments | Create}));
    EXPECT_EQ(folderIds, (std::set<int>{id::StartMenu, id::Programs, id::DesktopDirectory, id::CommonStartMenu,
                                        id::CommonPrograms, id::CommonDesktopDirectory}));
}

// With no shell answers and only the Windows folder present, each folder becomes the Windows
// folder or a fixed subfolder name under it.
TEST(SpecialFolders, NoShellAnswerFallsBackToTheWindowsFolder) {
    FakeMachine m;
    m.Exists("C:\\WINDOWS");
    ExpectFolders(m,
                  {
                      {SpecialFolder::UserDir, "C:\\WINDOWS"},
                      {SpecialFolder::DocumentsAndSettingsDir, "C:\\WINDOWS"},
                      {SpecialFolder::MyDocumentsDir, "C:\\WINDOWS\\My Documents"},
                      {SpecialFolder::UserAppDataDir, "C:\\WINDOWS\\Application Data"},
                      {SpecialFolder::UserLocalAppDataDir, "C:\\WINDOWS\\Application Data"},
                      // UserDir's subfolder is missing: all users' (the same here) is final.
                      {SpecialFolder::UserStartMenuDir, "C:\\WINDOWS\\Start Menu"},
                      {SpecialFolder::UserStartProgramMenuDir, "C:\\WINDOWS\\Start Menu\\Programs"},
                      {SpecialFolder::UserDesktopDir, "C:\\WINDOWS\\Desktop"},
                      {SpecialFolder::AllUsersDir, "C:\\WINDOWS"},
                      {SpecialFolder::AllUsersAppDataDir, "C:\\WINDOWS\\Application Data"},
                      {SpecialFolder::AllUsersDocumentsDir, "C:\\WINDOWS\\Documents"},
                      {SpecialFolder::AllUsersStartMenuDir, "C:\\WINDOWS\\Start Menu"},
                      {SpecialFolder::AllUsersStartProgramMenuDir, "C:\\WINDOWS\\Start Menu\\Programs"},
                      {SpecialFolder::AllUsersDesktopDir, "C:\\WINDOWS\\Desktop"},
                  },
                  "no shell");
}

// The owner's name selects a profile folder under Profiles in the Windows folder. User folders are
// taken from that profile, while all-users folders ignore it.
TEST(SpecialFolders, ProfileOfTheRegisteredOwner) {
    FakeMachine m;
    // The owner name the profile lookup uses.
    m.owner = "Ann Smith";
    m.Exists("C:\\WINDOWS");
    m.Exists("C:\\WINDOWS\\Profiles\\Ann Smith");
    m.Exists("C:\\WINDOWS\\Profiles\\Ann Smith\\Desktop");
    m.Exists("C:\\WINDOWS\\Profiles\\Ann Smith\\Start Menu\\Programs");
    // My Documents and Application Data are built under the profile without being made to exist.
    // Desktop and the start-menu folders come from the profile only when present there.
    ExpectFolders(m,
                  {
                      {SpecialFolder::UserDir, "C:\\WINDOWS\\Profiles\\Ann Smith"},
                      {SpecialFolder::DocumentsAndSettingsDir, "C:\\WINDOWS\\Profiles\\Ann Smith"},
                      {SpecialFolder::MyDocumentsDir, "C:\\WINDOWS\\Profiles\\Ann Smith\\My Documents"},
                      {SpecialFolder::UserAppDataDir, "C:\\WINDOWS\\Profiles\\Ann Smith\\Application Data"},
                      {SpecialFolder::UserDesktopDir, "C:\\WINDOWS\\Profiles\\Ann Smith\\Desktop"},
                      {SpecialFolder::UserStartProgramMenuDir, "C:\\WINDOWS\\Profiles\\Ann Smith\\Start Menu\\Programs"},
                      // No "Start Menu" in the profile that the test made: all users' one.
                      {SpecialFolder::UserStartMenuDir, "C:\\WINDOWS\\Start Menu"},
                      // All users' folders do not use the profile.
                      {SpecialFolder::AllUsersDir, "C:\\WINDOWS"},
                  },
                  "profile");
    // Without an owner there is no profile to look for, even when a
    // "Profiles" folder exists.
    m.owner = " ";
    // A blank owner counts as none, so even an existing Profiles folder is not used and the
    // fallback stays the Windows folder.
    m.Exists("C:\\WINDOWS\\Profiles");
    EXPECT_EQ(ProfileFallback(m), "C:\\WINDOWS");
}

// Removing three folders from the fake's existing set makes each step that depended on them fall
// through to the next.
TEST(SpecialFolders, AnswerOfAMissingFolderTakesTheNextStep) {
    FakeMachine m;
    SetUpModernSystem(m);
    // The fake keeps existing paths upper-cased, so the erase uses the same form.
    m.existing.erase(UpperCase("C:\\Users\\jo\\Desktop"));
    m.existing.erase(UpperCase("C:\\Users\\jo\\Documents"));
    m.existing.erase(UpperCase("C:\\ProgramData"));
    ExpectFolders(m,
                  {
                      // The parent is taken only of an existing folder.
                      {SpecialFolder::UserDir, "C:\\WINDOWS"},
                      {SpecialFolder::DocumentsAndSettingsDir, "C:\\WINDOWS"},
                      {SpecialFolder::MyDocumentsDir, "C:\\WINDOWS\\My Documents"},
                      {SpecialFolder::AllUsersDir, "C:\\WINDOWS"},
                      {SpecialFolder::AllUsersAppDataDir, "C:\\WINDOWS\\Application Data"},
                      {SpecialFolder::UserDesktopDir, "C:\\WINDOWS\\Desktop"},
                      // Still answered by the shell.
                      {SpecialFolder::UserAppDataDir, "C:\\Users\\jo\\AppData\\Roaming"},
                      {SpecialFolder::AllUsersStartMenuDir, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
                  },
                  "missing");
}

// DocumentsAndSettingsDir is the parent of the user folder, which is itself the parent of My
// Documents. Each parent is taken only when the folder it comes from exists.
TEST(SpecialFolders, SecondParentOnlyOfAnExistingFirst) {
    FakeMachine m;
    m.shellFolderPaths[id::Personal | Create] = "C:\\Users\\jo\\Documents";
    m.Exists("C:\\Users\\jo\\Documents");
    m.Exists("C:\\Users");
    // C:\Users\jo is not there.
    EXPECT_EQ(SpecialFolderPath(m, SpecialFolder::DocumentsAndSettingsDir, false), "C:\\WINDOWS");
    // Once the middle folder exists, its parent, C:\Users, is given.
    m.Exists("C:\\Users\\jo");
    EXPECT_EQ(SpecialFolderPath(m, SpecialFolder::DocumentsAndSettingsDir, false), "C:\\Users");
}

// The user's Desktop exists and wins. The user's Start Menu does not, so the one under the
// all-users folder is given, and that subfolder is not checked for existence.
TEST(SpecialFolders, UserSubfolderBeforeAllUsersOne) {
    FakeMachine m;
    // Only the folder-path query has answers here; the special-folder map stays empty.
    m.shellFolderPaths[id::Personal | Create] = "C:\\Documents and Settings\\jo\\My Documents";
    m.shellFolderPaths[id::CommonAppData | Create] = "C:\\Documents and Settings\\All Users\\Application Data";
    for (const char* p : {"C:\\Documents and Settings\\jo\\My Documents", "C:\\Documents and Settings\\jo",
                          "C:\\Documents and Settings\\All Users\\Application Data",
                          "C:\\Documents and Settings\\All Users", "C:\\Documents and Settings\\jo\\Desktop",
                          "C:\\Documents and Settings"})
        m.Exists(p);
    // Shell32's query is not there: only the folder-path query answers.
    ExpectFolders(m,
                  {
                      {SpecialFolder::UserDesktopDir, "C:\\Documents and Settings\\jo\\Desktop"},
                      {SpecialFolder::UserStartMenuDir, "C:\\Documents and Settings\\All Users\\Start Menu"},
                      {SpecialFolder::UserStartProgramMenuDir,
                       "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
                      {SpecialFolder::AllUsersDesktopDir, "C:\\Documents and Settings\\All Users\\Desktop"},
                      {SpecialFolder::AllUsersDir, "C:\\Documents and Settings\\All Users"},
                      {SpecialFolder::DocumentsAndSettingsDir, "C:\\Documents and Settings"},
                  },
                  "xp without shell32 query");
}

// With the flag a backslash is appended. A drive root keeps its single backslash either way.
TEST(SpecialFolders, TrailingBackslashFlag) {
    FakeMachine m;
    SetUpModernSystem(m);
    EXPECT_EQ(SpecialFolderPath(m, SpecialFolder::UserDir, true), "C:\\Users\\jo\\");
    EXPECT_EQ(SpecialFolderPath(m, SpecialFolder::AllUsersDir, true), "C:\\");
    EXPECT_EQ(SpecialFolderPath(m, SpecialFolder::AllUsersDir, false), "C:\\");
    // A shell answer with a trailing backslash loses it without the flag.
    m.shellFolders[id::DesktopDirectory] = "C:\\Users\\jo\\Desktop\\";
    // Registers the answered form, trailing backslash included, as existing.
    m.Exists("C:\\Users\\jo\\Desktop\\");
    // Without the flag the answer's own trailing backslash is removed; with it, the backslash is
    // kept but not doubled.
    EXPECT_EQ(SpecialFolderPath(m, SpecialFolder::UserDesktopDir, false), "C:\\Users\\jo\\Desktop");
    EXPECT_EQ(SpecialFolderPath(m, SpecialFolder::UserDesktopDir, true), "C:\\Users\\jo\\Desktop\\");
}

}  // namespace
