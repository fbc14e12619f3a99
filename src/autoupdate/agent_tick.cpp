/*
 * Keeps the tick's bookkeeping on the shared agent state; AgentTimerTick calls AdvanceAgentTick
 * before its check and FinishAgentTick after it.
 */
#include "autoupdate/agent_tick.h"

#include <cstdint>

#include "window/agent_state.h"

namespace kv {

AgentTickPlan AdvanceAgentTick() {
    AgentTickPlan plan;
    SetAgentActivity(AgentIdle);

    if (AgentTestCycleState() == TestCycleRequested) SetAgentTestCycleState(TestCycleServing);
    // While a test cycle is served the count is reset to 0, so the increment below makes it 1 and
    // checkDue holds in this tick.
    if (AgentTestCycleState() == TestCycleServing) SetAgentTimerCount(0);
    plan.testCycleState = AgentTestCycleState();

    const int32_t countdown = AgentShutdownCountdown();
    // Example: a countdown of 1 does not quit and becomes 0; the next tick quits and leaves -1,
    // which then stays.
    plan.quit = countdown == 0;
    if (countdown >= 0) SetAgentShutdownCountdown(countdown - 1);
    plan.shutdownCountdown = AgentShutdownCountdown();

    // 68 years of ticks; the count stays put rather than wrap.
    if (AgentTimerCount() < INT32_MAX) SetAgentTimerCount(AgentTimerCount() + 1);
    plan.timerCount = AgentTimerCount();
    // The count is at least 1 after the increment unless it was negative before.
    plan.checkDue = plan.timerCount >= 1;
    return plan;
}

void FinishAgentTick() {
    if (AgentTestCycleState() == TestCycleServing) SetAgentTestCycleState(TestCycleNone);
    SetAgentActivity(AgentIdle);
}

bool TickWorthLogging(uint32_t tickNumber, const AgentTickPlan& plan) {
    return tickNumber <= LoggedStartTicks || plan.quit || plan.shutdownCountdown >= 0 ||
           plan.testCycleState != TestCycleNone;
}

}  // namespace kv
