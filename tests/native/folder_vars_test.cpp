// Expansion of variables in settings texts: the separator decision, every
// variable's value, the order of replacement, the drop of the short
// install folders after a long-name folder, the date forms, the
// collapsing of doubled backslashes and the resolution of relative parts.
#include "vars/folder_vars.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_variable_source.h"
#include "vars/common_folders.h"
#include "vars/date_variable.h"

using namespace kv;
using kv::test::FakeMachine;
namespace id = kv::shell_folder_id;

namespace {

// Each test starts with three install folders set and the Windows, system and Fonts folders marked
// as existing on m.
class ExpandVariablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetInstallFolders("C:\\Prog\\App", "C:\\Prog\\Common", "C:\\Prog\\Aux");
        m.Exists("C:\\WINDOWS");
        m.Exists("C:\\WINDOWS\\system");
        m.Exists("C:\\WINDOWS\\Fonts");
    }
    // The install folders outlive a test, so they are cleared for the tests after it.
    void TearDown() override { SetInstallFolders("", "", ""); }

    // Defaults: backslash separator, folder variables on, relative parts left alone; every machine
    // answer comes from m.
    std::string Expand(const std::string& text, bool folders = true, bool relative = false) {
        return ExpandVariablesFrom(m, text, "\\", folders, relative);
    }

    // Answers folder, registry, existence and date queries and counts some of them, which lets
    // tests check that nothing was asked.
    FakeMachine m;
};

// ---- The separator rule ----------------------------------------------------

TEST(ReplaceFolderVariable, SeparatorDecision) {
    // The separator goes after the value unless the variable ends the text, is followed by a
    // blank, or is followed by a character that also starts and ends the whole text, making it a
    // field list; letters and "<" never count as such a character.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<InstallDir>App.exe", "C:\\P\\App.exe"},
        {"<INSTALLDIR>app.exe", "C:\\P\\app.exe"},  // case ignored
        {"<InstallDir>", "C:\\P"},                  // at the very end
        {"<InstallDir> /S", "C:\\P /S"},            // before a blank
        {"x<InstallDir>\tx", "xC:\\P\\\tx"},        // only the blank counts as one
        // A field list: the variable ends a field.
        {"|<InstallDir>|<TempDir>|", "|C:\\P|<TempDir>|"},
        {",<InstallDir>,x,", ",C:\\P,x,"},
        {"|<InstallDir>x|", "|C:\\P\\x|"},
        {"1<InstallDir>1", "1C:\\P1"},
        // Not a field list: the character does not both start and end the text.
        {"x<InstallDir>|y", "xC:\\P\\|y"},
        {"|<InstallDir>|y", "|C:\\P\\|y"},
        // Letters and "<" never end a field.
        {"a<InstallDir>a", "aC:\\P\\a"},
        {"<<InstallDir><", "<C:\\P\\<"},
        {"<InstallDir><WinDir>", "C:\\P\\<WinDir>"},
        // The first occurrence decides for all of them.
        {"<InstallDir>a <InstallDir>", "C:\\P\\a C:\\P\\"},
        {"<InstallDir> <installdir>a", "C:\\P C:\\Pa"},
        {"no variable", "no variable"},
        {"", ""},
    };
    // The first occurrence alone decides: in "<InstallDir> <installdir>a" the blank after the
    // first keeps the second from getting a separator, although "a" follows it.
    for (const Case& c : cases) EXPECT_EQ(ReplaceFolderVariable(c.text, "<InstallDir>", "C:\\P", "\\"), c.expected) << c.text;
    // No separator at all, and an empty value with one.
    EXPECT_EQ(ReplaceFolderVariable("<InstallDir>App.exe", "<InstallDir>", "C:\\P", ""), "C:\\PApp.exe");
    // An empty value still gets the separator, so the file name after it becomes rooted.
    EXPECT_EQ(ReplaceFolderVariable("<RunTimeDir_3>x.exe", "<RunTimeDir_3>", "", "\\"), "\\x.exe");
    // The separator is inserted exactly as passed.
    EXPECT_EQ(ReplaceFolderVariable("<InstallDir>x", "<InstallDir>", "C:\\P", "/"), "C:\\P/x");
}

