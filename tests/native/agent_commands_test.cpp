// The command table of the agent's wm_AgentMsg: every code from 0 to 40
// (and a few far beyond) against settings kept in a table, with the
// control state and the override entries watched for changes.
#include "autoupdate/agent_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "package/agent_settings_override.h"
#include "window/agent_state.h"
#include "window/private_messages.h"

namespace kv {
namespace {

// Settings in memory; every write is recorded by key.
class TableSettings final : public AgentSettings {
public:
    // Reads use operator[] on these keys; ProbeSecondsLast is above 2^31, so its low 32 bits read
    // as an int32 of 3974400000 - 4294967296 = -320567296, which is what code 10 is expected to
    // answer.
    std::map<std::string, int64_t> values = {
        {"VersionOriginal", 7}, {"VersionNew", 9},
        {"ProbeSecondsInterval", 86400}, {"ReAskSecondsInterval", -1},
        // Times of 2026 need more than 31 bits.
        {"ProbeSecondsLast", 3974400000LL}, {"ReAskSecondsLast", 12345},
    };
    // Writes land here and never in values, so a test can tell a command that only reads from one
    // that writes, and which key it wrote.
    std::map<std::string, int64_t> written;
    // Raw bucket text handed to code 19; the command, not this table, decides whether it is
    // readable, and "37" is the value the read test expects back.
    std::string bucket = "37";

    int32_t VersionOriginal() override { return int32_t(values["VersionOriginal"]); }
    int32_t VersionNew() override { return int32_t(values["VersionNew"]); }
    int64_t ProbeSecondsInterval() override { return values["ProbeSecondsInterval"]; }
    int64_t ReAskSecondsInterval() override { return values["ReAskSecondsInterval"]; }
    int64_t ProbeSecondsLast() override { return values["ProbeSecondsLast"]; }
    int64_t ReAskSecondsLast() override { return values["ReAskSecondsLast"]; }
    void WriteProbeSecondsInterval(int64_t v) override { written["ProbeSecondsInterval"] = v; }
    void WriteReAskSecondsInterval(int64_t v) override { written["ReAskSecondsInterval"] = v; }
    void WriteProbeSecondsLast(int64_t v) override { written["ProbeSecondsLast"] = v; }
    void WriteReAskSecondsLast(int64_t v) override { written["ReAskSecondsLast"] = v; }
    std::string RolloutBucketText() override { return bucket; }
    // Plan and schedule stay default-constructed unless a test fills them, as the schedule test
    // does.
    ProbePlan NextProbePlan() override { return plan; }
    ProbeState ProbeScheduleState() override { return schedule; }
    ProbePlan plan;
    ProbeState schedule;
};

// Everything a command may change besides the settings.
struct Snapshot {
    int32_t countdown, timerCount, testCycle, activity;
    bool cycleRequested, infoOnly;
    std::string overrides;

    // Reads the global control state and the override list together, so a snapshot taken before
    // and after a command shows any change that command made outside the settings.
    static Snapshot Take() {
        return {AgentShutdownCountdown(), AgentTimerCount(), AgentTestCycleState(), CurrentAgentActivity(),
                AgentCycleRequested(), AgentInfoFileOnly(), OverrideListText()};
    }
    // Compares every field, so a change to any one of them, including a single override entry,
    // makes the snapshot differ.
    bool operator==(const Snapshot& o) const {
        return countdown == o.countdown && timerCount == o.timerCount && testCycle == o.testCycle &&
               activity == o.activity && cycleRequested == o.cycleRequested && infoOnly == o.infoOnly &&
               overrides == o.overrides;
    }
};

// The control state and override entries are process-wide, so they are reset both before and after
// each test to keep one test's changes out of the next.
class AgentCommands : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetAgentControlState();
        ResetOverrideEntries();
    }
};

// After a reset the countdown is -1 and the timer count -3; ControlCodes relies on the -3 to show
// that code 31 raises the count to 1.
TEST_F(AgentCommands, StartValuesOfTheControlState) {
    EXPECT_EQ(AgentShutdownCountdown(), -1);
    EXPECT_EQ(AgentTimerCount(), -3);
    EXPECT_EQ(AgentTestCycleState(), 0);
    EXPECT_FALSE(AgentCycleRequested());
    EXPECT_FALSE(AgentInfoFileOnly());
    EXPECT_EQ(CurrentAgentActivity(), 0);
    EXPECT_EQ(NotifyWindow(), 0u);
    EXPECT_EQ(NotifyMessage(), 0u);
}

