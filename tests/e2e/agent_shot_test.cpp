// The installed agent probing on its own under Wine: the probe schedule
// (once per start, only on request, daily), every verdict of the decision
// with its reason, the test mode's folder, a requested check's question
// and answers, the information file alone, and the tick guard while a box
// is open. The update server is the test HTTP server; times in the past
// are written into the installed settings file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "agent_e2e.h"
#include "package/agent_settings.h"
#include "setup_e2e.h"

namespace kv::test::agent {
namespace {

constexpr unsigned kShotMs = 60000;  // a probe with its waits, under emulation
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;

std::string Pid(DWORD pid) { return std::to_string(pid); }

int64_t IniNumber(const std::string& path, const char* section, const char* key) {
    return std::strtoll(IniValue(path, section, key).c_str(), nullptr, 10);
}

std::string Bytes(size_t n) { return std::string(n, 'u'); }

// The numbers kvctl printed, one a line.
std::vector<int64_t> Numbers(const std::string& text) {
    std::vector<int64_t> numbers;
    const char* at = text.c_str();
    for (;;) {
        char* end = nullptr;
        const int64_t n = std::strtoll(at, &end, 10);
        if (end == at) return numbers;
        numbers.push_back(n);
        at = end;
    }
}

class ShotTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server_.Ready()) << server_.Failure();
        BuildAgent("first version\r\n", UpdateUrl());
    }

    void TearDown() override {
        // A box left open would hold the agent's ticks.
        for (const HWND w : TopLevelWindows(kXClass)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            setup::CloseBoxes(pid);
        }
        AgentTest::TearDown();
    }

    std::string UpdateUrl() const { return server_.Url("acme"); }

    // The installed settings file: [OriginalSetup] with these lines, then
    // further sections. Replaced in one step: a running agent reads it on
    // every tick and must never see it half written. While the agent has
    // it open for a read, it cannot be replaced; the replacement waits for
    // the moment between two reads.
    void WriteOriginal(const std::string& originalSetup, const std::string& more = std::string()) {
        const std::string next = OriginalPath() + ".next";
        ASSERT_TRUE(WriteWholeFile(next, "[OriginalSetup]\r\n" + originalSetup + more));
        ASSERT_TRUE(WaitUntil(kTicksMs, [&] {
            return MoveFileExA(next.c_str(), OriginalPath().c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
        })) << GetLastError();
    }

    // The update information on the server.
    void ServeInfo(const std::string& text) { ASSERT_TRUE(server_.AddFile("acme/acme.info", text)); }

    // The update setup on the server: `size` bytes announced, none sent, so
    // that only its size can be asked for.
    void ServeSetup(size_t size) {
        ASSERT_TRUE(server_.AddFile("acme/setup.exe", Bytes(size)));
        HttpRule cut;
        cut.cutAfter = 0;
        ASSERT_TRUE(server_.SetRule("/acme/setup.exe", cut));
    }

    int InfoRequests() const { return server_.Count("/acme/acme.info"); }

    // wm_AgentMsg as another program sends it.
    static bool Command(const RunningAgent& agent, uint32_t code, int32_t argument) {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(agent.Window(), wm_AgentMsg, code, LPARAM(argument), SMTO_ABORTIFHUNG, 10000,
                                   &result) != 0;
    }

    // Waits until the trace has `second` somewhere after `first`; returns
    // the text from `first` on (empty at the deadline).
    std::string WaitForAfter(const std::string& first, const std::string& second, unsigned deadlineMs) const {
        std::string tail;
        WaitUntil(deadlineMs, [&] {
            const std::string text = receiver_.Text();
            const size_t at = text.find(first);
            if (at == std::string::npos || text.find(second, at + first.size()) == std::string::npos) return false;
            tail = text.substr(at);
            return true;
        });
        return tail;
    }

    // Waits for the shot that a tick of this agent starts: its verdict and
    // the next tick after it (the shot is over). The verdict's trace line.
    std::string WaitForShot(const RunningAgent& agent) const {
        const std::string pid = Pid(agent.Pid());
        const std::string tail =
            WaitForAfter(pid + " GetOkToPerformAU=", pid + " AutoUpdateTimerCount=", kShotMs);
        return tail.substr(0, tail.find('\r'));
    }

    // Waits until the agent's trace holds `n` occurrences of `part`.
    bool WaitForCount(const RunningAgent& agent, const std::string& part, size_t n, unsigned deadlineMs) const {
        return WaitUntil(deadlineMs, [&] { return CountOf(TraceOf(agent.Pid()), part) >= n; });
    }

    std::vector<std::string> XLog() const { return Messages(ReadRunLog(LogPath()), " X "); }

    // The last verdict line of the run log.
    std::string LastVerdict() const {
        std::string last;
        for (const std::string& m : XLog())
            if (m.compare(0, 19, "GetOkToPerformAU = ") == 0) last = m;
        return last;
    }

    HttpServer server_;
};

