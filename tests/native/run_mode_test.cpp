/*
 * Checks the stub's run-mode choices and the run log's naming and line layout. Each row of the
 * decision table fills one RoleInputs and compares DecideRole's answer, with the first matching
 * rule deciding. The other tests pin the window class names for agents and X_ agents, the log file
 * name beside the executable, and the exact characters of a log line.
 */
#include <gtest/gtest.h>

#include "package/agent_names.h"
#include "stub/run_mode.h"
#include "util/trace/run_log.h"

namespace kv {
namespace {

TEST(RunMode, DecisionTableFirstRuleWins) {
    struct Case {
        bool ownClass, agent;
        const char* file;
        const char* agentName;
        bool spanned;
        int64_t level;
        RunRole expected;
        // Defaults to false, so only the four rows at the end of the table, which name it,
        // describe a damaged package.
        bool damaged = false;
    } cases[] = {
        {true, true, "Agent.exe", "Agent.exe", false, 1, RunRole::AlreadyRunning},
        {true, false, "setup.exe", ".exe", true, 1, RunRole::AlreadyRunning},
        {false, true, "agent.EXE", " Agent.exe ", false, 1, RunRole::PlainAgent},
        {false, true, "X_Agent.exe", "Agent.exe", false, 1, RunRole::XAgent},
        {false, true, "x_agent.exe", "Agent.exe", true, 1, RunRole::XAgent},
        {false, false, "Agent.exe", "Agent.exe", false, 1, RunRole::MainWindow},  // not an agent package
        {false, true, "Other.exe", "Agent.exe", false, 1, RunRole::MainWindow},
        {false, false, "setup.exe", ".exe", true, 1, RunRole::SpanRelaunch},
        {false, false, "setup.exe", ".exe", true, 2, RunRole::MainWindow},
        {false, false, "setup.exe", ".exe", true, 3, RunRole::MainWindow},
        {false, false, "setup.exe", ".exe", false, 1, RunRole::MainWindow},
        // A file that lost its package's end reaches the setup flow, whatever
        // else is said about it; only a running copy of it comes first.
        {true, false, "setup.exe", ".exe", false, 1, RunRole::AlreadyRunning, true},
        {false, true, "Agent.exe", "Agent.exe", false, 1, RunRole::MainWindow, true},
        {false, true, "X_Agent.exe", "Agent.exe", false, 1, RunRole::MainWindow, true},
        {false, false, "setup.exe", ".exe", true, 1, RunRole::MainWindow, true},
    };
    for (const auto& c : cases) {
        RoleInputs in;
        in.ownClassExists = c.ownClass;
        in.isAgentPackage = c.agent;
        in.fileName = c.file;
        in.agentExeName = c.agentName;
        in.isSpanned = c.spanned;
        in.spanLevel = c.level;
        in.damagedPackage = c.damaged;
        // Several rows share a file name, so the level and damaged flag are streamed too, to tell
        // which row failed.
        EXPECT_EQ(DecideRole(in), c.expected) << c.file << " level " << c.level << " damaged " << c.damaged;
    }
}

TEST(RunMode, WindowClassNames) {
    // An agent's class is a fixed prefix plus the base name without its last extension only:
    // "Agent.v2.exe" keeps ".v2". A non-agent uses its whole path unchanged.
    EXPECT_EQ(WindowClassNameFor(true, "C:\\P\\Agent.v2.exe"), ".AutoUpdate.Agent.v2");
    EXPECT_EQ(WindowClassNameFor(false, "C:\\P\\setup.exe"), "C:\\P\\setup.exe");
    EXPECT_EQ(XAgentWindowClass("Agent.exe"), ".AutoUpdate.X_Agent");
}

TEST(RunLog, FileNameGetsThePrefixOnce) {
    // The log sits beside the executable as "X_" plus the base name plus ".log". A name already
    // starting with upper-case "X_" is not prefixed twice, but "x_" is.
    EXPECT_EQ(LogFileNameFor("C:\\P\\Agent.exe"), "C:\\P\\X_Agent.log");
    EXPECT_EQ(LogFileNameFor("C:\\P\\X_Agent.exe"), "C:\\P\\X_Agent.log");
    EXPECT_EQ(LogFileNameFor("C:\\P\\x_agent.exe"), "C:\\P\\X_x_agent.log");  // case-sensitive
    EXPECT_EQ(LogFileNameFor("C:\\P\\noext"), "C:\\P\\X_noext.log");
}

TEST(RunLog, LineShape) {
    const LogClock t{5, 3, 2026, 7, 8, 9};
    // Date and time fields print as zero-padded pairs, with the year cut to two digits (2026 gives
    // 26). The number is right-aligned in five columns after one blank, so 42 gets four blanks and
    // 1234567 prints whole. The two texts follow with nothing added between them, then CR LF.
    EXPECT_EQ(FormatLogLine(t, '/', ':', 42, "   ", "hello"), "05/03/26 07:08:09    42   hello\r\n");
    EXPECT_EQ(FormatLogLine(t, '.', '.', 1234567, " X ", ""), "05.03.26 07.08.09 1234567 X \r\n");
}

}  // namespace
}  // namespace kv
