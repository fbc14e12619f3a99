// The installed product around an update, on the test product under a
// folder with blanks: each shut-down method ends it or, resisted, gives up
// after its wait; the message-box method asks until the product has gone;
// the restart starts the program by its full path with a normal window.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "autoupdate/product_control_win.h"
#include "fresh_process.h"
#include "harness/harness.h"
#include "harness/product_record.h"
#include "util/process/process.h"
#include "window/main_window.h"

namespace {

using namespace kv::test;
using kv::ShutDownKind;

constexpr unsigned kRunMs = 60000;  // a process start under emulation is slow
constexpr unsigned kResistedWaitMs = 3000;
constexpr unsigned kBoxMs = 30000;
constexpr const char* kProductName = "Acme Ctl.exe";

class ProductControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        folder_ = dir_.File("Program Files");
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        folder_ += "\\Acme Pro";
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        product_ = folder_ + "\\" + kProductName;
        ASSERT_TRUE(CopyFileTo(ToolPath("testproduct"), product_));
        EndProducts();
    }
    void TearDown() override {
        CloseTopLevelWindows("KMsgBox", GetCurrentProcessId(), kBoxMs);
        EndProducts();
    }

    static void EndProducts() { EndProcesses(ProcessesNamed(kProductName), kRunMs); }

    // The switches of every start there: the record, a lifetime guard, `more`.
    void WriteArgs(const std::string& more) {
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\testproduct.args",
                                   "/TP_RECORD=" + Record() + " /TP_LIFEMS=" + std::to_string(kRunMs) + " " + more));
    }

    // Starts the product and waits for its window: a running product is
    // found by its window.
    void Start(const std::string& more) {
        WriteArgs(more);
        product_process_ = ChildProcess();  // the one before ends
        ASSERT_TRUE(product_process_.Start(QuoteArg(product_), folder_));
        ASSERT_NE(WaitForTopLevelWindow("KvTestProduct", kRunMs, product_process_.Pid()), nullptr);
        ASSERT_TRUE(kv::IsProcessRunning(product_));
    }

    std::string Record() const { return dir_.File("product.txt"); }

    // The record of the last started product, once it holds `events` lines.
    std::string Summary(size_t events) const {
        std::vector<ProductEvent> mine;
        WaitUntil(kRunMs, [&] {
            mine = EventsOf(ReadProductEvents(Record()), product_process_.Pid());
            return mine.size() >= events;
        });
        return EventSummary(mine);
    }

    TempDir dir_;
    std::string folder_;
    std::string product_;
    ChildProcess product_process_;
};