// ---- The schedule ----------------------------------------------------------

TEST_F(ShotTest, IntervalZeroProbesOnceOnTheFourthTickAndThenNoMore) {
    WriteOriginal("ProbeSecondsInterval=0\r\nVersionOriginal=5\r\nStamp=1\r\n");
    ServeInfo("[NewSetup]\r\nVersionNew=5\r\nStamp=1\r\n");
    const int64_t before = NowSeconds();
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const std::string pid = Pid(agent.Pid());
    ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=8\r\n", kShotMs)) << TraceOf(agent.Pid());

    const std::string trace = TraceOf(agent.Pid());
    EXPECT_EQ(CountOf(trace, pid + " Fire  "), 1u) << trace;
    // Checks start on the fourth tick (count 1), which probes and disarms.
    EXPECT_EQ(trace.find(pid + " ShotTimeStatus="), trace.find(pid + " ShotTimeStatus=2\n")) << trace;
    EXPECT_LT(trace.find(pid + " AutoUpdateTimerCount=1\n"), trace.find(pid + " ShotTimeStatus=2\n"));
    EXPECT_LT(trace.find(pid + " ShotTimeStatus=2\n"), trace.find(pid + " AutoUpdateTimerCount=2\n"));
    EXPECT_EQ(CountOf(trace, pid + " ShotTimeStatus=2\n"), 1u) << trace;
    EXPECT_GE(CountOf(trace, pid + " ShotTimeStatus=0\n"), 4u) << trace;
    const int probes = InfoRequests();
    EXPECT_GT(probes, 0);
    // A few more ticks bring nothing.
    ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=10\r\n", kTicksMs));
    EXPECT_EQ(InfoRequests(), probes);

    EXPECT_EQ(LastVerdict(), "GetOkToPerformAU = 2 - Too early for retesting");
    EXPECT_GE(IniNumber(OriginalPath(), "OriginalSetup", "ProbeSecondsLast"), before);
    EXPECT_NE(IniValue(OriginalPath(), "OriginalSetup", "__ProbeSecondsLast"), "<missing>");
}

TEST_F(ShotTest, IntervalMinusOneNeverProbesByItselfButARequestedCheckDoes) {
    WriteOriginal("ProbeSecondsInterval=-1\r\nVersionOriginal=5\r\nStamp=1\r\n");
    ServeInfo("[NewSetup]\r\nVersionNew=5\r\nStamp=1\r\n");
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const std::string pid = Pid(agent.Pid());
    ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=6\r\n", kShotMs));
    EXPECT_EQ(InfoRequests(), 0);
    EXPECT_EQ(CountOf(TraceOf(agent.Pid()), pid + " Fire  "), 0u);
    EXPECT_GE(CountOf(TraceOf(agent.Pid()), pid + " ShotTimeStatus=0\n"), 5u);

    const Finished check = Kvctl("--agent Agent.exe set 31 0");
    ASSERT_TRUE(check.ended);
    EXPECT_EQ(check.code, 0u) << check.err;
    EXPECT_EQ(WaitForShot(agent), pid + " GetOkToPerformAU=2");
    EXPECT_EQ(CountOf(TraceOf(agent.Pid()), pid + " Fire  "), 1u);
    EXPECT_GT(InfoRequests(), 0);
    EXPECT_EQ(LastVerdict(), "GetOkToPerformAU = 2 - Too early for retesting");
}

