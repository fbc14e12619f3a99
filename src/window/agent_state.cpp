/*
 * Keeps the agent control state in one file-local struct and exposes each field through a getter
 * and setter pair, with start values taken from the header's constants. Resetting assigns a
 * freshly built struct, so a new field is reset by giving it a default member initializer.
 */
#include "window/agent_state.h"

namespace kv {
namespace {

struct AgentControlState {
    int32_t shutdownCountdown = NoAgentShutdown;
    int32_t timerCount = InitialAgentTimerCount;
    int32_t testCycleState = TestCycleNone;
    bool cycleRequested = false;
    bool infoFileOnly = false;
    int32_t activity = AgentIdle;
    // Zero in either of these two fields means no listener, so nothing is posted.
    uintptr_t notifyWindow = 0;
    uint32_t notifyMessage = 0;
};

AgentControlState g_state;

}  // namespace

int32_t AgentShutdownCountdown() { return g_state.shutdownCountdown; }
void SetAgentShutdownCountdown(int32_t ticks) { g_state.shutdownCountdown = ticks; }

int32_t AgentTimerCount() { return g_state.timerCount; }
void SetAgentTimerCount(int32_t count) { g_state.timerCount = count; }

int32_t AgentTestCycleState() { return g_state.testCycleState; }
void SetAgentTestCycleState(int32_t state) { g_state.testCycleState = state; }

bool AgentCycleRequested() { return g_state.cycleRequested; }
void SetAgentCycleRequested(bool requested) { g_state.cycleRequested = requested; }

bool AgentInfoFileOnly() { return g_state.infoFileOnly; }
void SetAgentInfoFileOnly(bool requested) { g_state.infoFileOnly = requested; }

int32_t CurrentAgentActivity() { return g_state.activity; }
void SetAgentActivity(int32_t activity) { g_state.activity = activity; }

uintptr_t NotifyWindow() { return g_state.notifyWindow; }
uint32_t NotifyMessage() { return g_state.notifyMessage; }
// Both values are replaced together, so passing 0 and 0 silences the notifications.
void SetNotifyListener(uintptr_t window, uint32_t message) {
    g_state.notifyWindow = window;
    g_state.notifyMessage = message;
}

void ResetAgentControlState() { g_state = AgentControlState(); }

}  // namespace kv
