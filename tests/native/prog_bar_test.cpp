// What the progress forwarder sends to the progress callback, and that it
// pumps messages just before and after every call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inet/prog_bar.h"

using namespace kv;

namespace {

// Every callback call and every pump, in order.
std::vector<std::string> g_log;

// Writes every argument of one progress call into a single log line, in the order kind, low, high,
// position, step, then the text in brackets, so each expected call is one string.
void RecordShow(int32_t kind, int32_t low, int32_t high, int32_t position, int32_t step, const std::string& text) {
    g_log.push_back("show " + std::to_string(kind) + " " + std::to_string(low) + " " + std::to_string(high) + " " +
                    std::to_string(position) + " " + std::to_string(step) + " [" + text + "]");
}

void RecordPump() { g_log.push_back("pump"); }

// The log of one call between two pumps.
std::vector<std::string> Pumped(const std::string& show) { return {"pump", show, "pump"}; }

class ProgBarTest : public ::testing::Test {
protected:
    // The log is shared across tests, so each test starts it empty.
    void SetUp() override { g_log.clear(); }
};

// Start sends kind 0 with 0, the maximum, the start position and step 1. StepIt sends kind 1 with
// zeros and the step count, where a count of 1 goes out as 0 like the default. Finish sends kind 0
// with zeros and step 1. SetCaption sends no call, only one pump.
TEST_F(ProgBarTest, EachOperationSendsOneCallBetweenTwoPumps) {
    struct Case {
        const char* what;
        void (*act)(TProgBar&);
        std::vector<std::string> expected;
    } cases[] = {
        {"start of a 50-byte file", [](TProgBar& b) { b.Start(1, 11); }, Pumped("show 0 0 11 1 1 []")},
        {"start of a resumed transfer", [](TProgBar& b) { b.Start(42, 130); }, Pumped("show 0 0 130 42 1 []")},
        {"a maximum above 16 bits is passed on whole", [](TProgBar& b) { b.Start(1, 70000); },
         Pumped("show 0 0 70000 1 1 []")},
        {"step", [](TProgBar& b) { b.StepIt("5/50 BytesArr"); }, Pumped("show 1 0 0 0 0 [5/50 BytesArr]")},
        {"step without a line", [](TProgBar& b) { b.StepIt(""); }, Pumped("show 1 0 0 0 0 []")},
        {"several steps at once", [](TProgBar& b) { b.StepIt("40/50 BytesArr", 7); },
         Pumped("show 1 0 0 0 7 [40/50 BytesArr]")},
        {"one step counted as one", [](TProgBar& b) { b.StepIt("x", 1); }, Pumped("show 1 0 0 0 0 [x]")},
        {"finish", [](TProgBar& b) { b.Finish(); }, Pumped("show 0 0 0 0 1 []")},
        {"caption only pumps", [](TProgBar& b) { b.SetCaption("setup.exe"); }, {"pump"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TProgBar bar(RecordShow, RecordPump);
        // Cleared after construction so only the action's own entries are compared.
        g_log.clear();
        c.act(bar);
        EXPECT_EQ(g_log, c.expected);
    }
}

// Destroying the bar sends the same call as Finish, between its own two pumps.
TEST_F(ProgBarTest, ATransferFromStartToDestruction) {
    {
        TProgBar bar(RecordShow, RecordPump);
        EXPECT_TRUE(g_log.empty());  // creating it sends nothing
        bar.Start(1, 3);
        bar.SetCaption("data.bin");
        bar.StepIt("10/20 BytesArr");
        bar.StepIt("20/20 BytesArr");
    }
    const std::vector<std::string> expected = {
        "pump", "show 0 0 3 1 1 []",               "pump",  //
        "pump",                                             //
        "pump", "show 1 0 0 0 0 [10/20 BytesArr]", "pump",  //
        "pump", "show 1 0 0 0 0 [20/20 BytesArr]", "pump",  //
        "pump", "show 0 0 0 0 1 []",               "pump",  // the destructor finishes
    };
    EXPECT_EQ(g_log, expected);
}

// Either half works without the other. With no callback each operation still pumps twice: Start,
// StepIt and the destructor give 6 pumps. With no pump the calls still arrive, and with neither
// nothing is logged.
TEST_F(ProgBarTest, MissingCallbackOrPump) {
    {
        TProgBar bar(nullptr, RecordPump);
        bar.Start(1, 11);
        bar.StepIt("x");
    }
    EXPECT_EQ(g_log, std::vector<std::string>(6, "pump"));

    g_log.clear();
    {
        TProgBar bar(RecordShow, nullptr);
        bar.Start(1, 11);
        bar.SetCaption("x");
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"show 0 0 11 1 1 []", "show 0 0 0 0 1 []"}));

    g_log.clear();
    {
        TProgBar bar(nullptr, nullptr);
        bar.Start(1, 11);
        bar.StepIt("x");
        bar.SetCaption("x");
    }
    EXPECT_TRUE(g_log.empty());
}

}  // namespace