TEST_F(ShotTest, ADailyProbeWaitsForItsDay) {
    const int64_t anHourAgo = NowSeconds() - kHour;
    WriteOriginal("ProbeSecondsInterval=86400\r\nProbeSecondsLast=" + std::to_string(anHourAgo) +
                  "\r\nVersionOriginal=5\r\nStamp=1\r\n");
    ServeInfo("[NewSetup]\r\nVersionNew=5\r\nStamp=1\r\n");
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const std::string pid = Pid(agent.Pid());
    ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=5\r\n", kShotMs));
    EXPECT_EQ(InfoRequests(), 0);
    EXPECT_EQ(CountOf(TraceOf(agent.Pid()), pid + " ShotTimeStatus=1\n"), 0u);

    // The last probe was a day ago, and the largest spread of a daily
    // probe (a tenth of the day) too: the next tick probes, untold.
    receiver_.Clear();
    const int64_t aDayAgo = NowSeconds() - kDay - kDay / 10;
    const Finished set = Kvctl("--agent Agent.exe set 14 " + std::to_string(aDayAgo));
    ASSERT_TRUE(set.ended);
    EXPECT_EQ(set.code, 0u) << set.err;
    EXPECT_EQ(WaitForShot(agent), pid + " GetOkToPerformAU=2");
    const std::string trace = TraceOf(agent.Pid());
    EXPECT_LT(trace.find(pid + " ShotTimeStatus=1\n"), trace.find(pid + " Fire  ")) << trace;
    EXPECT_GT(InfoRequests(), 0);
    EXPECT_GT(IniNumber(OriginalPath(), "OriginalSetup", "ProbeSecondsLast"), aDayAgo);
    // and the day starts again.
    const int requests = InfoRequests();
    receiver_.Clear();
    ASSERT_TRUE(WaitForCount(agent, pid + " ShotTimeStatus=0\n", 3, kTicksMs));
    EXPECT_EQ(InfoRequests(), requests);
}

// ---- The decision ----------------------------------------------------------

// A server that answers 503 with Retry-After moves the next probe at least
// that far; kvctl reads the plan and why. A requested check still probes
// at once, and its success resets the back-off.
TEST_F(ShotTest, A503WithRetryAfterMovesTheNextProbeAndKvctlSaysWhy) {
    // A probe a minute, the last one an hour ago: the first check probes.
    WriteOriginal("ProbeSecondsInterval=60\r\nProbeSecondsLast=" + std::to_string(NowSeconds() - kHour) +
                  "\r\nVersionOriginal=5\r\nStamp=1\r\n");
    ServeInfo("[NewSetup]\r\nVersionNew=5\r\nStamp=1\r\n");
    HttpRule busy;
    busy.status = 503;
    busy.retryAfter = "120";
    ASSERT_TRUE(server_.SetRule("/acme/acme.info", busy));
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const std::string pid = Pid(agent.Pid());
    ASSERT_TRUE(receiver_.WaitFor(pid + " Probe failed (HTTP 503), Retry-After \"120\": 120 s, 1 in a row", kShotMs))
        << TraceOf(agent.Pid());
    EXPECT_EQ(WaitForShot(agent), pid + " GetOkToPerformAU=0");

    const Finished got = Kvctl("--agent Agent.exe get 10 35 36 37 38 39");
    ASSERT_TRUE(got.ended);
    ASSERT_EQ(got.code, 0u) << got.err;
    const std::vector<int64_t> v = Numbers(got.out);
    ASSERT_EQ(v.size(), 6u) << got.out;
    const int64_t last = v[0], next = v[1], reason = v[2], failures = v[3], offset = v[4], notBefore = v[5];
    EXPECT_GE(next - last, 120) << got.out;
    EXPECT_LT(next - last, 120 + 60) << got.out;  // at the agent's own place within the next minute
    EXPECT_EQ(reason, 4) << got.out;               // the server's Retry-After
    EXPECT_EQ(failures, 1);
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, 1000000);
    EXPECT_EQ(notBefore, last + 120);
    // Kept in the installed settings beside the probe's time, with the
    // offset drawn for the file that had none.
    const std::string original = OriginalPath();
    EXPECT_EQ(IniNumber(original, "OriginalSetup", "ProbeNotBefore"), last + 120);
    EXPECT_EQ(IniValue(original, "OriginalSetup", "__ProbeNotBefore"), ReadableTimeText(last + 120));
    EXPECT_EQ(IniNumber(original, "OriginalSetup", "ProbeFailures"), 1);
    EXPECT_EQ(IniNumber(original, "OriginalSetup", "ProbeOffset"), offset);
    const Finished words = Kvctl("--agent Agent.exe schedule");
    EXPECT_EQ(words.code, 0u) << words.err;
    EXPECT_EQ(words.out.find("next=" + ReadableTimeText(next) + " reason=retry-after interval=60 last=" +
                             ReadableTimeText(last) + " failures=1 offset=" + std::to_string(offset) +
                             " notbefore=" + ReadableTimeText(last + 120)),
              0u)
        << words.out;
    EXPECT_TRUE(Contains(XLog(), "Next probe: " + ReadableTimeText(next) + " (retry-after)"));
    EXPECT_EQ(InfoRequests(), 1);

    // Asked for, a check comes at once; the server answers, and the
    // schedule is the interval's again.
    ASSERT_TRUE(server_.SetRule("/acme/acme.info", HttpRule()));
    receiver_.Clear();
    const Finished check = Kvctl("--agent Agent.exe set 31 1");
    ASSERT_EQ(check.code, 0u) << check.err;
    ASSERT_TRUE(receiver_.WaitFor(pid + " Probe succeeded", kShotMs)) << TraceOf(agent.Pid());
    EXPECT_EQ(InfoRequests(), 2);
    const Finished after = Kvctl("--agent Agent.exe get 10 35 36 37 39");
    ASSERT_EQ(after.code, 0u) << after.err;
    const std::vector<int64_t> w = Numbers(after.out);
    ASSERT_EQ(w.size(), 5u) << after.out;
    EXPECT_GE(w[0], last) << after.out;
    EXPECT_GE(w[1] - w[0], 60) << after.out;
    EXPECT_LT(w[1] - w[0], 66) << after.out;  // the interval and its spread
    EXPECT_TRUE(w[2] == 1 || w[2] == 2) << after.out;
    EXPECT_EQ(w[3], 0) << after.out;
    EXPECT_EQ(w[4], 0) << after.out;
}

