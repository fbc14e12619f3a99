// What another program leaves at the self-delete batch's name is never
// run: a stale batch that can be removed is replaced and the program still
// removes itself; one that cannot be replaced (held open) is left alone
// and nothing runs at all.
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"
#include "util/files/delete_self.h"
#include "util/win/owners_win.h"

namespace {

using namespace kv::test;

constexpr unsigned kStartMs = 60000;
constexpr unsigned kVanishMs = 60000;
constexpr unsigned kQuietMs = 5000;  // long enough for a started batch to leave its mark

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct Plant {
    const char* name;
    bool readOnly;    // a stale batch marked read-only
    bool heldOpen;    // another program keeps it open against writing and deleting
    bool programGoes; // the program removes itself all the same
};

class SelfDeletePlanted : public ::testing::TestWithParam<Plant> {};

TEST_P(SelfDeletePlanted, APlantedBatchNeverRuns) {
    const Plant p = GetParam();
    TempDir root;
    ASSERT_TRUE(root.Valid());
    const std::string temp = root.File("tmp");
    const std::string app = root.File("app");
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(app.c_str(), nullptr));
    const std::string exe = app + "\\selfdelete.exe";
    ASSERT_TRUE(CopyFileTo(BuildDir() + "\\tests\\win\\kv_selfdelete.exe", exe));

    const std::string batch = temp + "\\" + kv::SelfDeleteBatchName;
    const std::string mark = root.File("planted-ran.txt");
    ASSERT_TRUE(WriteWholeFile(batch, "echo planted> \"" + mark + "\"\r\n"));
    if (p.readOnly) {
        ASSERT_TRUE(SetFileAttributesA(batch.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    kv::FileHandle hold;
    if (p.heldOpen) {
        hold.reset(CreateFileA(batch.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(hold.valid());
    }

    ChildProcess child;
    {
        const EnvOverride tmp("TMP", temp);
        const EnvOverride tempVar("TEMP", temp);
        ASSERT_TRUE(child.Start(QuoteArg(exe) + " 0 0 0", app));
    }
    ASSERT_TRUE(child.Wait(kStartMs));

    if (p.programGoes) {
        const Deadline vanish(kVanishMs);
        while ((Exists(exe) || Exists(batch)) && !vanish.Passed()) Sleep(50);
        EXPECT_FALSE(Exists(exe)) << "the program did not remove itself";
        EXPECT_FALSE(Exists(batch));
    } else {
        Sleep(kQuietMs);
        hold.close();
        EXPECT_TRUE(Exists(batch));
    }
    EXPECT_FALSE(Exists(mark)) << "the planted batch ran";
    if (p.readOnly) SetFileAttributesA(batch.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Plants, SelfDeletePlanted,
                         ::testing::Values(Plant{"ReadOnly", true, false, true},
                                           Plant{"HeldOpen", false, true, false}),
                         [](const ::testing::TestParamInfo<Plant>& plant) { return std::string(plant.param.name); });

}  // namespace
