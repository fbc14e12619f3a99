#pragma once
// The agent's restart after an update cycle.

namespace kv {

// Starts the agent program anew (through its plain program, with this
// run's override list) and ends the running copy.
void ReStartAutoUpdateExe();

}  // namespace kv