TEST_F(ShotTest, EveryVerdictIsReachedAndLoggedWithItsReason) {
    struct Case {
        const char* what;
        std::function<void(std::string& original, std::string& info, size_t& setupSize)> prepare;
        int code;
        const char* reason;
    };
    const std::string anHourAgo = std::to_string(NowSeconds() - kHour);
    const std::string twoHoursAgo = std::to_string(NowSeconds() - 2 * kHour);
    auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    const std::vector<Case> cases = {
        {"no information file", [](std::string&, std::string& info, size_t&) { info.clear(); }, 0,
         "Error downloading .INFO file"},
        {"no installed version",
         [&](std::string& original, std::string&, size_t&) { replace(original, "VersionOriginal=5", ""); }, 1,
         "Error reading .ORIGINAL file"},
        {"same stamp, no re-ask interval",
         [&](std::string&, std::string& info, size_t&) { replace(info, "Stamp=2", "Stamp=1"); }, 2,
         "Too early for retesting"},
        {"same stamp, within the re-ask interval",
         [&](std::string& original, std::string& info, size_t&) {
             replace(info, "Stamp=2", "Stamp=1");
             replace(original, "ReAskSecondsInterval=0", "ReAskSecondsInterval=86400");
             replace(original, "ReAskSecondsLast=0", "ReAskSecondsLast=" + anHourAgo);
         },
         2, "Too early for retesting"},
        {"same stamp, re-ask interval passed",
         [&](std::string& original, std::string& info, size_t&) {
             replace(info, "Stamp=2", "Stamp=1");
             replace(original, "ReAskSecondsInterval=0", "ReAskSecondsInterval=3600");
             replace(original, "ReAskSecondsLast=0", "ReAskSecondsLast=" + twoHoursAgo);
         },
         6, "OK"},
        {"new stamp within the re-ask interval",
         [&](std::string& original, std::string&, size_t&) {
             replace(original, "ReAskSecondsInterval=0", "ReAskSecondsInterval=86400");
             replace(original, "ReAskSecondsLast=0", "ReAskSecondsLast=" + anHourAgo);
         },
         6, "OK"},
        {"same version", [&](std::string&, std::string& info, size_t&) { replace(info, "VersionNew=6", "VersionNew=5"); },
         3, "New version is not higher then old version"},
        {"blank in the valid versions",
         [&](std::string&, std::string& info, size_t&) { replace(info, "ValidVersions=4,5", "ValidVersions=4, 5"); }, 4,
         "\"Valid for version\" mismatch"},
        {"size 900 for 1000", [](std::string&, std::string&, size_t& size) { size = 900; }, 5,
         "Download file size error"},
        {"size 1100 for 1000", [](std::string&, std::string&, size_t& size) { size = 1100; }, 5,
         "Download file size error"},
        {"size 901 for 1000", [](std::string&, std::string&, size_t& size) { size = 901; }, 6, "OK"},
        {"size 1099 for 1000", [](std::string&, std::string&, size_t& size) { size = 1099; }, 6, "OK"},
    };

    // Probes come only on request here, one per case.
    WriteOriginal("ProbeSecondsInterval=-1\r\n");
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const std::string pid = Pid(agent.Pid());
    ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=1\r\n", kShotMs));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string original =
            "ProbeSecondsInterval=-1\r\nVersionOriginal=5\r\nStamp=1\r\nReAskSecondsInterval=0\r\nReAskSecondsLast=0\r\n";
        std::string info = "[NewSetup]\r\nDownloadURL_UPDATE=" + UpdateUrl() +
                           "\r\nNameOfUpdateFile=setup.exe\r\nSizeOfUpdateFile=1000\r\nVersionNew=6\r\nStamp=2\r\n"
                           "ValidVersions=4,5\r\n";
        size_t setupSize = 1000;
        c.prepare(original, info, setupSize);
        WriteOriginal(original);
        HttpRule infoRule;
        if (info.empty()) {
            infoRule.errorPage = true;
        } else {
            ServeInfo(info);
        }
        ASSERT_TRUE(server_.SetRule("/acme/acme.info", infoRule));
        ServeSetup(setupSize);
        const std::string reAskBefore = IniValue(OriginalPath(), "OriginalSetup", "ReAskSecondsLast");
        const int64_t before = NowSeconds();

        receiver_.Clear();
        ASSERT_TRUE(Command(agent, AgentCmdCheckNow, 0));
        // A case that never reaches its verdict shows what the agent did.
        ASSERT_EQ(WaitForShot(agent), pid + " GetOkToPerformAU=" + std::to_string(c.code))
            << receiver_.Text();
        EXPECT_EQ(LastVerdict(), "GetOkToPerformAU = " + std::to_string(c.code) + " - " + c.reason);
        // Every probe is recorded; only an offer records its time and stamp.
        EXPECT_GE(IniNumber(OriginalPath(), "OriginalSetup", "ProbeSecondsLast"), before);
        const std::string trace = receiver_.Text();
        if (c.code == 6) {
            EXPECT_NE(trace.find(pid + " ==== PerformShot-1 ===="), std::string::npos) << trace;
            EXPECT_NE(trace.find(pid + " ==== PerformShot-2 ===="), std::string::npos) << trace;
            EXPECT_GE(IniNumber(OriginalPath(), "OriginalSetup", "ReAskSecondsLast"), before);
            EXPECT_EQ(IniValue(OriginalPath(), "OriginalSetup", "Stamp"), info.find("Stamp=2") != std::string::npos ? "2" : "1");
        } else {
            EXPECT_EQ(trace.find("PerformShot-1"), std::string::npos) << trace;
            EXPECT_EQ(IniValue(OriginalPath(), "OriginalSetup", "ReAskSecondsLast"), reAskBefore);
            EXPECT_EQ(IniValue(OriginalPath(), "OriginalSetup", "Stamp"), "1");
        }
        if (c.code == 5) {
            const std::vector<std::string> log = XLog();
            EXPECT_TRUE(Contains(log, "  InfoSize=1000"));
            EXPECT_TRUE(Contains(log, "  HttpSize=" + std::to_string(setupSize)));
            EXPECT_TRUE(Contains(log, "  URL=" + UpdateUrl() + "/setup.exe"));
        }
    }
}