// The activity is set to downloading first, and code 7 is then expected to answer 2; the argument
// 555 is expected to be ignored by every read.
TEST_F(AgentCommands, ReadsAnswerWithTheValueAndChangeNothing) {
    SetAgentActivity(AgentDownloading);
    const struct {
        uint32_t code;
        int32_t expected;
    } reads[] = {
        {4, 7}, {5, 9}, {7, 2}, {8, 86400}, {9, -1},
        {10, int32_t(uint32_t(3974400000LL))},  // the low 32 bits
        {11, 12345},
        {19, 37},
    };
    // A fresh table for each code, so written starts empty and any write shows up.
    for (const auto& r : reads) {
        TableSettings settings;
        const Snapshot before = Snapshot::Take();
        EXPECT_EQ(KindOfAgentCommand(r.code), AgentCommandKind::Read) << r.code;
        EXPECT_EQ(RunAgentCommand(r.code, 555, settings), r.expected) << r.code;
        EXPECT_TRUE(settings.written.empty()) << r.code;
        EXPECT_TRUE(Snapshot::Take() == before) << r.code;
    }
}

// The bucket is looked at, never drawn: none stored (or an unreadable
// one) answers -1.
TEST_F(AgentCommands, TheRolloutBucketReadsAsStoredOrMinusOne) {
    // Only whole numbers 0..99 read back; "100" is out of range, while "-1" and "4x" do not
    // qualify, and empty means none stored; each answers -1 with no write.
    const struct {
        const char* stored;
        int32_t expected;
    } cases[] = {{"0", 0}, {"99", 99}, {"", -1}, {"100", -1}, {"-1", -1}, {"4x", -1}};
    for (const auto& c : cases) {
        TableSettings settings;
        settings.bucket = c.stored;
        EXPECT_EQ(RunAgentCommand(19, 0, settings), c.expected) << c.stored;
        EXPECT_TRUE(settings.written.empty());
    }
}

// Intervals are sign-extended, so -1 stays -1, while times are taken as unsigned 32 bits: -1 is
// stored as 4294967295, and 3974400000 passed as -320567296 comes back whole.
TEST_F(AgentCommands, SettingWritesReturnZeroAndWriteOnlyTheirKey) {
    const struct {
        uint32_t code;
        int32_t argument;
        const char* key;
        int64_t stored;
    } writes[] = {
        {12, 3600, "ProbeSecondsInterval", 3600},
        {12, -1, "ProbeSecondsInterval", -1},  // intervals: sign-extended
        {13, -5, "ReAskSecondsInterval", -5},
        {14, 100, "ProbeSecondsLast", 100},
        // Times: the 32 bits count forward, so a time of 2026 fits.
        {14, int32_t(uint32_t(3974400000LL)), "ProbeSecondsLast", 3974400000LL},
        {15, -1, "ReAskSecondsLast", 4294967295LL},
    };
    for (const auto& w : writes) {
        TableSettings settings;
        const Snapshot before = Snapshot::Take();
        EXPECT_EQ(KindOfAgentCommand(w.code), AgentCommandKind::Write) << w.code;
        EXPECT_EQ(RunAgentCommand(w.code, w.argument, settings), 0) << w.code;
        // The written map must hold exactly this one key and value; a write to any other key
        // fails.
        EXPECT_EQ(settings.written, (std::map<std::string, int64_t>{{w.key, w.stored}})) << w.code;
        EXPECT_TRUE(Snapshot::Take() == before) << w.code;
    }
}

// Codes 20..25 fill entries one to six with arguments 1..6, while the seventh and eighth entries
// keep the 255 a reset leaves.
TEST_F(AgentCommands, OverrideCodesSetOneByteEach) {
    TableSettings settings;
    for (uint32_t code = 20; code <= 25; ++code) {
        EXPECT_EQ(KindOfAgentCommand(code), AgentCommandKind::Write) << code;
        EXPECT_EQ(RunAgentCommand(code, int32_t(code - 19), settings), 0);
    }
    EXPECT_EQ(OverrideListText(), "|1|2|3|4|5|6|255|255|");
    // One byte of the argument: 257 is 1, -1 is 255.
    RunAgentCommand(20, 257, settings);
    RunAgentCommand(25, -1, settings);
    EXPECT_EQ(OverrideListText(), "|1|2|3|4|5|255|255|255|");
    EXPECT_TRUE(settings.written.empty());
}

