// kvctl against a running X_ agent: every read code, the writes of the
// probe and re-ask settings into the installed settings file, the
// override entries, the listener's first notifications, and its answers
// when no agent runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

#include "agent_e2e.h"
#include "package/agent_settings.h"

namespace kv::test::agent {
namespace {

std::string WithoutCr(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

class KvctlTest : public AgentTest {
protected:
    // 1 January 2030: more than 31 bits, and far enough ahead that the
    // daily probe does not come (it would replace the information file).
    static constexpr int64_t kProbeLast = 4102617600LL;

    void WriteSettings() {
        ASSERT_TRUE(WriteWholeFile(OriginalPath(),
                                   "[OriginalSetup]\r\nProbeSecondsInterval=86400\r\nReAskSecondsInterval=3600\r\n"
                                   "ProbeSecondsLast=" + std::to_string(kProbeLast) +
                                       "\r\nReAskSecondsLast=1000\r\nVersionOriginal=12\r\n"));
        ASSERT_TRUE(WriteWholeFile(InfoPath(), "[NewSetup]\r\nVersionNew=13\r\n"));
    }
};

TEST_F(KvctlTest, ReadsEveryReadCodeAndAnswersZeroForTheOthers) {
    WriteSettings();
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const Finished got = Kvctl("--agent Agent.exe get 4 5 7 8 9 10 11 0 6 16 26 33");
    ASSERT_TRUE(got.ended);
    EXPECT_EQ(got.code, 0u) << got.err;
    EXPECT_EQ(WithoutCr(got.out), "12\n13\n0\n86400\n3600\n" + std::to_string(kProbeLast) + "\n1000\n0\n0\n0\n0\n0\n");
    // Without --agent the only running agent answers.
    const Finished only = Kvctl("get 4");
    EXPECT_EQ(only.code, 0u) << only.err;
    EXPECT_EQ(WithoutCr(only.out), "12\n");
}

TEST_F(KvctlTest, WritesTheSettingsWithTheirReadableTwinsAndTheOverrideEntries) {
    WriteSettings();
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const int64_t later = kProbeLast + 3600;
    const Finished set = Kvctl("--agent Agent.exe set 12 600 13 -1 14 " + std::to_string(later) + " 15 100");
    ASSERT_TRUE(set.ended);
    EXPECT_EQ(set.code, 0u) << set.err;
    EXPECT_EQ(WithoutCr(set.out), "0\n0\n0\n0\n");

    const std::string original = OriginalPath();
    EXPECT_EQ(IniValue(original, "OriginalSetup", "ProbeSecondsInterval"), "600");
    EXPECT_EQ(IniValue(original, "OriginalSetup", "ReAskSecondsInterval"), "-1");
    EXPECT_EQ(IniValue(original, "OriginalSetup", "ProbeSecondsLast"), std::to_string(later));
    EXPECT_EQ(IniValue(original, "OriginalSetup", "__ProbeSecondsLast"), ReadableTimeText(later));
    EXPECT_EQ(IniValue(original, "OriginalSetup", "ReAskSecondsLast"), "100");
    EXPECT_EQ(IniValue(original, "OriginalSetup", "__ReAskSecondsLast"), "30-DEC-1899 00:01:40");
    // The intervals have no twin.
    EXPECT_EQ(IniValue(original, "OriginalSetup", "__ProbeSecondsInterval"), "<missing>");

    const Finished back = Kvctl("--agent Agent.exe get 8 9 10 11");
    EXPECT_EQ(WithoutCr(back.out), "600\n-1\n" + std::to_string(later) + "\n100\n");

    const Finished overrides = Kvctl("--agent Agent.exe set 20 1 21 0 22 2 23 3 24 4 25 1 26 9");
    EXPECT_EQ(overrides.code, 0u) << overrides.err;
    EXPECT_EQ(WithoutCr(overrides.out), "0\n0\n0\n0\n0\n0\n0\n");
    const std::vector<std::string> xLog = Messages(ReadRunLog(LogPath()), " X ");
    std::string last;
    for (const std::string& m : xLog)
        if (m.compare(0, 13, "OverrideList=") == 0) last = m;
    // Entries 6 and 7 have no code; 26 is no command.
    EXPECT_EQ(last, "OverrideList=|1|0|2|3|4|1|255|255|");
    EXPECT_TRUE(Contains(xLog, "wm_AgentMsg(25, 1)"));
    EXPECT_FALSE(Contains(xLog, "wm_AgentMsg(26, 9)"));
}

TEST_F(KvctlTest, WatchHearsTheRegistrationWithTheAgentsWindowAndCommandMessage) {
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const Finished watch = Kvctl("--agent Agent.exe watch --count 2");
    ASSERT_TRUE(watch.ended);
    EXPECT_EQ(watch.code, 0u) << watch.err;
    const std::string window = std::to_string(reinterpret_cast<uintptr_t>(agent.Window()));
    const std::string out = WithoutCr(watch.out);
    EXPECT_EQ(out.substr(0, out.find('\t')), "50 " + window) << out;
    const size_t second = out.find('\n') + 1;
    EXPECT_EQ(out.substr(second, out.find('\t', second) - second), "51 1125") << out;
    // Leaving, it took itself off: a later stop notifies nobody.
    EXPECT_TRUE(Contains(Messages(ReadRunLog(LogPath()), " X "), "wm_LocalMsg(0, 0)"));
}

TEST_F(KvctlTest, StatsTellWhatTheAgentsProcessHolds) {
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const Finished stats = Kvctl("--agent Agent.exe stats");
    ASSERT_TRUE(stats.ended);
    EXPECT_EQ(stats.code, 0u) << stats.err;
    const std::regex shape(R"(handles=(\d+) gdi=(\d+) user=(\d+) private=(\d+) windows=(\d+) workingset=(\d+)\r?\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(stats.out, m, shape)) << stats.out;
    // A process with a window, a timer and its files open; the system may
    // not count GDI and USER objects (Wine says 0).
    EXPECT_GT(std::stoul(m[1].str()), 5ul);
    EXPECT_GT(std::stoul(m[4].str()), 100000ul);
    // The main window with its status line and two bars.
    EXPECT_GE(std::stoul(m[5].str()), 4ul);
    EXPECT_GT(std::stoul(m[6].str()), 100000ul);
}

TEST_F(KvctlTest, WithoutARunningAgentItSaysSoAndFails) {
    ASSERT_EQ(FindWindowA(kXClass, nullptr), nullptr);
    for (const char* args :
         {"--agent Agent.exe get 4", "--agent Agent.exe stop", "--agent Agent.exe watch", "--agent Agent.exe stats", "get 4"}) {
        const Finished f = Kvctl(args);
        ASSERT_TRUE(f.ended) << args;
        EXPECT_EQ(f.code, 1u) << args;
        EXPECT_NE(f.err.find("no agent runs"), std::string::npos) << args << ": " << f.err;
        EXPECT_TRUE(f.out.empty()) << args;
    }
    const Finished named = Kvctl("--agent \"C:\\Program Files\\Acme\\Agent.exe\" get 4");
    EXPECT_NE(named.err.find(".AutoUpdate.X_Agent"), std::string::npos) << named.err;
}

TEST_F(KvctlTest, HelpAndUsageErrors) {
    const Finished help = Kvctl("--help");
    EXPECT_EQ(help.code, 0u);
    EXPECT_NE(help.out.find("Usage: kvctl"), std::string::npos);
    for (const char* word : {"watch", "get CODE", "set CODE VALUE", "stop [N]", "stats", "--agent NAME.exe", "43 0"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    for (const char* args :
         {"", "get", "set 12", "get x", "set 12 4294967296", "stop 1 2", "stats 1", "frob", "--seconds"}) {
        const Finished f = Kvctl(args);
        EXPECT_EQ(f.code, 2u) << args;
        EXPECT_NE(f.err.find("kvctl: "), std::string::npos) << args;
    }
}

}  // namespace
}  // namespace kv::test::agent
