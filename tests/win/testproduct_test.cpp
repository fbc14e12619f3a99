// The test product against the contract the update tests rely on: its
// start record and version, each way of shutting it down and each way of
// resisting it, and the args file a restarted product reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/standard_boxes_win.h"
#include "harness/harness.h"
#include "harness/product_record.h"

namespace {

using namespace kv::test;

constexpr unsigned kRunMs = 60000;  // a process start under emulation is slow
// How long a box the product must not count stays up: many of its looks
// (one every 20 ms).
constexpr unsigned kQuestionUpMs = 1000;
const char kProductClass[] = "KvTestProduct";

std::string LocalNow() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char text[32];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds);
    return text;
}

// The record lines of one process, once `done` holds for them (or at the
// deadline).
std::vector<ProductEvent> WaitForEvents(const std::string& record, DWORD pid,
                                        const std::function<bool(const std::vector<ProductEvent>&)>& done) {
    std::vector<ProductEvent> events;
    WaitUntil(kRunMs, [&] {
        events = EventsOf(ReadProductEvents(record), pid);
        return done(events);
    });
    return events;
}

bool HasLine(const std::vector<ProductEvent>& events, const std::string& summaryPart) {
    return (" " + EventSummary(events) + " ").find(" " + summaryPart + " ") != std::string::npos;
}

// A started product with its window up and its start recorded.
struct RunningProduct {
    ChildProcess process;
    HWND window = nullptr;
    std::string record;

    bool Start(const std::string& exe, const std::string& switches, const std::string& recordPath) {
        record = recordPath;
        std::string cmd = QuoteArg(exe) + " /TP_RECORD=" + recordPath + " /TP_LIFEMS=" + std::to_string(5 * kRunMs);
        if (!switches.empty()) cmd += " " + switches;
        if (!process.Start(cmd)) return false;
        window = WaitForTopLevelWindow(kProductClass, kRunMs, process.Pid());
        return window != nullptr;
    }
    std::vector<ProductEvent> WaitFor(const std::string& summaryPart) {
        return WaitForEvents(record, process.Pid(),
                             [&](const std::vector<ProductEvent>& e) { return HasLine(e, summaryPart); });
    }
    std::string Summary() { return EventSummary(EventsOf(ReadProductEvents(record), process.Pid())); }
};

TEST(TestProduct, BothVersionsRecordTheirStartAndVersion) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string record = dir.File("record.txt");
    struct Case {
        const char* tool;
        const char* version;
    };
    const Case cases[] = {{"testproduct", "1.0.0.0"}, {"testproduct2", "2.0.0.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const std::string before = LocalNow();
        RunningProduct p;
        ASSERT_TRUE(p.Start(ToolPath(c.tool), "/extra", record));
        const std::vector<ProductEvent> events = p.WaitFor("Start");
        ASSERT_FALSE(events.empty());
        const ProductEvent& start = events[0];
        EXPECT_EQ(start.Get("version"), c.version);
        EXPECT_EQ(ControlText(p.window), std::string("Test product ") + c.version);
        EXPECT_EQ(start.Get("exe"), ToolPath(c.tool));
        const std::string cmdline = start.Get("cmdline");
        EXPECT_NE(cmdline.find(ToolPath(c.tool)), std::string::npos) << cmdline;
        EXPECT_NE(cmdline.find(" /TP_RECORD=" + record + " "), std::string::npos) << cmdline;
        EXPECT_EQ(cmdline.substr(cmdline.size() - 7), " /extra") << cmdline;
        EXPECT_EQ(start.Get("argsfile"), "");
        // Local time, between the test's clock before the start and now.
        const std::string time = start.Get("time");
        EXPECT_EQ(time.size(), 23u) << time;
        EXPECT_LE(before.substr(0, 19), time.substr(0, 19));
        EXPECT_LE(time, LocalNow());

        ASSERT_TRUE(PostMessageA(p.window, WM_CLOSE, 15, 255));
        ASSERT_TRUE(p.process.Wait(kRunMs));
        EXPECT_EQ(p.Summary(), "Start Close:accepted End:close");
    }
    // Appended: both starts are in the one file, in order.
    std::vector<std::string> versions;
    for (const ProductEvent& e : ReadProductEvents(record))
        if (e.event == "Start") versions.push_back(e.Get("version"));
    EXPECT_EQ(versions, (std::vector<std::string>{"1.0.0.0", "2.0.0.0"}));
}

