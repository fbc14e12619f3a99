#pragma once
// kvctl stats: what the agent's process holds of the system.
#include <string>

#include "agent_find.h"

namespace kvctl {

// The process's open handles, GDI and USER objects, private bytes, its
// windows (top-level and child) and its working set as one line
// "handles=N gdi=N user=N private=N windows=N workingset=N"; false with
// `error` when the process cannot be opened or asked.
bool AgentStats(const AgentWindow& agent, std::string& line, std::string& error);

}  // namespace kvctl
