// The trace channel against a real viewer window: the harness's receiver
// in this process, and the kvtrace tool as a separate process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/harness.h"
#include "util/trace/trace_channel.h"
#include "util/trace/trace_protocol.h"

namespace {

using namespace kv::test;

// Bounds every wait on the kvtrace tool in this file: its ready file, its exit and the option
// runs.
constexpr unsigned kStartMs = 60000;  // a process start under emulation is slow

// Each test needs to know which viewer window the channel will find.
bool NoViewerWindow() { return FindWindowA(kv::TraceViewerClass, nullptr) == nullptr; }

// 128 + 128 + 44 = 300 characters, in three runs of different letters, so a wrong split or reorder
// shows in the comparison of the received pieces.
std::string Line300() { return std::string(128, 'a') + std::string(128, 'b') + std::string(44, 'c'); }

TEST(TraceViewer, LongLineArrivesAsThreeMessages) {
    kv::TraceStartup();
    // The channel sends to whichever window of the viewer class it finds, so no other viewer may
    // be up; the next check confirms it finds this receiver's window.
    ASSERT_TRUE(NoViewerWindow());
    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());
    ASSERT_EQ(FindWindowA(kv::TraceViewerClass, nullptr), viewer.Window());

    kv::TraceLine(Line300());
    // The send is synchronous: the text is there when TraceLine returns.
    const std::vector<std::string> expected = {std::string(128, 'a'), std::string(128, 'b'),
                                               std::string(44, 'c') + "\r\n"};
    // Only the last piece carries the "\r\n" that TraceLine adds; Lines joins the pieces back into
    // the one 300-character line.
    EXPECT_EQ(viewer.Messages(), expected);
    EXPECT_EQ(viewer.Lines(), std::vector<std::string>{Line300()});
}

// In Win32 atom names, a '#' followed by digits stands for an integer atom; each text here must
// still arrive as the literal characters.
TEST(TraceViewer, TextThatLooksLikeAnIntegerAtomArrivesUnchanged) {
    ASSERT_TRUE(NoViewerWindow());
    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());

    // The cases cover leading zeros, zero, a value beyond 16 bits (70000), a bare '#', a '#' that
    // is not first, and letters after '#'.
    const std::string cases[] = {"#0042", "#0", "#70000", "#12", "#", "\x01#5", "#abc"};
    for (const std::string& text : cases) {
        // Cleared per case so Text holds only this case's bytes; TraceWrite adds no line end and
        // TraceFlush pushes the unfinished text out, so Text must equal the input exactly.
        viewer.Clear();
        kv::TraceWrite(text);
        kv::TraceFlush();
        EXPECT_EQ(viewer.Text(), text);
    }
}

TEST(TraceViewer, NoViewerWindowMeansNoEffect) {
    ASSERT_TRUE(NoViewerWindow());
    // Content and existence are taken before the writes, so the test holds whether or not the
    // debug file was already there.
    const std::string before = ReadWholeFile(kv::DebugFileName());
    const bool existed = FileExists(kv::DebugFileName());
    for (int i = 0; i < 20; ++i) kv::TraceLine("nobody listens " + std::to_string(i));
    kv::TraceLine(Line300());
    kv::TraceWrite("unfinished");
    kv::TraceFlush();
    EXPECT_EQ(FileExists(kv::DebugFileName()), existed);
    EXPECT_EQ(ReadWholeFile(kv::DebugFileName()), before);
}

// After the first receiver's scope ends, its class must no longer be found, and a second receiver
// can take the name and receive lines.
TEST(TraceViewer, ReceiverStopsCleanlyAndFreesTheClassName) {
    ASSERT_TRUE(NoViewerWindow());
    {
        TraceReceiver first;
        ASSERT_TRUE(first.Ready());
    }
    EXPECT_TRUE(NoViewerWindow());
    TraceReceiver second;
    ASSERT_TRUE(second.Ready());
    kv::TraceLine("to the second");
    EXPECT_TRUE(second.WaitFor("to the second\r\n", 1000));
}

class KvTraceTool : public ::testing::Test {
protected:
    // Starts kvtrace writing to out.txt and waits until its window exists.
    void StartViewer(const std::string& extra = std::string()) {
        ASSERT_TRUE(dir.Valid());
        ASSERT_TRUE(NoViewerWindow());
        // The tool is started with an output file and a ready file; the window is looked up only
        // after the ready file appears.
        const std::string cmd = QuoteArg(ToolPath("kvtrace")) + " --out " + QuoteArg(dir.File("out.txt")) +
                                " --ready " + QuoteArg(dir.File("ready.txt")) + extra;
        ASSERT_TRUE(viewer.Start(cmd)) << cmd;
        ASSERT_TRUE(WaitForFile(dir.File("ready.txt"), kStartMs));
        window = FindTopWindow(kv::TraceViewerClass, 5000);
        ASSERT_NE(window, nullptr);
    }

    TempDir dir;
    ChildProcess viewer;
    HWND window = nullptr;
};

TEST_F(KvTraceTool, WritesEveryTextToItsFile) {
    StartViewer();
    kv::TraceLine("hello from the test");
    kv::TraceLine(Line300());
    kv::TraceWrite("#0042");
    kv::TraceFlush();

    PostMessageA(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.Wait(kStartMs));
    // Set to 99 first so a value ExitCode never wrote cannot pass as 0.
    uint32_t code = 99;
    ASSERT_TRUE(viewer.ExitCode(code));
    EXPECT_EQ(code, 0u);
    // Each TraceLine ends in "\r\n" and the TraceWrite text does not; the 300-character line
    // arrives in one piece in the file even though it was sent as three messages.
    EXPECT_EQ(ReadWholeFile(dir.File("out.txt")), "hello from the test\r\n" + Line300() + "\r\n#0042");
}

TEST_F(KvTraceTool, QuitsAfterTheGivenSeconds) {
    // No close is posted: the tool must end by itself after one second and exit with 0.
    StartViewer(" --seconds 1");
    ASSERT_TRUE(viewer.Wait(kStartMs));
    uint32_t code = 99;
    ASSERT_TRUE(viewer.ExitCode(code));
    EXPECT_EQ(code, 0u);
}

TEST(KvTraceOptions, HelpAndBadOptions) {
    // Exit code 0 for --help and 2 for an unknown option, a missing value, a zero and a
    // non-numeric value.
    struct Case { std::string args; uint32_t code; } cases[] = {
        {" --help", 0}, {" --bogus", 2}, {" --seconds", 2}, {" --seconds 0", 2}, {" --seconds x", 2},
    };
    for (const auto& c : cases) {
        uint32_t code = 99;
        ASSERT_TRUE(RunProcess(QuoteArg(ToolPath("kvtrace")) + c.args, "", kStartMs, code)) << c.args;
        EXPECT_EQ(code, c.code) << c.args;
    }
}

}  // namespace