TEST_F(ProductControl, EachMethodEndsTheProductOrIsResisted) {
    const struct {
        const char* what;
        ShutDownKind method;
        const char* resist;
        bool ends;
        const char* record;
    } cases[] = {
        {"close", ShutDownKind::Close, "", true, "Start Close:accepted End:close"},
        {"close, resisted", ShutDownKind::Close, "/TP_NOCLOSE", false, "Start Close:ignored"},
        {"quit", ShutDownKind::Quit, "", true, "Start Quit:accepted End:quit"},
        {"quit, resisted", ShutDownKind::Quit, "/TP_NOQUIT", false, "Start Quit:ignored"},
        {"terminate", ShutDownKind::Terminate, "/TP_NOCLOSE /TP_NOQUIT", true, "Start"},
        {"don't shut down", ShutDownKind::DontShutDown, "", false, "Start"},
        {"an unknown method", ShutDownKind::Unknown, "", false, "Start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(DeleteFileA(Record().c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND);
        Start(c.resist);
        // A resisting product is given a short wait: the verdict is the same
        // as after the agent's full one, which outlasts the product's life.
        EXPECT_EQ(kv::ApplyShutDownMethod(product_, c.method, c.ends ? kRunMs : kResistedWaitMs), c.ends);
        if (c.ends) {
            ASSERT_TRUE(product_process_.Wait(kRunMs));
            EXPECT_FALSE(kv::IsProcessRunning(product_));
        } else {
            EXPECT_TRUE(product_process_.Running());
            EXPECT_TRUE(kv::IsProcessRunning(product_));
        }
        const std::string expected = c.record;
        EXPECT_EQ(Summary(size_t(std::count(expected.begin(), expected.end(), ' ')) + 1), expected);
    }
}

// The message-box method asks only while the agent's window lives; a
// window that an earlier test ran in this process has ended, so these run
// in a process of their own.
class ProductControlBoxes : public ProductControl {
protected:
    void SetUp() override {
        if (!InFreshRun("ProductControlBoxes")) GTEST_SKIP() << "runs in a fresh process of ProductControl";
        ASSERT_FALSE(kv::MainWindowEnded());
        ProductControl::SetUp();
    }
};

TEST_F(ProductControl, MessageBoxMethodInAFreshProcess) {
    EXPECT_TRUE(RunSuiteInFreshProcess("ProductControlBoxes", 5 * kRunMs));
}

TEST_F(ProductControlBoxes, MessageBoxMethodAsksAgainUntilTheProductHasGone) {
    // The user keeps the product open at the first two boxes; it goes when
    // the third shows, and that box still waits for its answer.
    Start("/TP_BOXES=2");
    WorkerThread asking([this] { kv::AskProductClosed(product_, "Please close <B>Acme Ctl.exe</B> to go on."); });
    ASSERT_TRUE(asking.Started());
    const char* const seen[] = {"Start Box:1", "Start Box:1 Box:2", "Start Box:1 Box:2 Box:3 End:box"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const HWND box = WaitForTopLevelWindow("KMsgBox", kBoxMs, GetCurrentProcessId());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(WaitUntil(kBoxMs, [&] { return ListButtons(box).size() == 1; }));
        EXPECT_NE(ControlText(FindChildOfClass(box, "RICHEDIT")).find("Please close Acme Ctl.exe to go on."),
                  std::string::npos);
        // The user answers once the product has seen the box; the third
        // one sees it go.
        EXPECT_EQ(Summary(size_t(n) + (n == 3 ? 2 : 1)), seen[n - 1]);
        if (n < 3) {
            EXPECT_TRUE(product_process_.Running());
        } else {
            ASSERT_TRUE(product_process_.Wait(kRunMs));
        }
        EXPECT_FALSE(asking.Wait(0));
        ASSERT_TRUE(ClickButton(ListButtons(box)[0].window));
        ASSERT_TRUE(WaitForWindowGone(box, kBoxMs));
    }
    ASSERT_TRUE(asking.Wait(kRunMs));
    EXPECT_TRUE(TopLevelWindows("KMsgBox", GetCurrentProcessId()).empty());
}

TEST_F(ProductControlBoxes, MessageBoxMethodAsksNothingWhenTheProductIsNotRunning) {
    WorkerThread asking([this] { kv::AskProductClosed(product_, "Please close it."); });
    ASSERT_TRUE(asking.Started());
    // A box would hold the thread; none comes.
    EXPECT_TRUE(asking.Wait(kBoxMs));
    EXPECT_TRUE(TopLevelWindows("KMsgBox", GetCurrentProcessId()).empty());
}

TEST_F(ProductControl, RestartStartsTheProgramByItsFullPathWithANormalWindow) {
    WriteArgs("");
    for (const std::string& path : {product_, "\"" + product_ + "\"", "  " + product_ + " "}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(DeleteFileA(Record().c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND);
        ASSERT_TRUE(kv::RestartProduct(path));
        std::vector<ProductEvent> events;
        ASSERT_TRUE(WaitUntil(kRunMs, [&] { return !(events = ReadProductEvents(Record())).empty(); }));
        ASSERT_EQ(events[0].event, "Start");
        EXPECT_EQ(events[0].Get("exe"), product_);
        EXPECT_EQ(events[0].Get("show"), "1");
        EXPECT_EQ(events[0].Get("cmdline"), "\"" + product_ + "\"");
        EndProducts();
    }
}

TEST_F(ProductControl, RestartStartsNothingByABareOrRelativeName) {
    WriteArgs("");
    char previous[MAX_PATH + 1] = {};
    ASSERT_GT(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    // Even from the product's own folder: a name alone is never searched for.
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
    const bool bare = kv::RestartProduct(kProductName);
    const bool relative = kv::RestartProduct(std::string(".\\") + kProductName);
    SetCurrentDirectoryA(previous);
    EXPECT_FALSE(bare);
    EXPECT_FALSE(relative);
    EXPECT_TRUE(ProcessesNamed(kProductName).empty());
    EXPECT_FALSE(FileExists(Record()));
}

}  // namespace
