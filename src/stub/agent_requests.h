#pragma once
// What a plain agent's switches ask of the running X_ copy, as the
// messages to post (HandleParamOK). Pure rules; the posting is in
// agent_control_win.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// The switches as read from the command line. A count is there only when
// its switch gives a number n >= 0.
struct AgentSwitches {
    std::optional<int64_t> stop;  // "/STOP=" n
    std::string wmMsg;            // "/WM_MSG=" h:m; empty when absent
    std::optional<int64_t> test;  // "/TEST=" n
};

// One message for the X_ copy's main window, with its run-log line (none
// when empty).
struct AgentRequest {
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
    std::string logLine;
};

// The messages, in posting order: "/STOP=" n gives wm_ShutDown (n);
// "/WM_MSG=" h:m gives wm_LocalMsg (h, m), a part that is not a number
// reading 0; "/TEST=" n gives wm_AgentMsg (31, n) and, when no X_
// copy ran before this start and n > 0, wm_ShutDown (2) as well, so that
// a copy started only for the test ends soon after. Nothing when the X_
// file does not exist.
std::vector<AgentRequest> AgentRequestsFor(const AgentSwitches& switches, const std::string& xCopyPath,
                                           bool xCopyFileExists, bool xExeWasRunning);

// Ticks left to a copy started only for a test.
constexpr uint32_t TestCopyShutdownTicks = 2;

}  // namespace kv
