// The bookkeeping of the agent's ticks: timer count, shutdown countdown,
// requested test cycle and activity, tick by tick.
#include "autoupdate/agent_tick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "window/agent_state.h"

namespace kv {
namespace {

// Both hooks reset the shared agent control state, so the counts and the countdown do not carry
// over between tests.
class AgentTickSteps : public ::testing::Test {
protected:
    void SetUp() override { ResetAgentControlState(); }
    void TearDown() override { ResetAgentControlState(); }

    // One whole tick without its check.
    static AgentTickPlan Tick() {
        // Advance and Finish are called back to back, so this stands for one tick with no check in
        // between.
        const AgentTickPlan plan = AdvanceAgentTick();
        FinishAgentTick();
        return plan;
    }
};

// After reset, the first tick reports -2. The check is due once the count reaches 1, which is on
// the fourth tick.
TEST_F(AgentTickSteps, TheFirstCheckComesOnTheFourthTick) {
    std::vector<int32_t> counts;
    std::vector<bool> due;
    for (int i = 0; i < 6; ++i) {
        const AgentTickPlan plan = Tick();
        counts.push_back(plan.timerCount);
        due.push_back(plan.checkDue);
        EXPECT_FALSE(plan.quit);
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{-2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(due, (std::vector<bool>{false, false, false, true, true, true}));
}

// From -5 the counts run -4 to 0, five ticks without a due check, and the sixth tick gives 1. The
// limit of 100 ends the loop if a check never comes due.
TEST_F(AgentTickSteps, ASleepSwitchDelaysTheStart) {
    SetAgentTimerCount(-5);  // "/SleepX=5"
    int ticks = 0;
    while (!Tick().checkDue && ticks < 100) ++ticks;
    EXPECT_EQ(ticks, 5);
}

// A countdown of n >= 0 quits on tick n+1, counting n, n-1 and so on down to 0.
TEST_F(AgentTickSteps, CountdownQuitsAtZeroAndCountsDownWhileAtLeastZero) {
    const struct {
        int32_t countdown;
        int quitOnTick;  // 1-based; 0 = never within 6 ticks
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {-1, 0}, {-7, 0}};
    for (const auto& c : cases) {
        ResetAgentControlState();
        SetAgentShutdownCountdown(c.countdown);
        int quitOn = 0;
        for (int tick = 1; tick <= 6; ++tick) {
            const AgentTickPlan plan = Tick();
            // Only the first quit is recorded. A quit on any later tick fails the test.
            if (plan.quit && quitOn == 0) quitOn = tick;
            else EXPECT_FALSE(plan.quit) << c.countdown << " tick " << tick;
        }
        EXPECT_EQ(quitOn, c.quitOnTick) << c.countdown;
        // Below zero it stays where it is; from zero on it ends at -1.
        EXPECT_EQ(AgentShutdownCountdown(), c.countdown >= 0 ? -1 : c.countdown) << c.countdown;
    }
}

// A requested cycle restarts the count from 0 and then increments it to 1, so the check is due at
// once. FinishAgentTick clears the state, and the next tick continues from 1 to 2.
TEST_F(AgentTickSteps, ARequestedTestCycleIsServedOnTheNextTickWhateverTheCount) {
    SetAgentTimerCount(-40);
    SetAgentTestCycleState(TestCycleRequested);
    const AgentTickPlan served = AdvanceAgentTick();
    EXPECT_EQ(served.testCycleState, TestCycleServing);
    EXPECT_EQ(AgentTestCycleState(), TestCycleServing);
    // Served: the count starts from 0 and the check is due in this tick.
    EXPECT_EQ(served.timerCount, 1);
    EXPECT_TRUE(served.checkDue);
    FinishAgentTick();
    EXPECT_EQ(AgentTestCycleState(), TestCycleNone);
    const AgentTickPlan next = Tick();
    EXPECT_EQ(next.testCycleState, TestCycleNone);
    EXPECT_EQ(next.timerCount, 2);
}

// Both halves of a tick set the activity to idle, whatever it was before.
TEST_F(AgentTickSteps, ActivityIsIdleAroundTheCheck) {
    SetAgentActivity(AgentUpdating);
    AdvanceAgentTick();
    EXPECT_EQ(CurrentAgentActivity(), AgentIdle);
    SetAgentActivity(AgentChecking);  // what a check does meanwhile
    FinishAgentTick();
    EXPECT_EQ(CurrentAgentActivity(), AgentIdle);
}

// The count saturates at INT32_MAX instead of wrapping to negative, where a check would stop being
// due.
TEST_F(AgentTickSteps, TheTimerCountStopsAtItsLargestValue) {
    SetAgentTimerCount(INT32_MAX - 1);
    EXPECT_EQ(Tick().timerCount, INT32_MAX);
    EXPECT_EQ(Tick().timerCount, INT32_MAX);
}

// Ticks 1 through LoggedStartTicks are always logged. After that, a tick is logged only when its
// plan has a countdown >= 0, a quit or a served test cycle. The quiet plan, with countdown -1,
// shows none of these.
TEST(AgentTickLog, FirstTicksAndEveryTickThatLeadsSomewhere) {
    AgentTickPlan quiet;
    quiet.shutdownCountdown = -1;
    AgentTickPlan stopping = quiet;
    stopping.shutdownCountdown = 3;
    AgentTickPlan quitting = quiet;
    quitting.quit = true;
    AgentTickPlan testing = quiet;
    testing.testCycleState = TestCycleServing;
    const struct {
        uint32_t tick;
        const AgentTickPlan* plan;
        bool logged;
    } cases[] = {
        {1, &quiet, true}, {LoggedStartTicks, &quiet, true}, {LoggedStartTicks + 1, &quiet, false},
        {5000, &quiet, false}, {5000, &stopping, true}, {5000, &quitting, true}, {5000, &testing, true},
    };
    for (const auto& c : cases) EXPECT_EQ(TickWorthLogging(c.tick, *c.plan), c.logged) << c.tick;
}

}  // namespace
}  // namespace kv