// ---- Test mode -------------------------------------------------------------

TEST_F(ShotTest, TestModeOnItsDayTakesEveryFileFromTheTestFolderAndOnAnotherDayTheServer) {
    SYSTEMTIME today{};
    GetLocalTime(&today);
    SYSTEMTIME otherDay = today;
    otherDay.wYear = WORD(today.wYear + 1);
    const std::string folder = dir_.File("test folder");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string info = "[NewSetup]\r\nDownloadURL_UPDATE=" + UpdateUrl() +
                             "\r\nNameOfUpdateFile=setup.exe\r\nSizeOfUpdateFile=5000\r\nVersionNew=6\r\nStamp=2\r\n";
    // The same files on the server: a look there would be counted.
    ASSERT_TRUE(WriteWholeFile(folder + "\\acme.info", info));
    ASSERT_TRUE(WriteWholeFile(folder + "\\setup.exe", Bytes(1000)));
    ServeInfo(info);
    ServeSetup(5000);
    // A daily probe that is not due: only the test mode's 5 seconds are.
    // (The settings files trim their values: the question's parts meet.)
    WriteOriginal("ProbeSecondsInterval=86400\r\nProbeSecondsLast=" + std::to_string(NowSeconds() - 60) +
                      "\r\nVersionOriginal=5\r\nStamp=1\r\nProgramName=Acme\r\n",
                  "[AutoUpdate]\r\ns22=Look for PROG_NAME updates?\r\ns23=On the Internet.\r\ns24=Now.\r\n");
    {
        const TestModeValues values("1", TestModeDay(today), folder);
        ASSERT_TRUE(values.Ok());
        RunningAgent agent;
        ASSERT_TRUE(StartCopy(agent));
        const std::string pid = Pid(agent.Pid());
        // Two probes, five seconds apart.
        ASSERT_TRUE(WaitForCount(agent, pid + " GetOkToPerformAU=", 2, 2 * kShotMs)) << TraceOf(agent.Pid());
        const std::vector<std::string> log = XLog();
        EXPECT_TRUE(Contains(log, "TestMode=TRUE TestModeURL=" + folder));
        EXPECT_TRUE(Contains(log, "Download START: " + folder + "\\acme.info"));
        EXPECT_TRUE(Contains(log, "GetOkToPerformAU = 5 - Download file size error"));
        EXPECT_TRUE(Contains(log, "  HttpSize=1000"));
        EXPECT_TRUE(Contains(log, "  URL=" + folder + "\\setup.exe"));

        // The question before a requested check says it is a test; the
        // Internet part is left out for a folder.
        ASSERT_TRUE(RunPlain("/TEST=2").ended);
        const HWND box = setup::WaitForBox(agent.Pid(), setup::kBoxMs);
        ASSERT_NE(box, nullptr);
        const std::string text = setup::BoxText(box);
        EXPECT_NE(text.find("Look for Acme updates?Now."), std::string::npos) << text;
        EXPECT_NE(text.find("PLEASE NOTE - You are now running in Test Mode!"), std::string::npos) << text;
        EXPECT_EQ(text.find("On the Internet"), std::string::npos) << text;
        ASSERT_TRUE(setup::Answer(box, "&No"));

        SYSTEMTIME after{};
        GetLocalTime(&after);
        if (after.wDay != today.wDay) GTEST_SKIP() << "the day changed during the test";
        EXPECT_TRUE(server_.Requests().empty()) << server_.Requests().front();
        agent.Stop();
        ASSERT_TRUE(WaitUntil(kGoneMs, [&] { return !FileExists(XPath()); }));
        // Each probe stored the test folder's file (read once the agent is
        // gone: it rewrites the file every 5 seconds).
        EXPECT_EQ(ReadWholeFile(InfoPath()), info);
    }
    {
        const TestModeValues values("1", TestModeDay(otherDay), folder);
        ASSERT_TRUE(values.Ok());
        DeleteFileA(LogPath().c_str());
        RunningAgent agent;
        ASSERT_TRUE(StartCopy(agent));
        const std::string pid = Pid(agent.Pid());
        ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=3\r\n", kShotMs));
        EXPECT_EQ(InfoRequests(), 0);
        ASSERT_TRUE(Command(agent, AgentCmdCheckNow, 0));
        EXPECT_EQ(WaitForShot(agent), pid + " GetOkToPerformAU=6");
        const std::vector<std::string> log = XLog();
        EXPECT_TRUE(Contains(log, "TestMode=FALSE TestModeURL=" + folder));
        EXPECT_TRUE(Contains(log, "Download END:   " + UpdateUrl() + "/acme.info"));
        EXPECT_GT(InfoRequests(), 0);
        EXPECT_GT(server_.Count("/acme/setup.exe"), 0);
    }
}

