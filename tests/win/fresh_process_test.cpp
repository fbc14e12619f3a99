// The fresh-process runner counts a suite as passed only when its tests
// ran in the new process and passed: not when they failed, not when they
// skipped, and not when the filter matched no test at all (GoogleTest
// ends with 0 then).
#include <gtest/gtest.h>

#include "fresh_process.h"

namespace {

using namespace kv::test;

// The suites the runner is tried on; in this process they skip.
TEST(FreshProbePasses, Passes) {
    if (!InFreshRun("FreshProbePasses")) GTEST_SKIP() << "runs in a fresh process of FreshProcess";
    SUCCEED();
}

TEST(FreshProbeFails, Fails) {
    if (!InFreshRun("FreshProbeFails")) GTEST_SKIP() << "runs in a fresh process of FreshProcess";
    ADD_FAILURE() << "fails on purpose: the runner must see it";
}

TEST(FreshProbeSkips, Skips) { GTEST_SKIP() << "never runs, not even in its fresh process"; }

TEST(FreshProcess, CountsOnlyASuiteThatRanAndPassed) {
    const struct {
        const char* suite;
        bool passed;
    } cases[] = {
        {"FreshProbePasses", true},
        {"FreshProbeFails", false},
        {"FreshProbeSkips", false},
        {"FreshProbeNoSuchSuite", false},
    };
    for (const auto& c : cases) EXPECT_EQ(RunSuiteInFreshProcess(c.suite, 120000), c.passed) << c.suite;
}

// A child's output shown by a test must not read as the test's own result
// to whoever runs it (a runner that reads the summary lines).
TEST(FreshProcess, QuotedOutputHasNoSummaryLine) {
    const std::string quoted =
        QuotedChildOutput("[  PASSED  ] 0 tests.\n[  SKIPPED ] 1 test, listed below:\n[  FAILED  ] 1 test\n");
    for (const char* marker : {"[  PASSED  ]", "[  SKIPPED ]", "[  FAILED  ]"})
        EXPECT_EQ(quoted.find(marker), std::string::npos) << marker << " in " << quoted;
}

}  // namespace
