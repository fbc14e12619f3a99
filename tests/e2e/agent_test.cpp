// The agent under Wine, end to end: the plain agent installed under a
// folder with blanks writes and starts its X_ copy, forwards its switches
// as messages, restarts the copy; the copy stays resident on its ticks,
// ends when told, notifies its listener and removes its own file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "agent_e2e.h"

namespace kv::test::agent {
namespace {

std::string Pid(DWORD pid) { return std::to_string(pid); }

// The Tick lines of the copy's log that follow the first line equal to
// `after`.
std::vector<std::string> TicksAfter(const std::vector<std::string>& xLog, const std::string& after) {
    std::vector<std::string> ticks;
    bool seen = false;
    for (const std::string& m : xLog) {
        if (m == after) seen = true;
        else if (seen && m.compare(0, 5, "Tick ") == 0) ticks.push_back(m.substr(m.find(':') + 2));
    }
    return ticks;
}

size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    size_t n = 0;
    for (const std::string& l : lines) n += l.compare(0, start.size(), start) == 0;
    return n;
}

TEST_F(AgentTest, PlainStartWritesItsCopyWhichStaysResidentAndASecondStartStartsNothing) {
    const Finished plain = RunPlain("");
    ASSERT_TRUE(plain.ended);
    EXPECT_EQ(plain.code, 0u);
    RunningAgent agent;
    ASSERT_TRUE(agent.Find(kStartMs));
    EXPECT_NE(agent.Pid(), plain.pid);
    EXPECT_EQ(ReadWholeFile(XPath()), ReadWholeFile(AgentPath()));

    // Without installed settings the probe interval is 0: the fourth tick
    // probes once, at an address where no server listens; the copy keeps
    // ticking.
    const std::string pid = Pid(agent.Pid());
    ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=4\r\n", kTicksMs)) << receiver_.Text();
    EXPECT_TRUE(agent.Running());
    const std::string trace = TraceOf(agent.Pid());
    EXPECT_EQ(CountOf(trace, pid + " Fire  "), 1u) << trace;
    EXPECT_LT(trace.find(pid + " AutoUpdateTimerCount=1\n"), trace.find(pid + " Fire  "));
    EXPECT_LT(trace.find(pid + " Fire  "), trace.find(pid + " GetOkToPerformAU=0\n"));

    const std::vector<LogEntry> log = ReadRunLog(LogPath());
    const std::vector<std::string> plainLog = Messages(log, "   ");
    const std::vector<std::string> xLog = Messages(log, " X ");
    EXPECT_TRUE(Contains(plainLog, "WinExec: \"" + XPath() + "\""));
    // Nothing to forward: the plain agent ended without waiting for it.
    EXPECT_EQ(LineStartingWith(plainLog, "X_ window"), "");
    EXPECT_TRUE(Contains(xLog, "CommandLine=\"" + XPath() + "\""));
    EXPECT_TRUE(Contains(xLog, "TestMode=FALSE TestModeURL="));
    EXPECT_TRUE(Contains(xLog, "GetOkToPerformAU = 0 - Error downloading .INFO file"));
    for (int tick = 1; tick <= 6; ++tick)
        EXPECT_TRUE(Contains(xLog, "Tick " + std::to_string(tick) + ": AutoUpdateTimerCount=" + std::to_string(tick - 3)))
            << tick;

    // A second start finds the copy running and starts nothing.
    receiver_.Clear();
    const Finished second = RunPlain("");
    ASSERT_TRUE(second.ended);
    EXPECT_EQ(second.code, 0u);
    EXPECT_TRUE(receiver_.WaitFor(Pid(second.pid) + " ==== STUB END ====> ", kStartMs));
    EXPECT_EQ(CountOf(receiver_.Text(), " ==== STUB START ====> "), 1u) << receiver_.Text();
    const std::vector<std::string> plainLog2 = Messages(ReadRunLog(LogPath()), "   ");
    EXPECT_EQ(CountStartingWith(plainLog2, "WinExec: "), 1u);
    EXPECT_EQ(CountStartingWith(plainLog2, "X_ExeIsRunning=TRUE"), 1u);
    EXPECT_EQ(TopLevelWindows(kXClass).size(), 1u);
    EXPECT_TRUE(agent.Running());
}

TEST_F(AgentTest, StopEndsTheCopyAtItsNextTickTellsTheListenerAndTheCopyRemovesItsFile) {
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    ChildProcess watch;
    const std::string out = dir_.File("watch.out"), err = dir_.File("watch.err");
    ASSERT_TRUE(watch.StartWithOutput(KvctlCommand("--agent Agent.exe watch --seconds 300"), dir_.Path(), out, err));
    ASSERT_TRUE(WaitUntil(kStartMs, [&] { return ReadWholeFile(out).find("51 1125\t") != std::string::npos; }))
        << ReadWholeFile(out) << ReadWholeFile(err);

    const Finished stop = RunPlain("/STOP=0");
    ASSERT_TRUE(stop.ended);
    EXPECT_EQ(stop.code, 0u);
    ASSERT_TRUE(agent.WaitEnd(kTicksMs));
    ASSERT_TRUE(watch.Wait(kRunMs));
    uint32_t code = 99;
    EXPECT_TRUE(watch.ExitCode(code));
    EXPECT_EQ(code, 0u) << ReadWholeFile(err);
    EXPECT_NE(ReadWholeFile(out).find("43 0\t"), std::string::npos) << ReadWholeFile(out);
    EXPECT_TRUE(WaitUntil(kGoneMs, [&] { return !FileExists(XPath()); })) << "the X_ file is still there";

    const std::vector<LogEntry> log = ReadRunLog(LogPath());
    const std::vector<std::string> plainLog = Messages(log, "   ");
    EXPECT_TRUE(Contains(plainLog, "PostProcessMessage(wm_ShutDown) to: " + XPath()));
    EXPECT_EQ(CountStartingWith(plainLog, "WinExec: "), 1u);  // only the first start
    // The tick right after the message ends the copy.
    const std::vector<std::string> xLog = Messages(log, " X ");
    const std::vector<std::string> ticks = TicksAfter(xLog, "wm_ShutDown(0, 0)");
    ASSERT_FALSE(ticks.empty()) << "no tick after wm_ShutDown";
    EXPECT_NE(ticks[0].find(" Quit"), std::string::npos) << ticks[0];
    EXPECT_TRUE(Contains(xLog, "DeleteMySelf"));
}

TEST_F(AgentTest, WmMsgRegistersAListenerThatHearsTheCopyEndWithinTwoTicks) {
    // No timed probe, whose notifications would come between.
    ASSERT_TRUE(WriteWholeFile(OriginalPath(), "[OriginalSetup]\r\nProbeSecondsInterval=-1\r\n"));
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KvAgentE2EListener";
    RegisterClassA(&wc);
    const HWND listener =
        CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(listener, nullptr);
    constexpr UINT kMessage = WM_APP + 21;
    std::vector<std::pair<WPARAM, LPARAM>> heard;
    auto hear = [&](size_t count) {
        return WaitUntil(kTicksMs, [&] {
            MSG msg;
            while (PeekMessageA(&msg, listener, kMessage, kMessage, PM_REMOVE)) heard.emplace_back(msg.wParam, msg.lParam);
            return heard.size() >= count;
        });
    };

    const std::string wmMsg = std::to_string(reinterpret_cast<uintptr_t>(listener)) + ":" + std::to_string(kMessage);
    ASSERT_TRUE(RunPlain("/WM_MSG=" + wmMsg).ended);
    ASSERT_TRUE(hear(2));
    EXPECT_EQ(heard[0], std::make_pair(WPARAM(50), LPARAM(reinterpret_cast<uintptr_t>(agent.Window()))));
    EXPECT_EQ(heard[1], std::make_pair(WPARAM(51), LPARAM(1125)));

    ASSERT_TRUE(RunPlain("/STOP=1").ended);
    ASSERT_TRUE(hear(3));
    EXPECT_EQ(heard[2], std::make_pair(WPARAM(43), LPARAM(0)));
    EXPECT_TRUE(agent.WaitEnd(kTicksMs));
    DestroyWindow(listener);

    const std::vector<LogEntry> log = ReadRunLog(LogPath());
    EXPECT_TRUE(Contains(Messages(log, "   "), "PostProcessMessage(wm_LocalMsg) to: " + XPath() + " - :" + wmMsg + ":"));
    // Countdown 1: one more tick, then the end.
    const std::vector<std::string> ticks = TicksAfter(Messages(log, " X "), "wm_ShutDown(1, 0)");
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_NE(ticks[0].find("ShutDownIn=0"), std::string::npos) << ticks[0];
    EXPECT_NE(ticks[1].find(" Quit"), std::string::npos) << ticks[1];
}

TEST_F(AgentTest, TestWithoutARunningCopyStartsItAndTheCopyEndsTwoTicksLater) {
    ASSERT_EQ(FindWindowA(kXClass, nullptr), nullptr);
    ChildProcess plain;
    ASSERT_TRUE(StartPlain(plain, "/TEST=1"));
    RunningAgent agent;
    ASSERT_TRUE(agent.Find(kStartMs));
    ASSERT_TRUE(plain.Wait(kRunMs));
    ASSERT_TRUE(agent.WaitEnd(kTicksMs)) << "the copy started for the test did not end";
    EXPECT_TRUE(WaitUntil(kGoneMs, [&] { return !FileExists(XPath()); }));

    const std::vector<LogEntry> log = ReadRunLog(LogPath());
    const std::vector<std::string> plainLog = Messages(log, "   ");
    // The plain agent waited for the copy's window before it posted.
    EXPECT_NE(LineStartingWith(plainLog, "X_ window up after "), "");
    EXPECT_TRUE(Contains(plainLog, "PostProcessMessage(wm_AgentMsg) to: " + XPath() + " - AU_PerformUpdateCycle (1)"));
    const std::vector<std::string> xLog = Messages(log, " X ");
    EXPECT_TRUE(Contains(xLog, "wm_AgentMsg(31, 1)"));
    const std::vector<std::string> ticks = TicksAfter(xLog, "wm_ShutDown(2, 0)");
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_NE(ticks[0].find("ShutDownIn=1"), std::string::npos) << ticks[0];
    EXPECT_NE(ticks[1].find("ShutDownIn=0"), std::string::npos) << ticks[1];
    EXPECT_NE(ticks[2].find(" Quit"), std::string::npos) << ticks[2];
    // The requested check comes at once: the count goes up from 1.
    const std::string trace = TraceOf(agent.Pid());
    EXPECT_NE(trace.find(Pid(agent.Pid()) + " AutoUpdateTimerCount=2"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("AutoUpdateTimerCount=-2"), std::string::npos) << trace;
    // The requested check probes in that tick.
    const std::string pid = Pid(agent.Pid());
    const size_t fire = trace.find(pid + " Fire  ");
    EXPECT_LT(trace.find(pid + " AutoUpdateTimerCount=2\n"), fire) << trace;
    EXPECT_LT(fire, trace.find(pid + " AutoUpdateTimerCount=3\n")) << trace;
}

TEST_F(AgentTest, RestartWaitsThenRewritesAndRestartsTheCopy) {
    RunningAgent old;
    ASSERT_TRUE(StartCopy(old));
    // An update has left a new plain agent.
    BuildAgent("second version\r\n");
    const std::string fresh = ReadWholeFile(AgentPath());
    ASSERT_NE(fresh, ReadWholeFile(XPath()));

    ChildProcess plain;
    ASSERT_TRUE(StartPlain(plain, "/_ZZ=99 /WAIT=10"));
    // The old copy ends meanwhile, as a restarting agent does.
    ASSERT_TRUE(receiver_.WaitFor(Pid(plain.Pid()) + " CreateAndRun_X_Exe-2\r\n", kStartMs));
    PostMessageA(old.Window(), wm_ShutDown, 0, 0);
    ASSERT_TRUE(old.WaitEnd(kTicksMs));
    ASSERT_TRUE(plain.Wait(kRunMs));
    RunningAgent restarted;
    ASSERT_TRUE(restarted.Find(kStartMs));
    EXPECT_NE(restarted.Pid(), old.Pid());
    EXPECT_EQ(ReadWholeFile(XPath()), fresh);

    const std::vector<std::string> plainLog = Messages(ReadRunLog(LogPath()), "   ");
    EXPECT_TRUE(Contains(plainLog, "Wait 10 SEC"));
    EXPECT_TRUE(Contains(plainLog, "Create X_ File "));
    EXPECT_EQ(LineStartingWith(plainLog, "Create X_ File failed"), "");
    // The old copy had ended before the new one started.
    const std::string text = receiver_.Text();
    const size_t oldEnd = text.find(Pid(old.Pid()) + " ==== STUB END ====> ");
    const size_t newStart = text.find(Pid(restarted.Pid()) + " ==== STUB START ====> ");
    ASSERT_NE(oldEnd, std::string::npos);
    ASSERT_NE(newStart, std::string::npos);
    EXPECT_LT(oldEnd, newStart);
}

TEST_F(AgentTest, RestartWhileTheOldCopyStillRunsStartsTheOldFileWhichLeavesAtOnce) {
    RunningAgent old;
    ASSERT_TRUE(StartCopy(old));
    const std::string oldBytes = ReadWholeFile(XPath());
    BuildAgent("second version\r\n");
    ASSERT_NE(ReadWholeFile(AgentPath()), oldBytes);

    receiver_.Clear();
    const Finished plain = RunPlain("/_ZZ=99 /WAIT=1");
    ASSERT_TRUE(plain.ended);
    // The copy in use could not be replaced; the old file was started and
    // found the running copy.
    EXPECT_EQ(ReadWholeFile(XPath()), oldBytes);
    const std::vector<std::string> plainLog = Messages(ReadRunLog(LogPath()), "   ");
    EXPECT_NE(LineStartingWith(plainLog, "Create X_ File failed: "), "");
    EXPECT_EQ(CountStartingWith(plainLog, "WinExec: "), 2u);
    // The wait was for the started copy's own window, not the old one's.
    EXPECT_EQ(LineStartingWith(plainLog, "X_ window up"), "");
    const std::string start = " ==== STUB START ====> \"" + XPath() + "\"";
    ASSERT_TRUE(receiver_.WaitFor(start, kStartMs));
    const std::string text = receiver_.Text();
    const size_t at = text.find(start);
    const std::string secondPid = text.substr(text.rfind('\n', at) + 1, at - text.rfind('\n', at) - 1);
    EXPECT_NE(secondPid, Pid(old.Pid()));
    EXPECT_TRUE(receiver_.WaitFor(secondPid + " ==== STUB END ====> ", kStartMs));
    EXPECT_TRUE(old.Running());
    EXPECT_EQ(TopLevelWindows(kXClass).size(), 1u);
}

TEST_F(AgentTest, TransientAndDelayReachTheCopyAsBothPiecesAndTheCopyAppliesThem) {
    const std::string list = "|1|0|255|255|255|1|255|255|";
    const Finished plain = RunPlain("/TRANSIENT=" + list + " /DELAY=5");
    ASSERT_TRUE(plain.ended);
    RunningAgent agent;
    ASSERT_TRUE(agent.Find(kStartMs));
    const std::string pid = Pid(agent.Pid());
    ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=-3\r\n", kTicksMs));
    // The count started at -5: the first tick makes it -4.
    const std::string trace = TraceOf(agent.Pid());
    EXPECT_LT(trace.find(pid + " AutoUpdateTimerCount=-4"), trace.find(pid + " AutoUpdateTimerCount=-3"));
    EXPECT_EQ(trace.find("AutoUpdateTimerCount=-5"), std::string::npos);

    const std::vector<LogEntry> log = ReadRunLog(LogPath());
    const std::string pieces = " /TRANSIENTx=" + list + " /SleepX=5";
    EXPECT_TRUE(Contains(Messages(log, "   "), "WinExec: \"" + XPath() + "\"" + pieces));
    const std::vector<std::string> xLog = Messages(log, " X ");
    EXPECT_TRUE(Contains(xLog, "CommandLine=\"" + XPath() + "\"" + pieces));
    EXPECT_TRUE(Contains(xLog, "TRANSIENTx=" + list + " OverrideList=" + list));
    EXPECT_TRUE(Contains(xLog, "Tick 1: AutoUpdateTimerCount=-4"));
}

TEST_F(AgentTest, TheCopyReadsTheTestModeForTodayOnly) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    SYSTEMTIME other = now;
    other.wYear = WORD(now.wYear + 1);
    const struct {
        std::string date;
        const char* expected;
    } cases[] = {
        {TestModeDay(now), "TestMode=TRUE TestModeURL=C:\\acme test"},
        {TestModeDay(other), "TestMode=FALSE TestModeURL=C:\\acme test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const TestModeValues values("1", c.date, "C:\\acme test");
        ASSERT_TRUE(values.Ok());
        DeleteFileA(LogPath().c_str());
        RunningAgent agent;
        ASSERT_TRUE(StartCopy(agent));
        ASSERT_TRUE(receiver_.WaitFor(Pid(agent.Pid()) + " AutoUpdateTimerCount=", kTicksMs));
        SYSTEMTIME after{};
        GetLocalTime(&after);
        if (after.wDay != now.wDay) GTEST_SKIP() << "the day changed during the test";
        EXPECT_TRUE(Contains(Messages(ReadRunLog(LogPath()), " X "), c.expected));
        agent.Stop();
        ASSERT_TRUE(WaitUntil(kGoneMs, [&] { return !FileExists(XPath()); }));
    }
}

// Any program of the user can write the user's key; an elevated agent
// must not take its test folder from there. Under Wine the agent runs
// elevated: the user's values alone leave it off, the machine's turn it on.
TEST_F(AgentTest, TheElevatedCopyReadsTheTestModeOfTheMachineOnly) {
    const std::string today = TodayTestModeDay();
    const struct {
        TestModeRoot root;
        const char* expected;
    } cases[] = {
        {TestModeRoot::User, "TestMode=FALSE TestModeURL="},
        {TestModeRoot::Machine, "TestMode=TRUE TestModeURL=C:\\acme test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const TestModeValues values(c.root, "1", today, "C:\\acme test");
        ASSERT_TRUE(values.Ok());
        DeleteFileA(LogPath().c_str());
        RunningAgent agent;
        ASSERT_TRUE(StartCopy(agent));
        ASSERT_TRUE(ProcessIdIsElevated(agent.Pid()));
        ASSERT_TRUE(receiver_.WaitFor(Pid(agent.Pid()) + " AutoUpdateTimerCount=", kTicksMs));
        if (TodayTestModeDay() != today) GTEST_SKIP() << "the day changed during the test";
        const std::vector<std::string> xLog = Messages(ReadRunLog(LogPath()), " X ");
        // The first read, at the copy's start, is logged whatever it found.
        EXPECT_EQ(LineStartingWith(xLog, "TestMode="), c.expected);
        agent.Stop();
        ASSERT_TRUE(WaitUntil(kGoneMs, [&] { return !FileExists(XPath()); }));
    }
}

}  // namespace
}  // namespace kv::test::agent