TEST(ReplaceFolderVariable, SeparatorFollowsPositions) {
    EXPECT_TRUE(SeparatorFollows("ab<V>c", 3, 3));
    EXPECT_FALSE(SeparatorFollows("ab<V>", 3, 3));
    EXPECT_FALSE(SeparatorFollows("ab<V>", 0, 3));
    EXPECT_FALSE(SeparatorFollows("ab", 2, 3));  // past the end
}

// ---- The edge cases of the expansion ---------------------------------------

TEST_F(ExpandVariablesTest, TextWithoutVariablesIsUnchanged) {
    for (const char* text : {"", "C:\\a\\\\b", "plain > text", "Date=6>", "C:\\x\\..\\y"})
        EXPECT_EQ(Expand(text), text) << text;
    // No query reached the machine, so a text without variables costs no lookups.
    EXPECT_EQ(m.shellQueries + m.registryQueries + m.existenceQueries, 0);
}

TEST_F(ExpandVariablesTest, InstallDirWithAndWithoutSeparator) {
    EXPECT_EQ(Expand("<INSTALLDIR>app.exe"), "C:\\Prog\\App\\app.exe");
    // The written backslash and the inserted one collapse into one.
    EXPECT_EQ(Expand("<InstallDir>\\app.exe"), "C:\\Prog\\App\\app.exe");
    EXPECT_EQ(Expand("<InstallDir>"), "C:\\Prog\\App");
    // A closing quote is neither a blank nor a field character, so the value gets its separator
    // before app.exe.
    EXPECT_EQ(Expand("\"<InstallDir>app.exe\" /S"), "\"C:\\Prog\\App\\app.exe\" /S");
}

TEST_F(ExpandVariablesTest, FieldListOfFolders) {
    EXPECT_EQ(Expand("|<InstallDir>|<TempDir>|"), "|C:\\Prog\\App|C:\\Temp|");
    // The commas start and end the text, so the value before a comma gets no separator while the
    // one before "sub" does.
    EXPECT_EQ(Expand(",<WinDir>,<InstallDir>sub,"), ",C:\\WINDOWS,C:\\Prog\\App\\sub,");
}

TEST_F(ExpandVariablesTest, InstallFoldersAreStoredWithoutTrailingBackslash) {
    // A trailing backslash is cut except on a drive root; an empty folder stays empty, yet still
    // takes the separator before a file name.
    SetInstallFolders("C:\\Prog\\App\\", "D:\\", "");
    EXPECT_EQ(ApplicationFolder(), "C:\\Prog\\App");
    EXPECT_EQ(CommonFolder(), "D:\\");
    EXPECT_EQ(AuxiliaryFolder(), "");
    EXPECT_EQ(Expand("<InstallDir>"), "C:\\Prog\\App");
    EXPECT_EQ(Expand("<InstallCommonDir>x.dll"), "D:\\x.dll");
    EXPECT_EQ(Expand("<InstallAuxDir>"), "");
    EXPECT_EQ(Expand("<InstallAuxDir>x.dll"), "\\x.dll");
}

TEST_F(ExpandVariablesTest, DrivesAndDisks) {
    // Drive is letter, colon and backslash; Disk is only letter and colon and never takes a
    // separator, so "C:x" stays drive-relative; both are empty when the install folder is.
    EXPECT_EQ(Expand("<InstallDrive>"), "C:\\");
    EXPECT_EQ(Expand("<InstallDisk>x"), "C:x");  // never a separator
    SetInstallFolders("", "", "");
    EXPECT_EQ(Expand("<InstallDrive>"), "");
    EXPECT_EQ(Expand("<InstallDisk>"), "");
}

// ---- Every variable ----------------------------------------------------------

