// The entry sequence of the real stub under Wine: channel lines, the run
// log of an agent package, the single-instance test and the role choice.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <sstream>

#include "harness/harness.h"
#include "kvpack/kvpack.h"
#include "window/private_messages.h"

namespace kv::test {
namespace {

// Sixty seconds: the bound for every wait of a run, whether for the process to end, for the
// agent's window, or for the relaunched copy to disappear.
constexpr unsigned kRunMs = 60000;

// What one run yields; `ended` is true only when the process ended within the bound and its exit
// code could be read, and `pid` is the number that begins each of its channel lines.
struct StubResult {
    bool ended = false;
    uint32_t exitCode = 0;
    DWORD pid = 0;
    std::string trace;
};

class EntryTest : public ::testing::Test {
protected:
    // Every package built by MakePackage carries readme.txt, so the file must exist before the
    // first build.
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        ASSERT_TRUE(receiver_.Ready());
        ASSERT_TRUE(WriteWholeFile(dir_.File("readme.txt"), "sample product file\r\n"));
    }

    // Builds a package around the real stub under the given file name.
    std::string MakePackage(const std::string& name, const std::function<void(pack::PackageSpec&)>& tweak = {}) {
        pack::PackageSpec spec;
        spec.stubPath = StubPath();
        spec.outputPath = dir_.File(name);
        spec.inputs.push_back({dir_.File("readme.txt"), ""});
        // The tweak runs after the defaults, so it can replace any of them or add more inputs.
        if (tweak) tweak(spec);
        std::string error;
        // EXPECT rather than ASSERT because the function returns a value; a failed build still
        // returns the path, and the run that follows then fails.
        EXPECT_TRUE(pack::BuildPackage(spec, error)) << error;
        return spec.outputPath;
    }

    // With the agent name "Agent.exe", a package written as X_Agent.exe takes the X_ role and one
    // written as Agent.exe takes the plain role.
    static void MakeAgent(pack::PackageSpec& spec, bool log) {
        spec.isAutoUpdateProgram = 1;
        spec.agentLog = log;
        spec.update.agentExeName = "Agent.exe";
    }

    // Runs the stub to its end. An X_ agent stays resident: with
    // `stopAgent` it is told to end once its window is up.
    StubResult Run(const std::string& exe, const std::string& args, bool stopAgent = false) {
        // Cleared so that the trace holds only this run's lines.
        receiver_.Clear();
        StubResult r;
        ChildProcess p;
        const std::string commandLine = QuoteArg(exe) + (args.empty() ? "" : " " + args);
        // On a failed start the result keeps `ended` false and `pid` 0, so callers that assert
        // `ended` fail.
        if (!p.Start(commandLine, dir_.Path())) return r;
        r.pid = p.Pid();
        if (stopAgent) {
            // Limited to the child's pid so that a ClassWindow of the same class, created in the
            // test process, is not the one told to stop.
            const HWND agent = WaitForTopLevelWindow(".AutoUpdate.X_Agent", kRunMs, p.Pid());
            if (agent != nullptr) PostMessageA(agent, wm_ShutDown, 0, 0);  // ends at its next tick
        }
        r.ended = p.Wait(kRunMs) && p.ExitCode(r.exitCode);
        // The last line is sent before the process ends.
        receiver_.WaitFor(" ==== STUB END ====> ", 5000);
        r.trace = receiver_.Text();
        return r;
    }

    std::vector<std::string> LogMessages(const std::string& logPath, const std::string& prefix) {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(logPath, text)) << logPath;
        std::vector<std::string> messages;
        // A date, a time, then at least five characters that end in digits. For example, in
        // "12/31/99 23:59:59  1234 X DoRunStubWin() --- Start", the shape covers up to "1234", and
        // the prefix " X " is stripped to leave "DoRunStubWin() --- Start".
        const std::regex shape(R"(^\d\d/\d\d/\d\d \d\d:\d\d:\d\d [ 0-9]{4}[0-9]+)");
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "line without CR LF";
            // A final line without CR LF fails the test and stops the scan, so no partial line is
            // returned.
            if (end == std::string::npos) break;
            const std::string line = text.substr(start, end - start);
            std::smatch m;
            EXPECT_TRUE(std::regex_search(line, m, shape)) << line;
            const std::string rest = line.substr(size_t(m.length(0)));
            // compare returns 0 only when the rest begins with the prefix.
            EXPECT_EQ(rest.compare(0, prefix.size(), prefix), 0) << line;
            messages.push_back(rest.substr(prefix.size()));
            // Skips the CR LF. An empty line yields an empty message, which is why the expected
            // logs hold "" entries.
            start = end + 2;
        }
        return messages;
    }

    // The relaunched copy runs a whole setup from the temp folder: the
    // next start must not meet it there, and none may outlive the test.
    bool WaitForCopyGone() {
        const std::string end = " ==== STUB END ====> ";
        std::string folder;
        const bool ended = WaitUntil(kRunMs, [&] {
            const std::string text = receiver_.Text();
            // Scans every end line, because the first run's own end line precedes the copy's.
            for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, at + 1)) {
                const size_t line = text.find("\r\n", at);
                const size_t copy = text.find("\\Y_setup.exe ", at);
                // The copy's name must appear before the CR LF of the same end line. For " ====
                // STUB END ====> C:\t\a\Y_setup.exe <", the folder taken is "C:\t\a".
                if (copy != std::string::npos && copy < line) {
                    folder = text.substr(at + end.size(), copy - at - end.size());
                    return true;
                }
            }
            return false;
        });
        // The folder wait runs only when an end line was found; INVALID_FILE_ATTRIBUTES means the
        // folder is gone.
        return ended && WaitUntil(kRunMs, [&] { return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES; });
    }

    TempDir dir_;
    TraceReceiver receiver_;
};