// One shut-down request after another, as the update's methods send them.
enum class Ask { Close, Quit, ThreadQuit, Terminate };
struct ShutCase {
    const char* name;
    const char* switches;
    std::vector<Ask> asks;  // all but the last are resisted
    const char* summary;    // the whole record of the process
};
void PrintTo(const ShutCase& c, std::ostream* os) { *os << c.name; }

class ProductShutDown : public ::testing::TestWithParam<ShutCase> {};

TEST_P(ProductShutDown, ResistsWhatItIsToldAndEndsOtherwise) {
    const ShutCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    RunningProduct p;
    ASSERT_TRUE(p.Start(ToolPath("testproduct"), c.switches, dir.File("record.txt")));
    ASSERT_FALSE(p.WaitFor("Start").empty());
    for (size_t i = 0; i < c.asks.size(); ++i) {
        const bool last = i + 1 == c.asks.size();
        switch (c.asks[i]) {
        case Ask::Close:
            ASSERT_TRUE(PostMessageA(p.window, WM_CLOSE, 15, 255));
            p.WaitFor(last ? "Close:accepted" : "Close:ignored");
            break;
        case Ask::Quit:
            // As the agent posts it: to the product's window.
            ASSERT_TRUE(PostMessageA(p.window, WM_QUIT, 15, 255));
            p.WaitFor(last ? "Quit:accepted" : "Quit:ignored");
            break;
        case Ask::ThreadQuit:
            ASSERT_TRUE(PostThreadMessageA(GetWindowThreadProcessId(p.window, nullptr), WM_QUIT, 7, 0));
            p.WaitFor(last ? "Quit:accepted" : "Quit:ignored");
            break;
        case Ask::Terminate:
            ASSERT_TRUE(p.process.Terminate(0));
            break;
        }
        if (!last) {
            // Resisted: still running and still serving its window.
            EXPECT_TRUE(p.process.Running()) << i;
            DWORD_PTR answer = 0;
            EXPECT_TRUE(SendMessageTimeoutA(p.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer)) << i;
        }
    }
    EXPECT_TRUE(p.process.Wait(kRunMs));
    EXPECT_EQ(p.Summary(), c.summary);
    const std::vector<ProductEvent> events = EventsOf(ReadProductEvents(p.record), p.process.Pid());
    for (const ProductEvent& e : events) {
        if (e.event == "Close") {
            EXPECT_EQ(e.Get("wparam"), "15");
            EXPECT_EQ(e.Get("lparam"), "255");
        }
    }
}

