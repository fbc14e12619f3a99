// The setup flow's scope under the real main window loop: when the flow
// ends, its temporary folder goes and the loop ends; a window closed
// meanwhile leaves the folder to the flow.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"
#include "inet/download_abort.h"
#include "setup/stub_setup.h"
#include "setup/temp_folder.h"
#include "util/files/file_exists.h"
#include "util/files/file_write.h"
#include "util/trace/trace_channel.h"
#include "window/main_window.h"
#include "window/main_window_win.h"

namespace {

using namespace kv::test;

// Longest a loop may run before the test ends it from outside.
constexpr UINT kLoopDeadlineMs = 30000;

// What a flow saw while it ran, for the test to check after the loop.
struct FlowRecord {
    int runs = 0;
    std::string folder;
    bool folderMade = false;
    bool folderStayedAfterClose = false;
};
FlowRecord g_record;
bool g_deadlinePassed = false;

// Enters the flow, leaves a file in its folder, and returns.
void EnterFlow(const kv::SetupFlowScope& flow) {
    ++g_record.runs;
    g_record.folder = flow.TempFolder();
    g_record.folderMade = !g_record.folder.empty() && kv::FolderExists(g_record.folder);
    kv::WriteFileText(g_record.folder + "\\Engine.exe", "x", 0, false);
}

// Enters the flow and ends it with files in its folder.
void ReturningFlow() {
    const kv::SetupFlowScope flow;
    EnterFlow(flow);
}

// The user closes the window twice while the flow runs: the window goes,
// the folder stays until the flow is done with it.
void ClosedWindowFlow() {
    const kv::SetupFlowScope flow;
    EnterFlow(flow);
    SendMessageA(kv::MainWindowHandle(), WM_CLOSE, 0, 0);
    SendMessageA(kv::MainWindowHandle(), WM_CLOSE, 0, 0);
    g_record.folderStayedAfterClose = kv::FileExists(g_record.folder + "\\Engine.exe");
}

void CALLBACK OnDeadline(HWND, UINT, UINT_PTR, DWORD) {
    g_deadlinePassed = true;
    PostQuitMessage(0);
}

class SetupFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        kv::TraceStartup();
        g_record = FlowRecord();
        g_deadlinePassed = false;
        // The first close then only asks transfers to stop.
        kv::ClearDownloadAbortFlag();
    }
    void TearDown() override {
        if (const HWND window = kv::MainWindowHandle()) DestroyWindow(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        kv::SetMainWindowHooks(kv::MainWindowHooks());
    }

    // Runs the stub's main window with `flow` on its timer; true when the
    // loop ended by itself before the deadline.
    static bool RunLoop(const std::string& className, void (*flow)()) {
        kv::MainWindowHooks hooks;
        hooks.onTimer = flow;
        kv::SetMainWindowHooks(hooks);
        const UINT_PTR deadline = SetTimer(nullptr, 0, kLoopDeadlineMs, OnDeadline);
        std::string failure;
        const bool ran = kv::RunMainWindow(className, kv::MainWindowLook(), failure);
        KillTimer(nullptr, deadline);
        EXPECT_TRUE(ran) << failure;
        return !g_deadlinePassed;
    }
};

TEST_F(SetupFlowTest, AFlowThatEndsEndsTheLoopAndRemovesTheFolder) {
    EXPECT_TRUE(RunLoop("KvSetupFlowEndTest", ReturningFlow));
    EXPECT_EQ(g_record.runs, 1);
    EXPECT_TRUE(g_record.folderMade) << g_record.folder;
    EXPECT_FALSE(kv::FolderExists(g_record.folder)) << g_record.folder;
}

TEST_F(SetupFlowTest, AWindowClosedDuringTheFlowLeavesTheFolderToTheFlow) {
    EXPECT_TRUE(RunLoop("KvSetupFlowCloseTest", ClosedWindowFlow));
    EXPECT_EQ(g_record.runs, 1);
    EXPECT_TRUE(g_record.folderMade) << g_record.folder;
    EXPECT_TRUE(g_record.folderStayedAfterClose);
    EXPECT_FALSE(kv::FolderExists(g_record.folder)) << g_record.folder;
}

TEST(ScopedTempFolder, RemovesItsFolderUnlessKeptAndHandsItOnWhenMoved) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const auto made = [&](const char* name) {
        const std::string folder = dir.File(name);
        EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        EXPECT_TRUE(kv::WriteFileText(folder + "\\file", "x", 0, false));
        return folder;
    };
    const std::string removed = made("removed");
    const std::string kept = made("kept");
    const std::string moved = made("moved");
    {
        kv::ScopedTempFolder a(removed);
        kv::ScopedTempFolder b(kept);
        b.Keep();
        EXPECT_TRUE(b.Path().empty());
        kv::ScopedTempFolder c(moved);
        kv::ScopedTempFolder d(std::move(c));
        EXPECT_TRUE(c.Path().empty());
        {
            const kv::ScopedTempFolder gone = std::move(c);  // owns nothing
        }
        EXPECT_TRUE(kv::FileExists(moved + "\\file"));
        EXPECT_EQ(d.Path(), moved);
    }
    EXPECT_FALSE(kv::FolderExists(removed));
    EXPECT_TRUE(kv::FileExists(kept + "\\file"));
    EXPECT_FALSE(kv::FolderExists(moved));
}

}  // namespace
