#pragma once
// What the rest of the agent needs to know of a running update cycle.
// Main thread only.

namespace kv {

// True while PerformAutoUpdate runs. The cycle then owns the setup temp
// folder and removes it itself once nothing writes into it: a window
// closed meanwhile must leave it alone.
bool UpdateCycleRunning();

// Set by the cycle for as long as it runs.
class UpdateCycleScope {
public:
    UpdateCycleScope();
    ~UpdateCycleScope();
    UpdateCycleScope(const UpdateCycleScope&) = delete;
    UpdateCycleScope& operator=(const UpdateCycleScope&) = delete;
};

}  // namespace kv
