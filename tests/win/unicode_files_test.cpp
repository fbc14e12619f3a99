// Files and folders whose paths hold letters outside the ANSI code page,
// and paths longer than the system's classic limit, through the
// library's file calls: every path UTF-8, reaching the system as wide
// text. Checked against the system's own wide calls (the harness).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "harness/harness.h"
#include "util/files/delete_files.h"
#include "util/files/file_exists.h"
#include "util/files/file_ops.h"
#include "util/files/file_read.h"
#include "util/files/file_write.h"
#include "util/files/ini.h"
#include "util/files/short_path.h"
#include "util/text/encoding.h"

namespace {

using namespace kv::test;

// "Łódź 陈"
const std::string kName = "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE9\x99\x88";

class UnicodeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        folder_ = dir_.File(kName);
    }
    TempDir dir_;
    std::string folder_;
};

TEST_F(UnicodeFiles, FoldersAndFilesAreMadeReadMovedAndDeletedUnderTheirExactNames) {
    const std::string nested = folder_ + "\\" + kName;
    ASSERT_TRUE(kv::MakeFolderWithParents(nested));
    // The system shows the very name, not '?' stand-ins.
    EXPECT_EQ(ListFolder(dir_.Path()), std::vector<std::string>{kName});
    EXPECT_TRUE(kv::FolderExists(nested));

    const std::string file = nested + "\\" + kName + ".txt";
    ASSERT_TRUE(kv::WriteFileText(file, "contents", 0, false));
    EXPECT_EQ(ReadWholeFile(file), "contents");
    EXPECT_TRUE(kv::FileExists(file));
    EXPECT_EQ(kv::FileSizeByName(file), 8);
    EXPECT_EQ(kv::ReadFilePart(file, 4, 4), "ents");

    const std::string copy = folder_ + "\\copy " + kName;
    ASSERT_TRUE(kv::CopyFileOver(file, copy));
    ASSERT_TRUE(kv::MoveFileOver(copy, copy + ".moved"));
    EXPECT_EQ(ReadWholeFile(copy + ".moved"), "contents");
    EXPECT_FALSE(kv::FileExists(copy));
    ASSERT_TRUE(kv::DeleteFileAt(copy + ".moved"));

    ASSERT_TRUE(kv::DeleteTree(folder_, true));
    EXPECT_FALSE(kv::FolderExists(folder_));
    EXPECT_TRUE(ListFolder(dir_.Path()).empty());
}

TEST_F(UnicodeFiles, PathsThatAreNotUtf8AreRefusedNotGuessed) {
    // The 8-bit (ANSI) bytes of "Łódź" where UTF-8 is due: nothing is
    // made under a name that might stand for another.
    const std::string ansi = dir_.File("\xA3\xF3\x64\x9F");
    EXPECT_FALSE(kv::MakeFolderWithParents(ansi));
    EXPECT_FALSE(kv::WriteFileText(ansi + ".txt", "x", 0, false));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_TRUE(ListFolder(dir_.Path()).empty());
}

// Beyond MAX_PATH (260): the library's calls take the path whole.
TEST_F(UnicodeFiles, PathsLongerThanTheClassicLimitWork) {
    std::string deep = folder_;
    while (deep.size() < 400) deep += "\\" + kName + " folder with a long name";
    ASSERT_TRUE(kv::MakeFolderWithParents(deep)) << GetLastError();
    EXPECT_TRUE(kv::FolderExists(deep));
    const std::string file = deep + "\\file.bin";
    ASSERT_TRUE(kv::WriteFileText(file, "long", 0, false));
    EXPECT_EQ(kv::ReadFilePart(file, 4, 0), "long");
    EXPECT_EQ(kv::FileSizeByName(file), 4);
    ASSERT_TRUE(kv::DeleteTree(folder_, true));
    EXPECT_FALSE(kv::FolderExists(folder_));
}

// An 8-bit settings file holds such a path in its short form; it reads
// back as a path naming the same folder.
TEST_F(UnicodeFiles, SettingsFilesStoreSuchPathsInTheirShortForm) {
    ASSERT_TRUE(kv::MakeFolderWithParents(folder_));
    const std::string ini = dir_.File("settings.ini");
    ASSERT_TRUE(kv::WriteIniPath(ini, "Directories", "TargetDir", folder_));
    const std::string stored = kv::ReadIniString(ini, "Directories", "TargetDir", "");
    EXPECT_TRUE(IsAscii(stored)) << stored;
    EXPECT_EQ(stored, ShortPath(folder_));
    const std::string read = kv::ReadIniPath(ini, "Directories", "TargetDir", "");
    EXPECT_EQ(LongPath(read), folder_);
    // A path the code page holds goes in as it is.
    ASSERT_TRUE(kv::WriteIniPath(ini, "Directories", "SharedDir", "C:\\Caf\xC3\xA9"));
    EXPECT_EQ(kv::ReadIniString(ini, "Directories", "SharedDir", ""), "C:\\Caf\xE9");
    EXPECT_EQ(kv::ReadIniPath(ini, "Directories", "SharedDir", ""), "C:\\Caf\xC3\xA9");
    // A path that does not exist has no short form: nothing is stored.
    EXPECT_FALSE(kv::WriteIniPath(ini, "Directories", "AuxiliaryDir", folder_ + "\\missing " + kName));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(kv::ReadIniString(ini, "Directories", "AuxiliaryDir", "none"), "none");
}

}  // namespace
