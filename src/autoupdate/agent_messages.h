#pragma once
// The main window's handling of the private messages
// (window/private_messages.h): what each one does to the agent control
// state.
#include <cstdint>

namespace kv {

// wm_ShutDown sets the shutdown countdown; wm_LocalMsg registers the
// listener and notifies it; wm_AgentMsg runs one command and returns its
// result. Other messages return 0.
intptr_t OnAgentControlMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace kv
