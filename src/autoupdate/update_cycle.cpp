#include "autoupdate/update_cycle.h"

namespace kv {
namespace {

bool g_cycleRunning = false;

}  // namespace

bool UpdateCycleRunning() { return g_cycleRunning; }

UpdateCycleScope::UpdateCycleScope() { g_cycleRunning = true; }

UpdateCycleScope::~UpdateCycleScope() { g_cycleRunning = false; }

}  // namespace kv