// A top-level window of a given class, as another running instance has.
class ClassWindow {
public:
    // The popup is 10 by 10 and has no WS_VISIBLE style, so it stays hidden. It lives in the test
    // process, so a stub that looks the class up finds it as if another instance ran.
    explicit ClassWindow(const std::string& className) : name_(className) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = name_.c_str();
        atom_ = RegisterClassA(&wc);
        hwnd_ = CreateWindowExA(0, name_.c_str(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~ClassWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
        // Unregistered after the window is destroyed, since a class cannot be unregistered while a
        // window of it exists. `atom_` stays 0 when registration failed, and then nothing is
        // unregistered.
        if (atom_) UnregisterClassA(name_.c_str(), GetModuleHandleA(nullptr));
    }
    bool Valid() const { return hwnd_ != nullptr; }

private:
    std::string name_;
    ATOM atom_ = 0;
    HWND hwnd_ = nullptr;
};

TEST_F(EntryTest, PlainSetupWritesTheEntryChannelLines) {
    const std::string exe = MakePackage("setup.exe");
    const StubResult r = Run(exe, "/Q /X=1");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0u);
    const std::string pid = std::to_string(r.pid);
    const std::string cmd = QuoteArg(exe) + " /Q /X=1";
    // Each line starts with the child's pid. The end line carries an extra CR LF, so a blank line
    // follows it.
    const std::string start = pid + " ==== STUB START ====> " + cmd + "<\r\n";
    const std::string role = pid + " ==== ThisIs_AutoUpdateProg=FALSE\r\n";
    const std::string end = pid + " ==== STUB END ====> " + cmd + "<\r\n\r\n";
    const size_t a = r.trace.find(start), b = r.trace.find(role), c = r.trace.find(end);
    ASSERT_NE(a, std::string::npos) << r.trace;
    ASSERT_NE(b, std::string::npos) << r.trace;
    ASSERT_NE(c, std::string::npos) << r.trace;
    // Order matters as well as presence: the start line, then the role line, then the end line.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // A plain setup never writes a run log.
    EXPECT_FALSE(FileExists(dir_.File("X_setup.log")));
}

TEST_F(EntryTest, LongCommandLineArrivesWhole) {
    // Longer than one 128-character chunk of the channel.
    const std::string exe = MakePackage("setup.exe");
    // "/PATH=" plus 300 characters spans several chunks, so the start line must arrive without
    // breaks or losses at the joins.
    const std::string args = "/PATH=" + std::string(300, 'p') + " /Q";
    const StubResult r = Run(exe, args);
    ASSERT_TRUE(r.ended);
    EXPECT_NE(r.trace.find(" ==== STUB START ====> " + QuoteArg(exe) + " " + args + "<\r\n"), std::string::npos);
}

TEST_F(EntryTest, XAgentWritesItsRunLog) {
    const std::string exe = MakePackage("X_Agent.exe", [](pack::PackageSpec& s) { MakeAgent(s, true); });
    // The agent stays resident until told to stop, so stopAgent is needed for the run to end.
    const StubResult r = Run(exe, "/TEST=1", true);
    ASSERT_TRUE(r.ended);
    EXPECT_NE(r.trace.find(" ==== ThisIs_AutoUpdateProg=TRUE\r\n"), std::string::npos) << r.trace;

    const std::vector<std::string> start = {
        "", "",
        "=== START === " + exe,
        "CommandLine=" + QuoteArg(exe) + " /TEST=1",
        "Agent Version=1.0.0.1",
        "DoRunStubWin() --- Start",
        "X_ExeIsRunning=FALSE",
        "ThisIs_Plain_AutoUpdate_Exe=FALSE",
        "ThisIs_X_AutoUpdate_Exe=TRUE",
        "CheckTestMode",
        "TestMode=FALSE TestModeURL=",
        "WinMain",
    };
    // Between them the agent's life: the message that ends it and its ticks.
    const std::vector<std::string> end = {
        "DeleteMySelf",
        "DoRunStubWin() --- End",
        "=== EXIT === " + exe,
        "",
    };
    const std::vector<std::string> log = LogMessages(dir_.File("X_Agent.log"), " X ");
    // Only the head and tail are compared; the middle varies with the number of ticks. The size
    // check keeps both slices within the log.
    ASSERT_GE(log.size(), start.size() + end.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + long(start.size())), start);
    EXPECT_EQ(std::vector<std::string>(log.end() - long(end.size()), log.end()), end);
    EXPECT_TRUE(std::find(log.begin(), log.end(), "wm_ShutDown(0, 0)") != log.end());
}

