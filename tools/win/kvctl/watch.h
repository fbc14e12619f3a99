#pragma once
// kvctl watch: a listener window of its own, registered with the agent.
#include "agent_find.h"
#include "options.h"

namespace kvctl {

// Registers, prints each notification on standard output as it arrives
// ("wParam lParam<TAB>meaning"), and returns the exit code: 0 when the
// agent said it ended (43), the count or the time ran out; 1 when the
// agent went without saying so; 3 when it did not take the registration.
int Watch(const AgentWindow& agent, const Options& options);

}  // namespace kvctl
