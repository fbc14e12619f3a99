/*
 * Tests three helpers for running a command whose output is captured: how its command line is put
 * together and quoted, how a failure to start it is reported, and how the output polling interval
 * shortens while output keeps arriving.
 */
#include "util/process/exec_pipe.h"

#include <gtest/gtest.h>

#include <string>

using namespace kv;

namespace {

// A command with a blank is quoted unless it is already quoted. Parameters follow after one space
// and are left out when empty.
TEST(CapturedCommandLine, QuotesOnlyUnquotedCommandsWithBlanks) {
    struct Case {
        const char* command;
        const char* parameters;
        const char* line;
    } cases[] = {
        {"tasklist.exe", "/FO csv", "tasklist.exe /FO csv"},
        {"C:\\Program Files\\a.exe", "", "\"C:\\Program Files\\a.exe\""},
        {"C:\\Program Files\\a.exe", "-x", "\"C:\\Program Files\\a.exe\" -x"},
        {"\"C:\\Program Files\\a.exe\" -y", "-x", "\"C:\\Program Files\\a.exe\" -y -x"},
        {"cmd.exe", "", "cmd.exe"},
        {"", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CapturedCommandLine(c.command, c.parameters), c.line) << c.command;
}

TEST(CaptureStartFailureText, CommandLineThenErrorText) {
    EXPECT_EQ(CaptureStartFailureText("missing.exe /a", "The system cannot find the file specified."),
              "missing.exe /a --- The system cannot find the file specified.");
    const std::string longLine(300, 'a');
    EXPECT_EQ(CaptureStartFailureText(longLine, "E"), std::string(256, 'a') + " --- E");
    EXPECT_EQ(CaptureStartFailureText(std::string(kMaxCommandLine, 'b'), "E"), std::string(256, 'b') + " --- E");
    // Lines up to kMaxCommandLine are cut to 256 characters before " --- ". One character more
    // replaces the whole text.
    EXPECT_EQ(CaptureStartFailureText(std::string(kMaxCommandLine + 1, 'b'), "E"), "Command line is too long");
}

TEST(NextPollInterval, ShrinksWhileOutputComes) {
    EXPECT_EQ(NextPollInterval(100, false), 100u);
    EXPECT_EQ(NextPollInterval(100, true), 90u);
    // Output takes 10 off an interval above 10, so 11 becomes 1. An interval of 10 or less stays
    // as it is, so 100 reaches 10 after nine steps and holds.
    EXPECT_EQ(NextPollInterval(11, true), 1u);
    EXPECT_EQ(NextPollInterval(10, true), 10u);
    EXPECT_EQ(NextPollInterval(1, true), 1u);
    uint32_t interval = 100;
    for (int i = 0; i < 20; ++i) interval = NextPollInterval(interval, true);
    EXPECT_EQ(interval, 10u);
}

}  // namespace
