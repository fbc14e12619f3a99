#pragma once
// Runs some tests of this test program again in a fresh process: for state
// that is kept once per process (a cached switch), for a program started
// from another folder (what lies beside it), and for large allocations
// that a long run of earlier tests leaves no room for.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "harness/harness.h"

namespace kv::test {

constexpr const char* FreshRunVariable = "KV_FRESH_RUN";

// True inside the fresh process started for the tests of `suite`.
inline bool InFreshRun(const char* suite) {
    char buf[128] = {};
    const DWORD n = GetEnvironmentVariableA(FreshRunVariable, buf, sizeof buf);
    return n > 0 && n < sizeof buf && std::string(buf, n) == suite;
}

// Whether a GoogleTest XML report says that at least one test ran and
// every test in it ran to its end without a failure (a skipped test did
// not run; a filter that matches nothing gives an empty report).
inline bool ReportShowsAllPassed(const std::string& xml) {
    size_t tests = 0, completed = 0;
    for (size_t at = xml.find("<testcase "); at != std::string::npos; at = xml.find("<testcase ", at + 1)) {
        ++tests;
        const size_t end = xml.find('>', at);
        if (xml.substr(at, end - at).find(" result=\"completed\"") != std::string::npos) ++completed;
    }
    return tests > 0 && completed == tests && xml.find("<failure") == std::string::npos;
}

// Runs the tests of `suite` in a new process of `program` (this program
// when empty) in `currentDir` (ours when empty); true when it ended in
// time with exit code 0 and its report shows that the suite's tests ran
// and passed.
inline bool RunSuiteInFreshProcess(const char* suite, unsigned deadline_ms, std::string program = std::string(),
                                   const std::string& currentDir = std::string()) {
    if (program.empty()) {
        char self[MAX_PATH + 1];
        const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
        if (n == 0 || n >= sizeof self) return false;
        program.assign(self, n);
    }
    TempDir reportDir;
    if (!reportDir.Valid()) return false;
    const std::string report = reportDir.File("report.xml");
    SetEnvironmentVariableA(FreshRunVariable, suite);
    uint32_t code = 1;
    const bool ended = RunProcess(QuoteArg(program) + " --gtest_filter=" + suite + ".* " +
                                      QuoteArg("--gtest_output=xml:" + report),
                                  currentDir, deadline_ms, code);
    SetEnvironmentVariableA(FreshRunVariable, nullptr);
    const std::string xml = ReadWholeFile(report);
    if (ended && code == 0 && !ReportShowsAllPassed(xml)) std::printf("%s did not run or pass:\n%s\n", suite, xml.c_str());
    return ended && code == 0 && ReportShowsAllPassed(xml);
}

}  // namespace kv::test
