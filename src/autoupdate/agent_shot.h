#pragma once
// The check of a tick whose timer count allows one: whether a probe of
// the update server is due, the question before it, and the probe with
// its decision and its update or inform page.

namespace kv {

// Runs the check of this tick (the tick's guard is held).
void RunAgentShot();

}  // namespace kv
