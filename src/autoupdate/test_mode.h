#pragma once
// The agent's test mode: switched on per user in the registry for one
// given day, it makes the agent take every file from a local or network
// folder instead of the update server. Main thread only.
#include <string>

namespace kv {

// Reads the test-mode values when forced or when the last read is more
// than 30 s ago; returns whether the test mode is on.
bool CheckTestMode(bool force);
// The test folder as last read (TestModeURL); empty before the first read.
std::string TestModeFolder();

}  // namespace kv
