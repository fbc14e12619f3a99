// The predictable temp folder name under Wine: "SETUP_" + a number from
// the file's time, which any process of the user can occupy first. A link
// planted there (under Wine a host symbolic link, which the system reports
// as a reparse point like a junction) must never be followed: neither the
// stale-folder removal, nor the extraction, nor the span copy may reach
// what it points at. Windows removes such a link and the setup goes on in
// a real folder; Wine has no call that removes a link itself (each acts on
// the target), so here the setup must refuse: nothing extracted, the
// damaged-setup box, exit 1603. A file at the name ends the same way.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "setup_e2e.h"
#include "util/files/file_exists.h"
#include "util/files/links.h"

namespace kv::test::setup {
namespace {

class SetupLinks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(receiver_.Ready()); }

    // Builds the package and names its temp folder, which must be free.
    void Build() {
        ASSERT_TRUE(pkg_.Build());
        exe_ = pkg_.spec.outputPath;
        folder_ = SetupFolderOf(exe_);
        ASSERT_EQ(GetFileAttributesA(folder_.c_str()), INVALID_FILE_ATTRIBUTES) << folder_ << " is taken";
    }

    // Runs the stub (`process` already started) to the damaged-setup box,
    // answers it and returns the exit code.
    uint32_t ExpectDamagedBox(StubRun& stub) {
        const HWND box = WaitForBox(stub.Pid(), kBoxMs);
        EXPECT_NE(box, nullptr);
        if (box == nullptr) return 0xDEADBEEF;
        EXPECT_EQ(ControlText(box), "Error");
        const std::string text = BoxText(box);
        EXPECT_NE(text.find("Bad CRC!"), std::string::npos) << text;
        EXPECT_TRUE(Answer(box, "&OK"));
        return stub.ExitCode();
    }

    SetupPackage pkg_;
    TraceReceiver receiver_;
    std::string exe_, folder_;
};

TEST_F(SetupLinks, ALinkAtTheNameIsNeverFollowed) {
    Build();
    const Precious precious(pkg_.Dir().File("precious"));
    const Planted planted(folder_);
    ASSERT_TRUE(MakeHostLink(folder_, precious.Path()));
    ASSERT_TRUE(kv::IsLink(folder_));

    StubRun stub;
    ASSERT_TRUE(stub.Start(exe_, pkg_.RecordSwitch(), pkg_.Dir().Path()));
    EXPECT_EQ(ExpectDamagedBox(stub), 1603u);
    EXPECT_FALSE(FileExists(pkg_.Record()));
    EXPECT_TRUE(receiver_.WaitFor(" ==== temp folder refused: " + folder_ + " ", 5000)) << receiver_.Text();
    precious.ExpectIntact();
    EXPECT_TRUE(kv::IsLink(folder_));
}

TEST_F(SetupLinks, AStaleFolderIsEmptiedWithoutEnteringItsLinks) {
    pkg_.spec.engineArgs = "/TE_EXIT=5";
    Build();
    const Precious precious(pkg_.Dir().File("precious"));
    const Planted planted(folder_);
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(folder_ + "\\stale.txt", "from an earlier run"));
    ASSERT_TRUE(MakeHostLink(folder_ + "\\link", precious.Path()));

    StubRun stub;
    ASSERT_TRUE(stub.Start(exe_, pkg_.RecordSwitch(), pkg_.Dir().Path()));
    EXPECT_EQ(stub.ExitCode(), 5u);
    const std::vector<EngineRun> runs = ReadEngineRuns(pkg_.Record());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Get("ExePath"), folder_ + "\\Engine.exe");
    const std::vector<std::string> files = runs[0].All("File");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].rfind("data.bin|", 0), 0u);
    EXPECT_EQ(files[1].rfind("Engine.exe|", 0), 0u);
    EXPECT_EQ(files[2].rfind("readme.txt|", 0), 0u);
    precious.ExpectIntact();
    // Gone on Windows; under Wine only the link that cannot be removed
    // is left.
    const std::vector<std::string> left = ListFolder(folder_);
    EXPECT_TRUE(!FolderExists(folder_) || left == std::vector<std::string>{"link"}) << left.size();
}

TEST_F(SetupLinks, AFileAtTheNameEndsTheSetupAsDamaged) {
    Build();
    const Planted planted(folder_);
    ASSERT_TRUE(WriteWholeFile(folder_, "someone else's file"));

    StubRun stub;
    ASSERT_TRUE(stub.Start(exe_, pkg_.RecordSwitch(), pkg_.Dir().Path()));
    EXPECT_EQ(ExpectDamagedBox(stub), 1603u);
    EXPECT_FALSE(FileExists(pkg_.Record()));
    EXPECT_EQ(ReadWholeFile(folder_), "someone else's file");
}

TEST_F(SetupLinks, TheSpanCopyIsNotMadeThroughALink) {
    // A spanned setup: the launcher would copy itself into the temp folder.
    ASSERT_TRUE(WriteWholeFile(pkg_.Dir().File("a.bin"), SetupPackage::Noise(600000, 1)));
    std::string stub;
    ASSERT_TRUE(ReadWholeFile(StubPath(), stub));
    pkg_.spec.inputs = {{pkg_.Dir().File("a.bin"), ""}};
    pkg_.spec.spanned = true;
    pkg_.spec.storeMode = pack::StoreMode::StoreAll;
    pkg_.spec.segmentSize = stub.size() + 280000;
    Build();
    ASSERT_GE(pkg_.written.size(), 3u);  // the launcher and two disks at least
    const Precious precious(pkg_.Dir().File("precious"));
    const Planted planted(folder_);
    ASSERT_TRUE(MakeHostLink(folder_, precious.Path()));

    StubRun launcher;
    ASSERT_TRUE(launcher.Start(exe_, pkg_.RecordSwitch(), pkg_.Dir().Path()));
    EXPECT_EQ(ExpectDamagedBox(launcher), 1603u);
    precious.ExpectIntact();
    EXPECT_EQ(receiver_.Text().find(" ==== span relaunch >>"), std::string::npos) << receiver_.Text();
    EXPECT_FALSE(FileExists(pkg_.Record()));
}

}  // namespace
}  // namespace kv::test::setup
