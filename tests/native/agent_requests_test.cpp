// What the plain agent tells its X_ copy: the copy's path and command
// line, and the messages its switches turn into.
#include "stub/agent_requests.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "stub/x_copy.h"
#include "window/private_messages.h"

namespace kv {
namespace {

// The X_ prefix goes on the file name part only, keeping the folder (even one with a dot) and the
// extension's case.
TEST(XCopy, PathBesideThePlainAgent) {
    EXPECT_EQ(XCopyPath("C:\\Program Files\\Acme\\Agent.exe"), "C:\\Program Files\\Acme\\X_Agent.exe");
    EXPECT_EQ(XCopyPath("D:\\a.b\\agent.EXE"), "D:\\a.b\\X_agent.EXE");
}

// Each piece is added only when non-empty, with its own leading space, the list before the delay;
// the texts pass on unchecked.
TEST(XCopy, ArgumentsCarryBothPieces) {
    const struct {
        const char* transient;
        const char* delay;
        const char* arguments;
    } cases[] = {
        {"", "", ""},
        {"|1|0|255|", "", " /TRANSIENTx=|1|0|255|"},
        {"", "5", " /SleepX=5"},
        // Both given: both pass on, the list first.
        {"|1|0|255|255|255|1|255|255|", "5", " /TRANSIENTx=|1|0|255|255|255|1|255|255| /SleepX=5"},
        {"x", "abc", " /TRANSIENTx=x /SleepX=abc"},  // passed as given; the copy judges them
    };
    for (const auto& c : cases) EXPECT_EQ(XCopyArguments(c.transient, c.delay), c.arguments) << c.arguments;
    // The path is quoted and the arguments appended as given, since they already start with a
    // space.
    EXPECT_EQ(XCopyCommandLine("C:\\Program Files\\Acme\\X_Agent.exe", " /SleepX=5"),
              "\"C:\\Program Files\\Acme\\X_Agent.exe\" /SleepX=5");
    EXPECT_EQ(XCopyCommandLine("C:\\A\\X_Agent.exe", ""), "\"C:\\A\\X_Agent.exe\"");
}

struct Expected {
    uint32_t message, wParam;
    int32_t lParam;
    std::string log;
};

// Every request is made for the same copy path, the one kTo names, and flattened into Expected so
// whole lists compare at once.
std::vector<Expected> Requests(const AgentSwitches& s, bool fileExists, bool wasRunning) {
    std::vector<Expected> out;
    for (const AgentRequest& r : AgentRequestsFor(s, "C:\\P F\\X_A.exe", fileExists, wasRunning))
        out.push_back({r.message, r.wParam, r.lParam, r.logLine});
    return out;
}

// Together with PrintTo this lets EXPECT_EQ compare the vectors and print a differing request
// readably.
bool operator==(const Expected& a, const Expected& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam && a.log == b.log;
}

void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{" << e.message << ", " << e.wParam << ", " << e.lParam << ", \"" << e.log << "\"}";
}

// A count below 0 stands for a switch that is not there.
AgentSwitches Switches(int64_t stop, const std::string& wmMsg, int64_t test) {
    AgentSwitches s;
    // A switch left unset stays absent, which is how a negative count means no switch.
    if (stop >= 0) s.stop = stop;
    s.wmMsg = wmMsg;
    if (test >= 0) s.test = test;
    return s;
}

const std::string kTo = " to: C:\\P F\\X_A.exe";

// /STOP gives wm_ShutDown with its count as wParam; the wmMsg text splits at the colon into wParam
// and lParam, and the log echoes it between colons.
TEST(AgentRequests, EachSwitchGivesItsMessage) {
    const Expected stop0{wm_ShutDown, 0, 0, "PostProcessMessage(wm_ShutDown)" + kTo};
    EXPECT_EQ(Requests(Switches(0, "", -1), true, true), std::vector<Expected>{stop0});
    EXPECT_EQ(Requests(Switches(7, "", -1), true, false),
              (std::vector<Expected>{{wm_ShutDown, 7, 0, "PostProcessMessage(wm_ShutDown)" + kTo}}));
    EXPECT_EQ(Requests(Switches(-1, "", -1), true, true), std::vector<Expected>{});

    EXPECT_EQ(Requests(Switches(-1, "65562:1234", -1), true, true),
              (std::vector<Expected>{{wm_LocalMsg, 65562, 1234, "PostProcessMessage(wm_LocalMsg)" + kTo + " - :65562:1234:"}}));
    // A part that is not a number reads 0; a missing one too.
    EXPECT_EQ(Requests(Switches(-1, "abc:12", -1), true, true),
              (std::vector<Expected>{{wm_LocalMsg, 0, 12, "PostProcessMessage(wm_LocalMsg)" + kTo + " - :abc:12:"}}));
    EXPECT_EQ(Requests(Switches(-1, "77", -1), true, true),
              (std::vector<Expected>{{wm_LocalMsg, 77, 0, "PostProcessMessage(wm_LocalMsg)" + kTo + " - :77:"}}));
    EXPECT_EQ(Requests(Switches(-1, "0:0", -1), true, true),
              (std::vector<Expected>{{wm_LocalMsg, 0, 0, "PostProcessMessage(wm_LocalMsg)" + kTo + " - :0:0:"}}));
}

// The test switch becomes wm_AgentMsg with code 31, the command-table check, and its value as
// lParam; a nonzero value for a copy not running before adds a wm_ShutDown of 2 with no log line.
TEST(AgentRequests, TestCycleAndTheShutdownOfACopyStartedForIt) {
    const std::string log1 = "PostProcessMessage(wm_AgentMsg)" + kTo + " - AU_PerformUpdateCycle (1)";
    const std::string log0 = "PostProcessMessage(wm_AgentMsg)" + kTo + " - AU_PerformUpdateCycle (0)";
    const std::string log2 = "PostProcessMessage(wm_AgentMsg)" + kTo + " - AU_PerformUpdateCycle (2)";
    // No copy ran before: it is told to end two ticks later.
    EXPECT_EQ(Requests(Switches(-1, "", 1), true, false),
              (std::vector<Expected>{{wm_AgentMsg, 31, 1, log1}, {wm_ShutDown, 2, 0, ""}}));
    EXPECT_EQ(Requests(Switches(-1, "", 2), true, false),
              (std::vector<Expected>{{wm_AgentMsg, 31, 2, log2}, {wm_ShutDown, 2, 0, ""}}));
    // A copy that ran before keeps running.
    EXPECT_EQ(Requests(Switches(-1, "", 1), true, true), (std::vector<Expected>{{wm_AgentMsg, 31, 1, log1}}));
    // /TEST=0 asks for the check alone.
    EXPECT_EQ(Requests(Switches(-1, "", 0), true, false), (std::vector<Expected>{{wm_AgentMsg, 31, 0, log0}}));
}

// The order is stop, local message, test, then the trailing shutdown; without the copy's file
// nothing is sent, whether it ran before or not.
TEST(AgentRequests, AllInOrderAndNothingWithoutTheFile) {
    const AgentSwitches all = Switches(3, "5:6", 1);
    const std::vector<Expected> got = Requests(all, true, false);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, wm_ShutDown);
    EXPECT_EQ(got[1].message, wm_LocalMsg);
    EXPECT_EQ(got[2].message, wm_AgentMsg);
    EXPECT_EQ(got[3].message, wm_ShutDown);
    EXPECT_TRUE(Requests(all, false, false).empty());
    EXPECT_TRUE(Requests(all, false, true).empty());
}

}  // namespace
}  // namespace kv
