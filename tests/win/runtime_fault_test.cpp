// How the stub ends on a fault of the C++ runtime (src/stub/cxx_runtime_win.cpp,
// in a helper program of its own): one trace line "FATAL --- <what>", then
// the exit code of a setup that could not run, and nothing after.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"

namespace {

using namespace kv::test;

constexpr unsigned kEndMs = 60000;  // a process start under emulation is slow

std::string FaultChild() { return BuildDir() + "\\tests\\win\\kv_faultchild.exe"; }

TEST(RuntimeFault, EachEndsTheProcessWith1603AfterOneTraceLine) {
    const struct {
        const char* fault;
        const char* line;
    } cases[] = {
        {"position", "FATAL --- basic_string::substr: __pos (which is 5) > this->size() (which is 3)"},
        {"length", "FATAL --- basic_string::_M_create"},
        {"memory", "FATAL --- out of memory"},
    };
    for (const auto& c : cases) {
        TraceReceiver receiver;
        ASSERT_TRUE(receiver.Ready());
        uint32_t code = 0;
        ASSERT_TRUE(RunProcess(QuoteArg(FaultChild()) + " " + c.fault, std::string(), kEndMs, code)) << c.fault;
        EXPECT_EQ(code, 1603u) << c.fault;
        EXPECT_TRUE(receiver.WaitFor(c.line, 5000)) << c.fault << ": " << receiver.Text();
        EXPECT_EQ(receiver.Messages().size(), 1u) << c.fault << ": " << receiver.Text();
    }
}

TEST(RuntimeFault, AProgramWithoutAFaultEndsAsItSays) {
    TraceReceiver receiver;
    ASSERT_TRUE(receiver.Ready());
    uint32_t code = 1;
    ASSERT_TRUE(RunProcess(QuoteArg(FaultChild()) + " none", std::string(), kEndMs, code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(receiver.Messages().empty()) << receiver.Text();
}

}  // namespace
