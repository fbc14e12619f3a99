#pragma once
// The auto-update agent's one-second tick. Its bookkeeping on the agent
// control state (window/agent_state.h: the activity, the requested test
// cycle, the shutdown countdown and the timer count) is portable; the
// tick itself (agent_tick_win.cpp) adds the guard, the fonts, the trace
// lines and the check.
#include <cstdint>

namespace kv {

// Runs on every tick of the main window's timer when the running package
// is an agent package. Guards itself against re-entry: the nested message
// pumps of its downloads and waits let further ticks arrive meanwhile.
void AgentTimerTick();

struct AgentTickPlan {
    bool quit = false;               // the countdown has run out: end the agent
    int32_t timerCount = 0;          // the timer count of this tick
    int32_t shutdownCountdown = -1;  // the countdown left after this tick
    int32_t testCycleState = 0;      // the test-cycle state of this tick
    bool checkDue = false;           // the timer count allows a check (>= 1)
};

// The steps before the check: activity idle; a requested test cycle (2)
// is served now (1), which starts the timer count from 0; a countdown at
// 0 quits and one at 0 or more counts down; the timer count goes up.
AgentTickPlan AdvanceAgentTick();

// The steps after the check: a test cycle served in this tick is done;
// activity idle.
void FinishAgentTick();

// Whether the tick goes into the run log: the first ticks of the run
// (numbered from 1), and every tick while the agent counts down to its
// end or serves a requested check. A resident agent's quiet ticks are
// left out, so that its log does not grow by a line a second.
bool TickWorthLogging(uint32_t tickNumber, const AgentTickPlan& plan);

// How many of the first ticks are logged in any case.
constexpr uint32_t LoggedStartTicks = 10;

}  // namespace kv