TEST_F(AgentCommands, ControlCodes) {
    TableSettings settings;
    // Code 30 sets the shutdown countdown to its argument.
    EXPECT_EQ(RunAgentCommand(30, 4, settings), 0);
    EXPECT_EQ(AgentShutdownCountdown(), 4);

    // A check: the timer count goes up to 1 at least, never down.
    EXPECT_EQ(RunAgentCommand(31, 1, settings), 0);
    EXPECT_TRUE(AgentCycleRequested());
    EXPECT_EQ(AgentTimerCount(), 1);
    EXPECT_EQ(AgentTestCycleState(), 0);
    // The count is raised and the request cleared, so the next code 31 must set the request again
    // and leave a count of 40 untouched.
    SetAgentTimerCount(40);
    SetAgentCycleRequested(false);
    RunAgentCommand(31, 0, settings);
    EXPECT_TRUE(AgentCycleRequested());
    EXPECT_EQ(AgentTimerCount(), 40);
    EXPECT_EQ(AgentTestCycleState(), 0);
    // Only the argument 2 makes it a requested test cycle.
    RunAgentCommand(31, 2, settings);
    EXPECT_EQ(AgentTestCycleState(), 2);

    EXPECT_FALSE(AgentInfoFileOnly());
    EXPECT_EQ(RunAgentCommand(32, 0, settings), 0);
    EXPECT_TRUE(AgentInfoFileOnly());
    EXPECT_TRUE(settings.written.empty());
    for (uint32_t code : {30u, 31u, 32u}) EXPECT_EQ(KindOfAgentCommand(code), AgentCommandKind::Control);
}

// Schedule times are answered by their low 32 bits, the failure count and offset as given, and
// RetryAfter is expected to read as 4.
TEST_F(AgentCommands, ScheduleReadsGiveThePlanAndItsState) {
    TableSettings settings;
    settings.plan.due = 3974400000LL + 150;
    settings.plan.reason = ProbeReason::RetryAfter;
    settings.schedule.failures = 3;
    settings.schedule.offset = 999999;
    settings.schedule.notBefore = 3974400000LL + 120;
    const Snapshot before = Snapshot::Take();
    const struct {
        uint32_t code;
        int32_t value;
    } reads[] = {
        {AgentCmdNextProbe, int32_t(uint32_t(3974400150LL))},
        {AgentCmdNextProbeReason, 4},
        {AgentCmdProbeFailures, 3},
        {AgentCmdProbeOffset, 999999},
        {AgentCmdProbeNotBefore, int32_t(uint32_t(3974400120LL))},
    };
    for (const auto& r : reads) {
        EXPECT_EQ(KindOfAgentCommand(r.code), AgentCommandKind::Read) << r.code;
        EXPECT_EQ(RunAgentCommand(r.code, 5, settings), r.value) << r.code;
    }
    EXPECT_TRUE(settings.written.empty());
    EXPECT_TRUE(Snapshot::Take() == before);
}

// The timer count is set to -2 before each snapshot, and the argument 2 is one that code 31 would
// act on, so any of these codes behaving like 31 changes the snapshot.
TEST_F(AgentCommands, EveryOtherCodeAnswersZeroAndChangesNothing) {
    const uint32_t none[] = {0, 1, 2, 3, 6, 16, 17, 18, 26, 27, 28, 29, 33, 34, 40, 99, 1125, 0xFFFFFFFFu};
    for (const uint32_t code : none) {
        TableSettings settings;
        SetAgentTimerCount(-2);
        const Snapshot before = Snapshot::Take();
        EXPECT_EQ(KindOfAgentCommand(code), AgentCommandKind::None) << code;
        EXPECT_EQ(RunAgentCommand(code, 2, settings), 0) << code;
        EXPECT_TRUE(settings.written.empty()) << code;
        EXPECT_TRUE(Snapshot::Take() == before) << code;
    }
}

}  // namespace
}  // namespace kv
