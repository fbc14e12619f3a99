// The setup's fresh temp folder under Wine: made with its parents, missing
// where nothing can be made, a stale one emptied without entering its
// links, refused when something other than a plain folder holds the name
// (a link is never followed, a file is never deleted), and, since Wine
// runs every process elevated, closed to
// everyone but Administrators and SYSTEM. Wine keeps no access list of
// its own (it shows one made from the host's file modes), so the
// descriptor is checked where it is handed to the system.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <ostream>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "import_hook.h"
#include "setup/temp_folder.h"
#include "util/files/folder_security_win.h"
#include "util/files/links.h"
#include "util/win/owners_win.h"

namespace kv {
// For the test's failure messages.
inline void PrintTo(FreshFolder verdict, std::ostream* os) {
    *os << (verdict == FreshFolder::Made ? "Made" : verdict == FreshFolder::Missing ? "Missing" : "Refused");
}
}  // namespace kv

namespace {

using namespace kv::test;
using kv::FreshFolder;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The access list of a descriptor in its text form ("D:P(...)..."); empty
// when there is none.
std::string DaclText(PSECURITY_DESCRIPTOR sd) {
    LPSTR text = nullptr;
    if (sd == nullptr ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorA(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                              nullptr))
        return std::string();
    const std::string result(text);
    LocalFree(text);
    return result;
}

// AdminsOnlyWriteSddl as the system writes it back.
std::string ExpectedDaclText() {
    const kv::SecurityDescriptor sd = kv::AdminsOnlyWriteDescriptor();
    return DaclText(sd.get());
}

// What the code under test hands the system while the recorders are in.
struct Recorded {
    std::string folder;      // the one folder whose calls are kept
    bool created = false;    // CreateDirectoryW was called for it
    std::string createDacl;  // with this access list ("" for none)
    std::vector<std::string> appliedDacls;  // SetSecurityInfo on any handle
};
Recorded g_recorded;
void* g_realCreateDirectoryW = nullptr;
void* g_realSetSecurityInfo = nullptr;

// The library makes every folder through the wide call.
BOOL WINAPI RecordingCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES sa) {
    if (path != nullptr && _stricmp(Utf8(path).c_str(), g_recorded.folder.c_str()) == 0) {
        g_recorded.created = true;
        g_recorded.createDacl = sa != nullptr ? DaclText(sa->lpSecurityDescriptor) : std::string();
    }
    using Fn = BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES);
    return reinterpret_cast<Fn>(g_realCreateDirectoryW)(path, sa);
}

DWORD WINAPI RecordingSetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                                      PSID group, PACL dacl, PACL sacl) {
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, dacl != nullptr, dacl, FALSE);
    if ((info & PROTECTED_DACL_SECURITY_INFORMATION) != 0)
        SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    g_recorded.appliedDacls.push_back((info & DACL_SECURITY_INFORMATION) != 0 ? DaclText(&sd) : std::string());
    using Fn = DWORD(WINAPI*)(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL);
    return reinterpret_cast<Fn>(g_realSetSecurityInfo)(handle, type, info, owner, group, dacl, sacl);
}

TEST(FreshTempFolder, MadeWithItsParents) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string folder = dir.File("a\\b\\SETUP_1");
    EXPECT_EQ(kv::MakeFreshTempFolder(folder), FreshFolder::Made);
    EXPECT_TRUE(kv::IsPlainFolder(folder));
    EXPECT_TRUE(ListFolder(folder).empty());
}

TEST(FreshTempFolder, MissingWhenNothingCanBeMadeThere) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    ASSERT_TRUE(WriteWholeFile(dir.File("file"), "a file, not a folder"));
    // No folder can be made below a file, and nothing is there.
    EXPECT_EQ(kv::MakeFreshTempFolder(dir.File("file\\SETUP_8")), FreshFolder::Missing);
    EXPECT_EQ(ReadWholeFile(dir.File("file")), "a file, not a folder");
}