TEST_F(ExpandVariablesTest, EveryVariable) {
    // Folder answers of the fake machine.
    m.SetRegistry("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "Start Menu", "C:\\Menu\\Start Menu");
    // The trailing backslash here is expected to be cut: the case for <ProgramFilesDir> wants
    // "C:\Program Files".
    m.SetRegistry("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                  "C:\\Program Files\\");
    m.SetRegistry("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
                  "C:\\Program Files\\Common Files");
    // Two tables of shell folders: shellFolderPaths keyed by an id with FlagCreate added,
    // shellFolders by the id alone.
    m.shellFolderPaths[id::Personal | id::FlagCreate] = "C:\\Users\\jo\\Documents";
    m.shellFolderPaths[id::AppData | id::FlagCreate] = "C:\\Users\\jo\\AppData\\Roaming";
    m.shellFolderPaths[id::LocalAppData | id::FlagCreate] = "C:\\Users\\jo\\AppData\\Local";
    m.shellFolderPaths[id::CommonAppData | id::FlagCreate] = "C:\\ProgramData";
    m.shellFolderPaths[id::CommonDocuments | id::FlagCreate] = "C:\\Users\\Public\\Documents";
    m.shellFolders[id::StartMenu] = "C:\\Users\\jo\\Start Menu";
    m.shellFolders[id::Programs] = "C:\\Users\\jo\\Start Menu\\Programs";
    m.shellFolders[id::DesktopDirectory] = "C:\\Users\\jo\\Desktop";
    m.shellFolders[id::CommonStartMenu] = "C:\\ProgramData\\Start Menu";
    m.shellFolders[id::CommonPrograms] = "C:\\ProgramData\\Start Menu\\Programs";
    m.shellFolders[id::CommonDesktopDirectory] = "C:\\Users\\Public\\Desktop";
    // Every folder handed out is also marked as existing, together with the three parent folders
    // the user and all-users variables expect.
    for (const auto& kv : m.shellFolderPaths) m.Exists(kv.second);
    for (const auto& kv : m.shellFolders) m.Exists(kv.second);
    for (const char* p : {"C:\\", "C:\\Users", "C:\\Users\\jo"}) m.Exists(p);

    // Fact values expand even with folders off; Folder values take the separator before a name;
    // Plain values never do.
    enum Kind { Fact, Folder, Plain };  // Plain: a folder value without separator
    struct Case {
        const char* variable;
        const char* value;
        Kind kind;
    } cases[] = {
        {"<LoggedUserName>", "jdoe", Fact},
        {"<UserName>", "Owner", Fact},
        {"<CompanyName>", "Acme Ltd", Fact},
        {"<ComputerName>", "PC-7", Fact},
        {"<CurrentDomainName>", "OFFICE", Fact},
        {"<LastExecutableExitCode>", "0", Fact},
        {"<ReqFreeDiskSpaceMB>", "0", Fact},
        {"<EnteredUserName>", "", Fact},
        {"<EnteredCompanyName>", "", Fact},
        {"<EnteredSerialNum>", "", Fact},
        {"<EnteredStartProgramMenu>", "", Fact},
        {"<VendorCompanyName>", "", Fact},
        {"<ProjectName>", "", Fact},
        {"<ProgramDescriptiveName>", "", Fact},
        {"<ProgramVersion>", "", Fact},
        {"<SelectedLanguage>", "", Fact},
        {"<UnInstallExePath>", "", Plain},
        {"<RunTimeDir_1>", "", Folder},
        {"<RunTimeDir_3>", "", Folder},
        {"<RunTimeDir_8>", "", Folder},
        {"<Application Folder>", "C:\\Prog\\App", Folder},
        {"<Common Folder>", "C:\\Prog\\Common", Folder},
        {"<Auxiliary Folder>", "C:\\Prog\\Aux", Folder},
        {"<Windows Directory>", "C:\\WINDOWS", Folder},
        {"<System Directory>", "C:\\WINDOWS\\system32", Folder},
        {"<System16 Directory>", "C:\\WINDOWS\\system", Folder},
        {"<AbsoluteDir>", "", Plain},
        {"<InstallDir>", "C:\\Prog\\App", Folder},
        {"<InstallCommonDir>", "C:\\Prog\\Common", Folder},
        {"<InstallAuxDir>", "C:\\Prog\\Aux", Folder},
        {"<WinDir>", "C:\\WINDOWS", Folder},
        {"<WinSysDir>", "C:\\WINDOWS\\system32", Folder},
        {"<WinSys32Dir>", "C:\\WINDOWS\\system32", Folder},
        {"<WinSys16Dir>", "C:\\WINDOWS\\system", Folder},
        {"<InstallDrive>", "C:\\", Plain},
        {"<WinDrive>", "C:\\", Plain},
        {"<WinSysDrive>", "C:\\", Plain},
        {"<OriginDrive>", "E:\\", Plain},
        {"<InstallDisk>", "C:", Plain},
        {"<WinDisk>", "C:", Plain},
        {"<WinSysDisk>", "C:", Plain},
        {"<OriginDisk>", "E:", Plain},
        {"<StartMenuDir>", "C:\\Menu\\Start Menu", Folder},
        {"<ProgramFilesDir>", "C:\\Program Files", Folder},
        {"<CommonFilesDir>", "C:\\Program Files\\Common Files", Folder},
        {"<FontDir>", "C:\\WINDOWS\\Fonts", Folder},
        {"<SrcDir>", "D:\\Tools\\Agent", Folder},
        {"<OriginDir>", "E:\\Media", Folder},
        {"<TempDir>", "C:\\Temp", Folder},
        {"<ServiceDir>", "D:\\Tools\\Agent", Folder},
        {"<UserDir>", "C:\\Users\\jo", Folder},
        {"<UserAppDataDir>", "C:\\Users\\jo\\AppData\\Roaming", Folder},
        {"<UserLocalAppDataDir>", "C:\\Users\\jo\\AppData\\Local", Folder},
        {"<MyDocumentsDir>", "C:\\Users\\jo\\Documents", Folder},
        {"<UserStartMenuDir>", "C:\\Users\\jo\\Start Menu", Folder},
        {"<UserStartProgramMenuDir>", "C:\\Users\\jo\\Start Menu\\Programs", Folder},
        {"<UserDesktopDir>", "C:\\Users\\jo\\Desktop", Folder},
        {"<DocumentsAndSettingsDir>", "C:\\Users", Folder},
        {"<AllUsersDir>", "C:\\", Folder},
        {"<AllUsersAppDataDir>", "C:\\ProgramData", Folder},
        {"<AllUsersDocumentsDir>", "C:\\Users\\Public\\Documents", Folder},
        {"<AllUsersStartMenuDir>", "C:\\ProgramData\\Start Menu", Folder},
        {"<AllUsersStartProgramMenuDir>", "C:\\ProgramData\\Start Menu\\Programs", Folder},
        {"<AllUsersDesktopDir>", "C:\\Users\\Public\\Desktop", Folder},
    };
    for (const Case& c : cases) {
        const std::string v = c.variable;
        EXPECT_EQ(Expand(v), c.value) << v;
        // Written in other letter cases, and twice.
        EXPECT_EQ(Expand(UpperCase(v) + " " + v), std::string(c.value) + " " + c.value) << v;
        std::string sepOrNot = c.kind == Folder ? "\\" : "";
        // A drive root keeps its one backslash once doubled ones collapse.
        std::string withName = std::string(c.value) + sepOrNot + "x.exe";
        // Only <AllUsersDir> hits this: "C:\" plus the separator gives a doubled backslash before
        // x.exe, which collapses to one.
        if (c.kind == Folder && std::string(c.value) == "C:\\") withName = "C:\\x.exe";
        EXPECT_EQ(Expand(v + "x.exe"), withName) << v;
        // Facts need no folder variables; folders stay when they are off.
        EXPECT_EQ(Expand(v, false), c.kind == Fact ? c.value : v) << v;
    }
}

TEST_F(ExpandVariablesTest, ValuesAreAskedOnlyForVariablesPresentAndAnew) {
    EXPECT_EQ(Expand("<InstallDir>x.exe <UserName>"), "C:\\Prog\\App\\x.exe Owner");
    // Neither variable needed a shell, registry or existence query.
    EXPECT_EQ(m.shellQueries, 0);
    EXPECT_EQ(m.registryQueries, 0);
    EXPECT_EQ(m.existenceQueries, 0);
    // Each expansion looks the folder up again.
    EXPECT_EQ(Expand("<TempDir>"), "C:\\Temp");
    m.temp = "T:\\Other";
    // No value is kept between expansions: the changed temp folder shows at once.
    EXPECT_EQ(Expand("<TempDir>"), "T:\\Other");
    // A missing registry value expands to empty after exactly one registry query; the later value
    // "P:\" is a drive root and keeps its backslash.
    EXPECT_EQ(Expand("<ProgramFilesDir>"), "");
    EXPECT_EQ(m.registryQueries, 1);
    m.SetRegistry("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "P:\\");
    EXPECT_EQ(Expand("<ProgramFilesDir>"), "P:\\");
}

// ---- Order of replacement ----------------------------------------------------

TEST_F(ExpandVariablesTest, FactsInOrderAfterTheDate) {
    // A value may hold a variable that is replaced later, never one that
    // was replaced before it.
    m.user = "<UserName>";
    m.owner = "<LoggedUserName>";
    // <LoggedUserName> becomes "<UserName>", which is then replaced by "<LoggedUserName>"; that
    // step already ran, so the text stays.
    EXPECT_EQ(Expand("<LoggedUserName>"), "<LoggedUserName>");
    m.user = "<Date=6>";
    m.owner = "<ComputerName>";
    // The date step ran before the facts, so "<Date=6>" stays, while <ComputerName> comes after
    // <UserName> and becomes "PC-7".
    EXPECT_EQ(Expand("<LoggedUserName>/<UserName>"), "<Date=6>/PC-7");
    // The facts come before the folders, so a fact may name a folder.
    m.organization = "<InstallDir>";
    // The company name brings "<InstallDir>" before "x", and the separator rule then applies as if
    // it were written directly; with folders off it stays.
    EXPECT_EQ(Expand("<CompanyName>x"), "C:\\Prog\\App\\x");
    EXPECT_EQ(Expand("<CompanyName>x", false), "<InstallDir>x");
}

// When any long-name folder variable is in the text, <InstallDir>, <InstallCommonDir> and
// <InstallAuxDir> are removed with nothing in their place, separator included, so "|b" gets no
// backslash; <RunTimeDir_n> and <UnInstallExePath> count as long names here.
TEST_F(ExpandVariablesTest, LongNameFolderDropsTheShortInstallFolders) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<Windows Directory><InstallDir>x.exe", "C:\\WINDOWS\\x.exe"},
        {"<Application Folder><InstallDir>x.exe", "C:\\Prog\\App\\x.exe"},
        {"<System16 Directory><InstallCommonDir><InstallAuxDir>x.dll", "C:\\WINDOWS\\system\\x.dll"},
        {"<Common Folder>a|<InstallDir>b", "C:\\Prog\\Common\\a|b"},
        {"<RunTimeDir_2><InstallDir>x.exe", "\\x.exe"},
        {"<UnInstallExePath><InstallDir>x.exe", "x.exe"},
        // Without a long-name folder the short ones stay.
        {"<InstallDir><InstallAuxDir>x", "C:\\Prog\\App\\C:\\Prog\\Aux\\x"},
        // "<AbsoluteDir>" goes, but it is no reason to drop them.
        {"<AbsoluteDir><InstallDir>x.exe", "C:\\Prog\\App\\x.exe"},
        {"<AbsoluteDir>D:\\abs\\x.exe", "D:\\abs\\x.exe"},
        // The short Windows names are replaced after the drop.
        {"<WinDir><InstallDir>x.exe", "C:\\WINDOWS\\C:\\Prog\\App\\x.exe"},
        {"<Windows Directory><WinDir>", "C:\\WINDOWS\\C:\\WINDOWS"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;
}

TEST_F(ExpandVariablesTest, FolderValuesAreReplacedInTheirOrder) {
    // A folder value naming a variable of a later step is expanded too.
    SetInstallFolders("<TempDir>", "", "");
    // <TempDir> is replaced after the install folders, so it expands inside the value.
    EXPECT_EQ(Expand("<InstallDir>x"), "C:\\Temp\\x");
    // ... but not one of an earlier step.
    SetInstallFolders("<Application Folder>", "", "");
    // <Application Folder> was replaced earlier, so it stays, followed by the separator the value
    // got.
    EXPECT_EQ(Expand("<InstallDir>x"), "<Application Folder>\\x");
}

// ---- Doubled backslashes ---------------------------------------------------

TEST_F(ExpandVariablesTest, DoubledBackslashesCollapseOnlyAfterAFolderVariable) {
    // Every doubled backslash collapses once a folder variable was replaced, not only the one next
    // to the value.
    EXPECT_EQ(Expand("<WinDir>\\\\sub\\\\x.exe"), "C:\\WINDOWS\\sub\\x.exe");
    // Nothing of the folders replaced: the text after the facts, as it is.
    EXPECT_EQ(Expand("<UserName>\\\\x"), "Owner\\\\x");
    EXPECT_EQ(Expand("<Unknown>\\\\x"), "<Unknown>\\\\x");
    // With folders off no folder is replaced, so nothing collapses.
    EXPECT_EQ(Expand("<WinDir>\\\\x", false), "<WinDir>\\\\x");
    // A network folder keeps its leading pair.
    SetInstallFolders("\\\\server\\share\\App", "", "");
    // Only the leading pair of a network path survives the collapsing.
    EXPECT_EQ(Expand("<InstallDir>\\x.exe"), "\\\\server\\share\\App\\x.exe");
    // Both copies keep their pair, whether they end a field or take a separator.
    EXPECT_EQ(Expand("|<InstallDir>|<InstallDir>\\x|"), "|\\\\server\\share\\App|\\\\server\\share\\App\\x|");
}

// ---- The date ------------------------------------------------------------------

TEST(ExpandDateVariable, EveryCode) {
    DateLocale locale;
    // Month names and separators for code '#' and the time part of '7'; the numbered forms use '-'
    // whatever dateSeparator holds.
    locale.longMonthNames[11] = "Dezember";
    locale.longMonthNames[0] = "Januar";
    locale.dateSeparator = '.';
    locale.timeSeparator = '_';
    // Codes: '1' dd-mm-yy, '2' mm-dd-yy, '3' yy-mm-dd, '4' dd-mm-yyyy, '5' mm-dd-yyyy, '6'
    // yyyy-mm-dd, '7' adds hours, minutes and seconds joined by the time separator; day and month
    // always take two digits.
    struct Case {
        char code;
        DateTimeParts now;
        const char* expected;
    } cases[] = {
        {'#', {2026, 12, 9, 14, 5, 7, 0}, "09.Dezember.2026"},
        {'#', {2001, 1, 31, 0, 0, 0, 0}, "31.Januar.2001"},
        {'0', {2026, 12, 9, 14, 5, 7, 0}, "9839"},
        {'0', {2000, 1, 1, 0, 0, 0, 0}, "0"},
        {'0', {2000, 1, 1, 23, 59, 59, 0}, "0"},
        {'0', {2000, 1, 2, 0, 0, 0, 0}, "1"},
        {'0', {2000, 3, 1, 0, 0, 0, 0}, "60"},  // 2000 was a leap year
        {'1', {2026, 12, 9, 14, 5, 7, 0}, "09-12-26"},
        {'1', {2005, 3, 4, 0, 0, 0, 0}, "04-03-05"},
        {'2', {2026, 12, 9, 14, 5, 7, 0}, "12-09-26"},
        {'3', {2026, 12, 9, 14, 5, 7, 0}, "26-12-09"},
        {'4', {2026, 12, 9, 14, 5, 7, 0}, "09-12-2026"},
        {'5', {2026, 12, 9, 14, 5, 7, 0}, "12-09-2026"},
        {'6', {2026, 12, 9, 14, 5, 7, 0}, "2026-12-09"},
        {'7', {2026, 12, 9, 14, 5, 7, 0}, "2026-12-09 14_05_07"},
        {'7', {2026, 1, 2, 3, 4, 5, 0}, "2026-01-02 03_04_05"},
    };
    // Code '0' counts whole days since 1 January 2000, the time ignored: 2026-01-01 is 26 × 365 +
    // 7 leap days = 9497, plus 342 days up to 9 December gives 9839.
    for (const Case& c : cases) {
        std::string value = "unset";
        EXPECT_TRUE(DateVariableValue(c.code, c.now, locale, value)) << c.code;
        EXPECT_EQ(value, c.expected) << c.code << " " << c.now.year << "-" << c.now.month << "-" << c.now.day;
    }
    // Any other code, '$' and NUL included, returns false and leaves value as it was.
    for (char code : {'8', '9', 'a', char('#' + 1), ' ', '>', '\0'}) {
        std::string value = "unset";
        EXPECT_FALSE(DateVariableValue(code, {2026, 12, 9, 0, 0, 0, 0}, locale, value)) << int(code);
        EXPECT_EQ(value, "unset");
    }
}

TEST(ExpandDateVariable, FirstCompleteFormOnly) {
    FakeMachine m;  // 9 December 2026, 14:05:07
    // With the machine's own locale, '#' writes English month names with '/', and '7' joins the
    // time with ':'.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<Date=6>", "2026-12-09"},
        {"<DATE=6>", "2026-12-09"},
        {"log-<Date=4>.txt", "log-09-12-2026.txt"},
        {"<Date=#>", "09/December/2026"},
        {"<Date=7>", "2026-12-09 14:05:07"},
        {"<Date=6> <Date=1>", "2026-12-09 <Date=1>"},  // the first occurrence only
        {"<Date=9>", "<Date=9>"},                      // unknown code
        {"<Date=9><Date=6>", "<Date=9><Date=6>"},      // the first decides
        {"<Date=6", "<Date=6"},
        {"<Date=", "<Date="},
        {"<Date=66>", "<Date=66>"},  // no ">" right after the code
        {"<Date=>", "<Date=>"},
    };
    // Only the first "<Date=" is looked at; when its code is unknown or ">" does not follow that
    // one character, the text stays whole, even a later valid form.
    for (const Case& c : cases) EXPECT_EQ(ExpandDateVariable(c.text, m), c.expected) << c.text;
}

TEST_F(ExpandVariablesTest, DateInTheWholeExpansion) {
    EXPECT_EQ(Expand("<Date=6>"), "2026-12-09");
    EXPECT_EQ(Expand("<Date=9>"), "<Date=9>");
    // <TempDir> is followed by "<", which never ends a field, so it gets its separator before the
    // date.
    EXPECT_EQ(Expand("<TempDir><Date=3>.log"), "C:\\Temp\\26-12-09.log");
    // The date is replaced even with folders off.
    EXPECT_EQ(Expand("<Date=6>", false), "2026-12-09");
}

// ---- The other folders ---------------------------------------------------------

TEST(CommonFolders, System16FontsAndOrigin) {
    FakeMachine m;
    // The 16-bit folder is the system folder with its last "32" removed if that exists, else the
    // Windows folder's "System" if that exists, else the system folder itself.
    EXPECT_EQ(System16FolderFrom(m), "C:\\WINDOWS\\system32");  // neither candidate exists
    m.Exists("C:\\WINDOWS\\system");
    EXPECT_EQ(System16FolderFrom(m), "C:\\WINDOWS\\system");
    m.system = "C:\\Sys\\Bin32";  // C:\Sys\Bin is missing: the Windows folder's one
    EXPECT_EQ(System16FolderFrom(m), "C:\\WINDOWS\\System");
    m.system = "C:\\W32\\system32";
    m.Exists("C:\\W32\\system");
    EXPECT_EQ(System16FolderFrom(m), "C:\\W32\\system");  // the last "32" only
    m.system = "C:\\WINDOWS\\SYSTEM";  // no "32": the system folder is the 16-bit one
    EXPECT_EQ(System16FolderFrom(m), "C:\\WINDOWS\\SYSTEM");

    const char* shellFolders = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // The Windows folder's Fonts, unless the registry names another folder that exists; that one
    // loses its trailing backslash.
    EXPECT_EQ(FontFolderFrom(m), "C:\\WINDOWS\\Fonts");  // even when missing
    m.SetRegistry(shellFolders, "Fonts", "F:\\MyFonts\\");
    EXPECT_EQ(FontFolderFrom(m), "C:\\WINDOWS\\Fonts");  // named but missing
    m.Exists("F:\\MyFonts");
    EXPECT_EQ(FontFolderFrom(m), "F:\\MyFonts");

    struct Case {
        const char* origin;
        const char* folder;
    } origins[] = {
        {"E:\\Media\\setup.exe", "E:\\Media"},
        {"E:\\setup.exe", "E:\\"},
        {"setup.exe", "D:\\Tools\\Agent"},
        {"", "D:\\Tools\\Agent"},
    };
    // The origin's folder, a drive root keeping its backslash; a bare name or an empty origin
    // falls back to "D:\Tools\Agent", the value <SrcDir> and <ServiceDir> also get.
    for (const Case& c : origins) {
        m.origin = c.origin;
        EXPECT_EQ(OriginFolderFrom(m), c.folder) << c.origin;
    }
}

// ---- Relative parts ----------------------------------------------------------------

TEST_F(ExpandVariablesTest, RelativePartsOfTextsAndFieldLists) {
    // With relative on, texts starting with '|' or ',' are resolved field by field, only the first
    // character deciding, so ",x\..\y" counts; empty fields and fields without a ".." step stay;
    // the first part of ";..\a;b;" is ";..", no step, so that text only gets the current folder
    // prefixed.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"C:\\a\\..\\b.exe", "C:\\b.exe"},
        {"..\\x.exe", "C:\\x.exe"},  // against the current folder C:\Work
        {"sub\\..\\x.exe", "C:\\Work\\x.exe"},
        {"<InstallDir>..\\Other\\x.exe", "C:\\Prog\\Other\\x.exe"},
        {"<InstallDir>\\..", "C:\\Prog"},
        {"a..b", "a..b"},  // no path step
        {"C:\\a\\b", "C:\\a\\b"},
        // Field lists: only the fields with a relative part.
        {"|..\\a|C:\\x\\..\\b||c|", "|C:\\a|C:\\b||c|"},
        {",<InstallDir>..\\a,<WinDir>,", ",C:\\Prog\\a,C:\\WINDOWS,"},
        {",x\\..\\y", ",C:\\Work\\y"},
        {"|..\\a|b\\..", "|C:\\a|C:\\Work"},
        // Any other first character: the text is one path.
        {";..\\a;b;", "C:\\Work\\;..\\a;b;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Expand(c.text, true, true), c.expected) << c.text;
        // With relative off, texts without variables come back unchanged.
        if (std::string(c.text).find('<') == std::string::npos)
            EXPECT_EQ(Expand(c.text, true, false), c.text) << c.text;
    }
}

TEST_F(ExpandVariablesTest, UnresolvablePartsStay) {
    // When full-path resolution fails, each part stays as written, in a single path and in each
    // field alike.
    m.fullPathFails = true;
    EXPECT_EQ(Expand("C:\\a\\..\\b.exe", true, true), "C:\\a\\..\\b.exe");
    EXPECT_EQ(Expand("|..\\a|b|", true, true), "|..\\a|b|");
}

}  // namespace
