// The task-list stand-in's output, read back with the stub's own reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/process/process.h"
#include "win/tasklist/tasklist_format.h"

using namespace kv;
using namespace kv::tasklist;

namespace {

// Memory is given in bytes and shown in K with thousands separators, so 1224 * 1024 becomes "1,224
// K". The 1234567 entry needs the unsigned long long product because it overflows a 32-bit int.
// The empty name with pid 0 renders as "System Idle Process", session 0 as Services and 1 as
// Console. The last two names differ only in case.
std::vector<Task> Tasks() {
    return {{"", 0, 0, 8 * 1024},
            {"System", 4, 0, 1224 * 1024},
            {"explorer.exe", 32, 1, 1234567 * 1024ull},
            {"App.exe", 120, 1, 999 * 1024},
            {"app.exe", 140, 1, 1000 * 1024}};
}

// Fails the current test with the parser's own message when the arguments are refused, but still
// returns the options so the caller can go on.
Options Parse(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    EXPECT_TRUE(ParseOptions(args, o, error)) << error;
    return o;
}

TEST(TasklistStandIn, CsvHasTheToolsExactShape) {
    EXPECT_EQ(Render(Tasks(), Parse({"/FO", "csv"})),
              "\"Image Name\",\"PID\",\"Session Name\",\"Session#\",\"Mem Usage\"\r\n"
              "\"System Idle Process\",\"0\",\"Services\",\"0\",\"8 K\"\r\n"
              "\"System\",\"4\",\"Services\",\"0\",\"1,224 K\"\r\n"
              "\"explorer.exe\",\"32\",\"Console\",\"1\",\"1,234,567 K\"\r\n"
              "\"App.exe\",\"120\",\"Console\",\"1\",\"999 K\"\r\n"
              "\"app.exe\",\"140\",\"Console\",\"1\",\"1,000 K\"\r\n");
    // Option names and values are read ignoring case, and /NH drops only the header row.
    EXPECT_EQ(Render({Tasks()[3]}, Parse({"/fo", "CSV", "/nh"})), "\"App.exe\",\"120\",\"Console\",\"1\",\"999 K\"\r\n");
}

TEST(TasklistStandIn, TableAndListShapes) {
    // The table opens with a blank line; numbers are right-aligned to the width of their ruler of
    // '=' signs, and names are left-aligned.
    EXPECT_EQ(Render({Tasks()[2]}, Parse({})),
              "\r\n"
              "Image Name                     PID Session Name        Session#    Mem Usage\r\n"
              "========================= ======== ================ =========== ============\r\n"
              "explorer.exe                    32 Console                    1  1,234,567 K\r\n");
    // The list form puts a blank line before each task and aligns every value after a 14-character
    // label column.
    EXPECT_EQ(Render({Tasks()[3]}, Parse({"/FO", "LIST"})),
              "\r\nImage Name:   App.exe\r\nPID:          120\r\nSession Name: Console\r\n"
              "Session#:     1\r\nMem Usage:    999 K\r\n");
}

TEST(TasklistStandIn, TheStubsSearchReadsItsCsv) {
    const std::string out = Render(Tasks(), Parse({"/FO", "csv"}));
    // The flag picks between the two rows whose names differ only in case: 120 with true, 140 with
    // false. The idle row is found under its rendered name, not its empty stored one.
    EXPECT_EQ(TasklistPidFromOutput(out, "App.exe", true), 120u);
    EXPECT_EQ(TasklistPidFromOutput(out, "App.exe", false), 140u);
    EXPECT_EQ(TasklistPidFromOutput(out, "explorer.exe", false), 32u);
    EXPECT_EQ(TasklistPidFromOutput(out, "System Idle Process", true), 0u);
}

// MEMUSAGE compares in K: "ge 1000" keeps 1,224, 1,234,567 and 1,000 but not 8 or 999. Image and
// session names compare ignoring case, and a trailing '*' matches any rest.
TEST(TasklistStandIn, Filters) {
    struct Case {
        const char* filter;
        std::vector<uint32_t> pids;
    } cases[] = {
        {"IMAGENAME eq app.exe", {120, 140}},
        {"imagename ne App.exe", {0, 4, 32}},
        {"IMAGENAME eq ex*", {32}},
        {"PID eq 4", {4}},
        {"PID gt 32", {120, 140}},
        {"PID le 4", {0, 4}},
        {"SESSION eq 0", {0, 4}},
        {"SESSIONNAME eq console", {32, 120, 140}},
        {"MEMUSAGE ge 1000", {4, 32, 140}},
        {"PID eq 7", {}},
    };
    for (const Case& c : cases) {
        const Options o = Parse({"/FI", c.filter, "/FO", "CSV", "/NH"});
        std::vector<uint32_t> pids;
        // Only the first parsed filter is applied, straight through Passes, so the cases test
        // matching without rendering.
        for (const Task& t : Tasks())
            if (Passes(t, o.filters.at(0))) pids.push_back(t.pid);
        EXPECT_EQ(pids, c.pids) << c.filter;
    }
    // When no task passes, the INFO line replaces the header and every row.
    EXPECT_EQ(Render(Tasks(), Parse({"/FI", "PID eq 7"})),
              "INFO: No tasks are running which match the specified criteria.\r\n");
}

// The error texts must match exactly. Each filter is refused at parse time: an unknown field, an
// ordering operator on a name, a non-numeric pid, or one too large to hold.
TEST(TasklistStandIn, RefusesWhatTheToolRefuses) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"/X"}, "ERROR: Invalid argument/option - '/X'."},
        {{"/FO", "xml"}, "ERROR: Invalid argument/option - 'xml'."},
        {{"/FO"}, "ERROR: Invalid syntax. Value expected for '/FO'."},
        {{"/FI", "COLOR eq red"}, "ERROR: The search filter cannot be recognized."},
        {{"/FI", "IMAGENAME gt a"}, "ERROR: The search filter cannot be recognized."},
        {{"/FI", "PID eq x"}, "ERROR: The search filter cannot be recognized."},
        {{"/FI", "PID eq 99999999999999999999"}, "ERROR: The search filter cannot be recognized."},
        {{"/FO", "LIST", "/NH"}, "ERROR: Invalid syntax. /NH option is valid only for \"TABLE\" and \"CSV\" formats."},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        // The expected text is also the failure message, so a case that parses by mistake is still
        // named.
        EXPECT_FALSE(ParseOptions(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