TEST(FreshTempFolder, AStaleFolderIsEmptiedWithoutEnteringItsLinks) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string precious = dir.File("precious");
    ASSERT_TRUE(CreateDirectoryA(precious.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(precious + "\\precious.txt", "precious"));
    const std::string folder = dir.File("SETUP_2");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(folder + "\\Engine.exe", "old engine"));
    ASSERT_TRUE(WriteWholeFile(folder + "\\sub\\old.txt", "old"));
    ASSERT_TRUE(SetFileAttributesA((folder + "\\Engine.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(MakeHostLink(folder + "\\link", precious));

    EXPECT_EQ(kv::MakeFreshTempFolder(folder), FreshFolder::Made);
    EXPECT_TRUE(kv::IsPlainFolder(folder));
    EXPECT_FALSE(Exists(folder + "\\Engine.exe"));
    EXPECT_FALSE(Exists(folder + "\\sub"));
    // Windows removes the link; Wine can only keep it.
    const std::vector<std::string> left = ListFolder(folder);
    EXPECT_TRUE(left.empty() || (left == std::vector<std::string>{"link"} && kv::IsLink(folder + "\\link")));
    EXPECT_EQ(ListFolder(precious), std::vector<std::string>{"precious.txt"});
    EXPECT_EQ(ReadWholeFile(precious + "\\precious.txt"), "precious");
}

TEST(FreshTempFolder, RefusedWhenSomethingElseHoldsTheName) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string precious = dir.File("precious");
    const std::string empty = dir.File("empty");
    ASSERT_TRUE(CreateDirectoryA(precious.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(precious + "\\precious.txt", "precious"));
    const std::string linkToPrecious = dir.File("SETUP_3");
    const std::string linkToEmpty = dir.File("SETUP_4");
    const std::string file = dir.File("SETUP_5");
    ASSERT_TRUE(MakeHostLink(linkToPrecious, precious));
    ASSERT_TRUE(MakeHostLink(linkToEmpty, empty));
    ASSERT_TRUE(WriteWholeFile(file, "not a folder"));

    // Windows removes a link and makes the folder; Wine cannot remove one,
    // and then the folder is refused. Either way nothing goes through it.
    for (const std::string& link : {linkToPrecious, linkToEmpty}) {
        const FreshFolder verdict = kv::MakeFreshTempFolder(link);
        EXPECT_NE(verdict, FreshFolder::Missing) << link;
        EXPECT_EQ(verdict == FreshFolder::Made, kv::IsPlainFolder(link)) << link;
        EXPECT_EQ(verdict == FreshFolder::Refused, kv::IsLink(link)) << link;
    }
    EXPECT_EQ(ListFolder(precious), std::vector<std::string>{"precious.txt"});
    EXPECT_EQ(ReadWholeFile(precious + "\\precious.txt"), "precious");
    EXPECT_TRUE(ListFolder(empty).empty());
    EXPECT_TRUE(kv::IsPlainFolder(empty));

    // A file is not ours to delete.
    EXPECT_EQ(kv::MakeFreshTempFolder(file), FreshFolder::Refused);
    EXPECT_EQ(ReadWholeFile(file), "not a folder");
}

TEST(FreshTempFolder, ElevatedOnlyAdministratorsAndSystemMayWrite) {
    ASSERT_TRUE(kv::ProcessIsElevated()) << "Wine runs every process as an elevated administrator";
    const std::string expected = ExpectedDaclText();
    ASSERT_EQ(expected.rfind("D:P(", 0), 0u) << expected;

    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string fresh = dir.File("SETUP_6");
    const std::string stale = dir.File("SETUP_7");
    ASSERT_TRUE(CreateDirectoryA(stale.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(stale + "\\running.exe", "in use"));
    // A file held open without delete sharing: the stale folder cannot be
    // emptied (as when the relaunched copy runs from it).
    const kv::FileHandle held(CreateFileA((stale + "\\running.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);

    ImportHook create("kernel32.dll", "CreateDirectoryW", reinterpret_cast<void*>(&RecordingCreateDirectoryW));
    ImportHook apply("advapi32.dll", "SetSecurityInfo", reinterpret_cast<void*>(&RecordingSetSecurityInfo));
    ASSERT_TRUE(create.Installed());
    ASSERT_TRUE(apply.Installed());
    g_realCreateDirectoryW = create.Original();
    g_realSetSecurityInfo = apply.Original();

    g_recorded = Recorded();
    g_recorded.folder = fresh;
    EXPECT_EQ(kv::MakeFreshTempFolder(fresh), FreshFolder::Made);
    EXPECT_TRUE(g_recorded.created);
    EXPECT_EQ(g_recorded.createDacl, expected);
    EXPECT_TRUE(g_recorded.appliedDacls.empty());

    g_recorded = Recorded();
    g_recorded.folder = stale;
    EXPECT_EQ(kv::MakeFreshTempFolder(stale), FreshFolder::Made);
    EXPECT_EQ(ReadWholeFile(stale + "\\running.exe"), "in use");
    EXPECT_EQ(g_recorded.appliedDacls, std::vector<std::string>{expected});
}

}  // namespace