const ShutCase kShutCases[] = {
    {"close_accepted", "", {Ask::Close}, "Start Close:accepted End:close"},
    {"quit_accepted", "", {Ask::Quit}, "Start Quit:accepted End:quit"},
    {"close_ignored_then_quit", "/TP_NOCLOSE", {Ask::Close, Ask::Close, Ask::Quit},
     "Start Close:ignored Close:ignored Quit:accepted End:quit"},
    {"quit_ignored_then_close", "/TP_NOQUIT", {Ask::Quit, Ask::ThreadQuit, Ask::Close},
     "Start Quit:ignored Quit:ignored Close:accepted End:close"},
    {"both_ignored_then_terminated", "/TP_NOCLOSE /TP_NOQUIT", {Ask::Close, Ask::Quit, Ask::Terminate},
     "Start Close:ignored Quit:ignored"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProductShutDown, ::testing::ValuesIn(kShutCases),
                         [](const ::testing::TestParamInfo<ShutCase>& p) { return p.param.name; });

TEST(TestProduct, StaysThroughTwoAnsweredBoxesAndExitsWhenTheThirdShows) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    RunningProduct p;
    ASSERT_TRUE(p.Start(ToolPath("testproduct"), "/TP_BOXES=2", dir.File("record.txt")));
    ASSERT_FALSE(p.WaitFor("Start").empty());
    {
        // A question shows before its buttons are made: its Yes alone,
        // here kept up for many of the product's looks, is no request to
        // close it.
        WorkerThread question([] {
            kv::ShowWarning(kv::kBoxWithHeading, "Install the update now?", "", 0, DEFAULT_CHARSET,
                            "|&Yes|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
        });
        ASSERT_TRUE(question.Started());
        ASSERT_NE(WaitForTopLevelWindow("KMsgBox", kRunMs, GetCurrentProcessId()), nullptr);
        Sleep(kQuestionUpMs);
        ASSERT_TRUE(CloseTopLevelWindows("KMsgBox", GetCurrentProcessId(), kRunMs));
        EXPECT_TRUE(question.Wait(kRunMs));
        EXPECT_EQ(p.Summary(), "Start");
    }
    for (int box = 1; box <= 3; ++box) {
        SCOPED_TRACE(box);
        // The agent's attention box, here from this process.
        WorkerThread worker([] {
            kv::ShowWarning(kv::kBoxWithHeading, "Please close <B>testproduct.exe</B> to go on with the update.");
        });
        ASSERT_TRUE(worker.Started());
        const HWND shown = WaitForTopLevelWindow("KMsgBox", kRunMs, GetCurrentProcessId());
        ASSERT_NE(shown, nullptr);
        p.WaitFor("Box:" + std::to_string(box));
        if (box < 3) {
            EXPECT_TRUE(p.process.Running());
        } else {
            // The third box: the product goes while the box is still up.
            EXPECT_TRUE(p.process.Wait(kRunMs));
            EXPECT_TRUE(IsWindow(shown));
        }
        ASSERT_TRUE(CloseTopLevelWindows("KMsgBox", GetCurrentProcessId(), kRunMs));
        EXPECT_TRUE(worker.Wait(kRunMs));
    }
    EXPECT_EQ(p.Summary(), "Start Box:1 Box:2 Box:3 End:box");
}

TEST(TestProduct, LifetimeEndsIt) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    ChildProcess p;
    const std::string record = dir.File("record.txt");
    ASSERT_TRUE(p.Start(QuoteArg(ToolPath("testproduct")) + " /TP_LIFEMS=50 /TP_RECORD=" + record));
    ASSERT_TRUE(p.Wait(kRunMs));
    EXPECT_EQ(EventSummary(EventsOf(ReadProductEvents(record), p.Pid())), "Start End:lifetime");
}

// A restarted product gets no arguments: the args file beside it supplies
// the switches, and a switch on the command line wins over the file's.
TEST(TestProduct, ArgsFileBesideTheProgram) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string folder = dir.File("Target Dir");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string exe = folder + "\\testproduct.exe";
    ASSERT_TRUE(CopyFileTo(ToolPath("testproduct2"), exe));
    const std::string fileRecord = dir.File("from file.txt");
    const std::string lineRecord = dir.File("from line.txt");
    ASSERT_TRUE(WriteWholeFile(folder + "\\testproduct.args", "/TP_RECORD=" + fileRecord + "\r\n/TP_NOCLOSE\r\n"));

    // The agent's way: the bare path, quoted, nothing after it.
    RunningProduct bare;
    bare.record = fileRecord;
    ASSERT_TRUE(bare.process.Start(QuoteArg(exe)));
    bare.window = WaitForTopLevelWindow(kProductClass, kRunMs, bare.process.Pid());
    ASSERT_NE(bare.window, nullptr);
    const std::vector<ProductEvent> events = bare.WaitFor("Start");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].Get("version"), "2.0.0.0");
    EXPECT_EQ(events[0].Get("exe"), exe);
    EXPECT_EQ(events[0].Get("argsfile"), "/TP_RECORD=" + fileRecord + "  /TP_NOCLOSE");
    ASSERT_TRUE(PostMessageA(bare.window, WM_CLOSE, 15, 255));
    bare.WaitFor("Close:ignored");
    ASSERT_TRUE(PostMessageA(bare.window, WM_QUIT, 15, 255));
    EXPECT_TRUE(bare.process.Wait(kRunMs));
    EXPECT_EQ(bare.Summary(), "Start Close:ignored Quit:accepted End:quit");

    ChildProcess other;
    ASSERT_TRUE(other.Start(QuoteArg(exe) + " /TP_RECORD=" + lineRecord + " /TP_LIFEMS=10"));
    ASSERT_TRUE(other.Wait(kRunMs));
    EXPECT_EQ(EventSummary(EventsOf(ReadProductEvents(lineRecord), other.Pid())), "Start End:lifetime");
    EXPECT_EQ(EventsOf(ReadProductEvents(fileRecord), other.Pid()).size(), 0u);
}

}  // namespace
