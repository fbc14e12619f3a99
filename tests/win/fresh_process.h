#pragma once
// Runs some tests of this test program again in a fresh process: for state
// that is kept once per process (a cached switch), for a program started
// from another folder (what lies beside it), for large allocations that a
// long run of earlier tests leaves no room for, and for the drive-type
// query, which under 32-bit Wine run through qemu-user crashes or hangs a
// process in which a thread has ended (see files_test.cpp).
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

// What became of the tests of one suite run in a fresh process.
struct FreshRun {
    bool ended = false;  // by the deadline
    uint32_t exitCode = 1;
    std::string report;  // GoogleTest's XML report; empty when none was written
    std::string output;  // what it printed
};

// The child's output for a reader of ours, with its summary markers
// defused so that no runner takes them for this program's result.
inline std::string QuotedChildOutput(std::string text) {
    for (const char* marker : {"[  FAILED  ]", "[  PASSED  ]", "[  SKIPPED ]"}) {
        const std::string m = marker;
        std::string quoted = m;
        quoted[1] = '(';
        quoted[quoted.size() - 2] = ')';
        for (size_t at = text.find(m); at != std::string::npos; at = text.find(m, at + m.size())) text.replace(at, m.size(), quoted);
    }
    return text;
}

// Runs the tests of `suite` in a new process of `program` (this program
// when empty) in `currentDir` (ours when empty). For a suite that ends its
// process itself (and so writes no report).
inline FreshRun RunFresh(const char* suite, unsigned deadline_ms, std::string program = std::string(),
                         const std::string& currentDir = std::string()) {
    FreshRun run;
    if (program.empty()) {
        char self[MAX_PATH + 1];
        const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
        if (n == 0 || n >= sizeof self) return run;
        program.assign(self, n);
    }
    TempDir reportDir;
    if (!reportDir.Valid()) return run;
    const std::string report = reportDir.File("report.xml");
    // The child's output is kept apart: its summary lines must not be read
    // as this program's own (a suite that fails on purpose prints FAILED).
    const std::string output = reportDir.File("output.txt");
    SetEnvironmentVariableA(FreshRunVariable, suite);
    {
        ChildProcess child;
        const bool started = child.StartWithOutput(QuoteArg(program) + " --gtest_filter=" + suite + ".* " +
                                                       QuoteArg("--gtest_output=xml:" + report),
                                                   currentDir, output, output + ".err");
        SetEnvironmentVariableA(FreshRunVariable, nullptr);
        if (!started) return run;
        run.ended = child.Wait(deadline_ms) && child.ExitCode(run.exitCode);
    }  // a child still running now is ended
    run.report = ReadWholeFile(report);
    run.output = ReadWholeFile(output) + ReadWholeFile(output + ".err");
    return run;
}

// The same; true when it ended in time with exit code 0 and its report
// shows that the suite's tests ran and passed.
inline bool RunSuiteInFreshProcess(const char* suite, unsigned deadline_ms, const std::string& program = std::string(),
                                   const std::string& currentDir = std::string()) {
    const FreshRun run = RunFresh(suite, deadline_ms, program, currentDir);
    const bool passed = run.ended && run.exitCode == 0 && ReportShowsAllPassed(run.report);
    if (run.ended && run.exitCode == 0 && !passed)
        std::printf("%s: no test ran, or not to its end:\n%s\n", suite, run.report.c_str());
    if (!passed) std::printf("%s in a fresh process:\n%s\n", suite, QuotedChildOutput(run.output).c_str());
    return passed;
}

}  // namespace kv::test