// ---- A requested check -----------------------------------------------------

TEST_F(ShotTest, ARequestedCheckAsksFirstAndThenSaysNothingIsDueWithTheReasonForADeveloper) {
    WriteOriginal("ProbeSecondsInterval=-1\r\nVersionOriginal=5\r\nStamp=1\r\nProgramName=Acme Writer\r\n",
                  "[AutoUpdate]\r\ns21=Acme is up to date.\r\ns22=Look for PROG_NAME updates?\r\n"
                  "s23=PROG_NAME goes online.\r\ns24=Now.\r\n");
    ServeInfo("[NewSetup]\r\nVersionNew=5\r\nStamp=2\r\n");
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "DVX=731" : "no DVX");
        SetEnvironmentVariableA("DVX", developer ? "731" : nullptr);
        RunningAgent agent;
        const bool started = StartCopy(agent);
        SetEnvironmentVariableA("DVX", nullptr);
        ASSERT_TRUE(started);
        const int requests = InfoRequests();

        // No: nothing is fetched.
        ASSERT_TRUE(RunPlain("/TEST=2").ended);
        HWND box = setup::WaitForBox(agent.Pid(), setup::kBoxMs);
        ASSERT_NE(box, nullptr);
        std::string text = setup::BoxText(box);
        EXPECT_NE(text.find("Look for Acme Writer updates?Acme Writer goes online.Now."), std::string::npos) << text;
        EXPECT_EQ(text.find("PLEASE NOTE"), std::string::npos) << text;
        ASSERT_TRUE(setup::Answer(box, "&No"));
        receiver_.Clear();
        ASSERT_TRUE(receiver_.WaitFor(Pid(agent.Pid()) + " AutoUpdateTimerCount=", kTicksMs));
        EXPECT_EQ(InfoRequests(), requests);

        // Yes: the probe, and then why nothing is due.
        ASSERT_TRUE(RunPlain("/TEST=2").ended);
        box = setup::WaitForBox(agent.Pid(), setup::kBoxMs);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(InfoRequests(), requests);
        ASSERT_TRUE(setup::Answer(box, "&Yes"));
        box = setup::WaitForBox(agent.Pid(), kShotMs);
        ASSERT_NE(box, nullptr);
        EXPECT_GT(InfoRequests(), requests);
        text = setup::BoxText(box);
        char title[64] = {};
        GetWindowTextA(box, title, sizeof title);
        EXPECT_STREQ(title, "Attention");
        EXPECT_NE(text.find("Acme is up to date."), std::string::npos) << text;
        const std::string reason = "(3 - New version is not higher then old version)";
        EXPECT_EQ(text.find(reason) != std::string::npos, developer) << text;
        ASSERT_TRUE(setup::Answer(box, "&OK"));
        EXPECT_NE(TraceOf(agent.Pid()).find(Pid(agent.Pid()) + " TestMode=FALSE InternetConnected=TRUE"),
                  std::string::npos);
        agent.Stop();
        ASSERT_TRUE(WaitUntil(kGoneMs, [&] { return !FileExists(XPath()); }));
    }
}

