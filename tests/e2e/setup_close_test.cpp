// Closing the setup's window while it extracts, as a user does: the first
// close only asks a running download to stop; the second stops the
// extraction after the entry being written, the temp folder goes once
// nothing writes into it, no engine starts and the setup ends with 0, as
// for a user's No.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "setup_e2e.h"

namespace kv::test::setup {
namespace {

// Tens of MiB of incompressible bytes in many entries over several
// segment files.
constexpr int kFiles = 24;
constexpr size_t kFileSize = 1024 * 1024;
constexpr size_t kEntrySize = 256 * 1024;
constexpr uint64_t kSegmentSize = 8 * 1024 * 1024;

TEST(SetupClose, ASecondCloseDuringExtractionStopsItAndStartsNothing) {
    SetupPackage pkg;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "big" + std::to_string(i) + ".bin";
        ASSERT_TRUE(WriteWholeFile(pkg.Dir().File(name), SetupPackage::Noise(kFileSize, uint32_t(i + 1))));
        pkg.spec.inputs.push_back({pkg.Dir().File(name), ""});
    }
    pkg.spec.storeMode = pack::StoreMode::StoreAll;
    pkg.spec.maxEntrySize = kEntrySize;
    pkg.spec.segmentSize = kSegmentSize;
    ASSERT_TRUE(pkg.Build());
    ASSERT_GE(pkg.written.size(), 3u);
    const std::string exe = pkg.spec.outputPath;
    const std::string folder = SetupFolderOf(exe);
    std::string first, second;
    ASSERT_TRUE(ReadWholeFile(pkg.written[0], first));
    ASSERT_TRUE(ReadWholeFile(pkg.written[1], second));

    // The stub traces the end of each segment before it reads its blocks;
    // held there at the second segment, it is mid-extraction at a known
    // point, and the closes posted meanwhile wait for its next pump. The
    // first segment's line goes with it: the two segments may be of one
    // length.
    TraceReceiver receiver;
    ASSERT_TRUE(receiver.Ready());
    receiver.HoldAt("FileLen=" + std::to_string(first.size()) + "\r\nFileLen=" + std::to_string(second.size()) +
                        "\r\n",
                    kRunMs);
    StubRun stub;
    ASSERT_TRUE(stub.Start(exe, pkg.RecordSwitch(), pkg.Dir().Path()));
    ASSERT_TRUE(receiver.WaitHeld(kRunMs)) << receiver.Text();
    const HWND window = FindWindowA(exe.c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    // The bar has moved (one step per new file and per segment) and is
    // far from its end.
    ProgressState state;
    ASSERT_TRUE(ReadProgress(FindChildOfClass(window, "msctls_progress32"), state));
    EXPECT_GE(state.position, 2) << receiver.Text();
    EXPECT_LT(state.position, state.high);
    ASSERT_TRUE(FolderExists(folder));
    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    receiver.Release();

    // Until the stub ends: no box (a write into a folder taken away would
    // show one), and once the folder is gone it stays gone.
    bool folderGone = false, reappeared = false;
    const bool ended = WaitUntil(kRunMs, [&] {
        for (HWND box : TopLevelWindows(kBoxClass, stub.Pid())) {
            ADD_FAILURE() << "box: " << BoxText(box);
            PostMessageA(box, WM_CLOSE, 0, 0);
        }
        const bool exists = FolderExists(folder);
        if (!exists) folderGone = true;
        if (exists && folderGone) reappeared = true;
        return !stub.Process().Running();
    });
    ASSERT_TRUE(ended);
    EXPECT_EQ(stub.ExitCode(), 0u);
    EXPECT_FALSE(FileExists(pkg.Record())) << ReadWholeFile(pkg.Record());
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_FALSE(reappeared);
    EXPECT_TRUE(receiver.WaitFor(" ==== unpack result: stopped ====\r\n", 5000)) << receiver.Text();
}

}  // namespace
}  // namespace kv::test::setup
