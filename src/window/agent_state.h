#pragma once
// The agent control state: process-wide values that the private messages
// of the main window and the command line write and the agent's timer
// reads. Lives for the process; nothing of it is stored. Main thread only.
#include <cstdint>

namespace kv {

// Timer count before the agent's first tick: negative values are ticks
// still to wait.
constexpr int32_t InitialAgentTimerCount = -3;
// Shutdown countdown of an agent that is not asked to end.
constexpr int32_t NoAgentShutdown = -1;

// What the agent is doing, for other programs (command 7).
enum AgentActivity : int32_t {
    AgentIdle = 0,
    AgentChecking = 1,      // fetching the update information
    AgentDownloading = 2,   // fetching the update setup or the inform file
    AgentUpdating = 3,      // running the update
};

// Test-cycle state of a check that another program asked for.
enum TestCycleState : int32_t {
    TestCycleNone = 0,
    TestCycleServing = 1,    // served in this tick
    TestCycleRequested = 2,
};

// Ticks until the agent quits (0: at the next tick); -1 never.
int32_t AgentShutdownCountdown();
void SetAgentShutdownCountdown(int32_t ticks);

// Must reach 1 before a check is considered.
int32_t AgentTimerCount();
void SetAgentTimerCount(int32_t count);

int32_t AgentTestCycleState();
void SetAgentTestCycleState(int32_t state);

// One check is forced at the next opportunity.
bool AgentCycleRequested();
void SetAgentCycleRequested(bool requested);

// One download of the information file, without any decision.
bool AgentInfoFileOnly();
void SetAgentInfoFileOnly(bool requested);

int32_t CurrentAgentActivity();
void SetAgentActivity(int32_t activity);

// The registered listener of the notifications: a window handle and a
// message number; nothing is posted while either is 0.
uintptr_t NotifyWindow();
uint32_t NotifyMessage();
void SetNotifyListener(uintptr_t window, uint32_t message);

// Every value back to its start value (tests; a process starts so).
void ResetAgentControlState();

}  // namespace kv