TEST_F(EntryTest, PlainAgentLogsWithTheDefaultPrefixAndSeesARunningXAgent) {
    const std::string exe = MakePackage("Agent.exe", [](pack::PackageSpec& s) { MakeAgent(s, true); });
    ClassWindow xAgent(".AutoUpdate.X_Agent");
    ASSERT_TRUE(xAgent.Valid());
    const StubResult r = Run(exe, "");
    ASSERT_TRUE(r.ended);
    // The plain agent still writes X_Agent.log, with three spaces where the X_ agent writes " X ".
    const std::vector<std::string> log = LogMessages(dir_.File("X_Agent.log"), "   ");
    // Entries 5 to 8: after two empty lines, the START line, the command line and the version.
    const std::vector<std::string> decision(log.begin() + 5, log.begin() + 9);
    EXPECT_EQ(decision, (std::vector<std::string>{"DoRunStubWin() --- Start", "X_ExeIsRunning=TRUE",
                                                  "ThisIs_Plain_AutoUpdate_Exe=TRUE",
                                                  "ThisIs_X_AutoUpdate_Exe=FALSE"}));
}

TEST_F(EntryTest, AgentWithoutTheLogFlagWritesNoLog) {
    const std::string exe = MakePackage("X_Agent.exe", [](pack::PackageSpec& s) { MakeAgent(s, false); });
    // Even a whole run to the shutdown message leaves no log file.
    ASSERT_TRUE(Run(exe, "", true).ended);
    EXPECT_FALSE(FileExists(dir_.File("X_Agent.log")));
}

TEST_F(EntryTest, SecondStartFindsTheFirstOnesClassAndTakesNoBranch) {
    const std::string exe = MakePackage("X_Agent.exe", [](pack::PackageSpec& s) { MakeAgent(s, true); });
    ClassWindow first(".AutoUpdate.X_Agent");
    ASSERT_TRUE(first.Valid());
    const StubResult r = Run(exe, "");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0u);
    const std::vector<std::string> log = LogMessages(dir_.File("X_Agent.log"), " X ");
    ASSERT_GE(log.size(), 10u);
    // The X_ class of the package is also this file's own class.
    EXPECT_EQ(log[6], "X_ExeIsRunning=TRUE");
    // In a full run, index 9 holds "CheckTestMode". Here the run goes straight from the role lines
    // to its end.
    EXPECT_EQ(log[9], "DoRunStubWin() --- End");
    for (const std::string& m : log) EXPECT_NE(m, "CheckTestMode");
}

TEST_F(EntryTest, SpannedSetupRelaunchesOnlyOnTheFirstLevel) {
    const std::string exe = MakePackage("setup.exe", [](pack::PackageSpec& s) { s.spanned = true; });
    // Level 2, the relaunched copy, removes itself and its folder at the
    // end; the spanned setup tests cover it.
    struct Case {
        const char* args;
        bool relaunch;
    } cases[] = {
        {"", true},
        {"/SpanCdLvl=1", true},
        {"/SpanCdLvl=3", false},
        {"/SpanCdLvl=x", true},
    };
    // Exactly one of "span relaunch" and "setup flow" appears in each run: the empty and
    // non-numeric levels relaunch like level 1, and level 3 runs the setup flow.
    for (const Case& c : cases) {
        const StubResult r = Run(exe, c.args);
        ASSERT_TRUE(r.ended) << c.args;
        EXPECT_EQ(r.trace.find("span relaunch") != std::string::npos, c.relaunch) << c.args << "\n" << r.trace;
        EXPECT_EQ(r.trace.find("setup flow") != std::string::npos, !c.relaunch) << c.args;
        if (c.relaunch) {
            // Waited before the next case starts its run.
            EXPECT_TRUE(WaitForCopyGone()) << c.args << "\n" << receiver_.Text();
        }
    }
}

TEST_F(EntryTest, FileWithoutPackageRunsAsASetup) {
    // The bare stub, with no package appended, still ends with 0 in the setup role.
    ASSERT_TRUE(CopyFileTo(StubPath(), dir_.File("bare.exe")));
    const StubResult r = Run(dir_.File("bare.exe"), "");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_NE(r.trace.find(" ==== ThisIs_AutoUpdateProg=FALSE"), std::string::npos);
}

}  // namespace
}  // namespace kv::test