TEST_F(ShotTest, ARequestedCheckWithNoServerShowsTheFetchError) {
    BuildAgent("first version\r\n", kNoServerUrl);
    WriteOriginal("ProbeSecondsInterval=-1\r\nVersionOriginal=5\r\n", "[AutoUpdate]\r\ns21=Acme is up to date.\r\n");
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    ASSERT_TRUE(RunPlain("/TEST=2").ended);
    HWND box = setup::WaitForBox(agent.Pid(), setup::kBoxMs);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(setup::Answer(box, "&Yes"));
    box = setup::WaitForBox(agent.Pid(), kShotMs);
    ASSERT_NE(box, nullptr);
    const std::string text = setup::BoxText(box);
    char title[64] = {};
    GetWindowTextA(box, title, sizeof title);
    EXPECT_STREQ(title, "Error");
    EXPECT_NE(text.find("Unable to open Internet Connection: http://127.0.0.1:9/acme//acme.info"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("up to date"), std::string::npos) << text;
    ASSERT_TRUE(setup::Answer(box, "&OK"));
    EXPECT_EQ(LastVerdict(), "GetOkToPerformAU = 0 - Error downloading .INFO file");
}

// ---- The information file alone ----------------------------------------------

TEST_F(ShotTest, TheInformationFileAloneIsFetchedWithItsNotificationsAndDecidesNothing) {
    WriteOriginal("ProbeSecondsInterval=-1\r\nProbeSecondsLast=12345\r\nVersionOriginal=5\r\nStamp=1\r\n");
    const std::string info = "[NewSetup]\r\nVersionNew=6\r\nStamp=2\r\n";
    ServeInfo(info);
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    ChildProcess watch;
    const std::string out = dir_.File("watch.out"), err = dir_.File("watch.err");
    ASSERT_TRUE(watch.StartWithOutput(KvctlCommand("--agent Agent.exe watch --count 4"), dir_.Path(), out, err));
    ASSERT_TRUE(WaitUntil(kStartMs, [&] { return ReadWholeFile(out).find("51 1125\t") != std::string::npos; }))
        << ReadWholeFile(out) << ReadWholeFile(err);

    const Finished set = Kvctl("--agent Agent.exe set 32 1");
    ASSERT_TRUE(set.ended);
    EXPECT_EQ(set.code, 0u) << set.err;
    ASSERT_TRUE(watch.Wait(kShotMs)) << ReadWholeFile(out);
    const std::string heard = ReadWholeFile(out);
    const size_t before = heard.find("40 1\t"), after = heard.find("40 2\t");
    ASSERT_NE(before, std::string::npos) << heard;
    ASSERT_NE(after, std::string::npos) << heard;
    EXPECT_LT(before, after);

    EXPECT_GT(InfoRequests(), 0);
    EXPECT_EQ(ReadWholeFile(InfoPath()), info);
    EXPECT_EQ(IniValue(OriginalPath(), "OriginalSetup", "ProbeSecondsLast"), "12345");
    EXPECT_EQ(LastVerdict(), "");
    const std::string trace = TraceOf(agent.Pid());
    EXPECT_EQ(trace.find(" Fire  "), std::string::npos) << trace;
    EXPECT_NE(receiver_.Text().find("-------------- JustDownloadInfoFile ---------------"), std::string::npos);
}

// ---- The tick guard ------------------------------------------------------------

TEST_F(ShotTest, ASecondShotNeverStartsWhileABoxOfTheFirstIsOpen) {
    WriteOriginal("ProbeSecondsInterval=-1\r\nVersionOriginal=5\r\nStamp=1\r\n",
                  "[AutoUpdate]\r\ns21=Acme is up to date.\r\ns22=Look for updates?\r\n");
    ServeInfo("[NewSetup]\r\nVersionNew=5\r\nStamp=2\r\n");
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const std::string pid = Pid(agent.Pid());
    const std::string busy = pid + " AutoUpdateTimer: busy";

    ASSERT_TRUE(RunPlain("/TEST=2").ended);
    HWND box = setup::WaitForBox(agent.Pid(), setup::kBoxMs);
    ASSERT_NE(box, nullptr);
    // Another check is asked for while the question is open: the ticks go
    // on and pass.
    ASSERT_TRUE(Command(agent, AgentCmdCheckNow, 0));
    receiver_.Clear();
    ASSERT_TRUE(WaitForCount(agent, busy, 3, kTicksMs));
    EXPECT_EQ(InfoRequests(), 0);
    EXPECT_EQ(TopLevelWindows(setup::kBoxClass, agent.Pid()).size(), 1u);
    ASSERT_TRUE(setup::Answer(box, "&Yes"));

    box = setup::WaitForBox(agent.Pid(), kShotMs);
    ASSERT_NE(box, nullptr);
    const int firstShot = InfoRequests();
    EXPECT_GT(firstShot, 0);
    receiver_.Clear();
    ASSERT_TRUE(WaitForCount(agent, busy, 3, kTicksMs));
    EXPECT_EQ(InfoRequests(), firstShot);
    EXPECT_EQ(CountOf(receiver_.Text(), " Fire  "), 0u);
    EXPECT_EQ(TopLevelWindows(setup::kBoxClass, agent.Pid()).size(), 1u);
    ASSERT_TRUE(setup::Answer(box, "&OK"));

    // The check asked for meanwhile comes now, without questions.
    EXPECT_EQ(WaitForShot(agent), pid + " GetOkToPerformAU=3");
    EXPECT_EQ(InfoRequests(), 2 * firstShot);
    EXPECT_TRUE(TopLevelWindows(setup::kBoxClass, agent.Pid()).empty());
}

}  // namespace
}  // namespace kv::test::agent
