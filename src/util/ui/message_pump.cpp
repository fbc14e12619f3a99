/*
 * Works out the pumping step of a timed wait.
 */
#include "util/ui/message_pump.h"

namespace kv {

int64_t WaitStepMs(int64_t stepMs, int64_t durationMs) {
    if (stepMs > 0) return stepMs;
    // 300 ms gives 30, clamped to 25; 5 ms gives 0, raised to 1.
    const int64_t tenth = durationMs / 10;
    return tenth < 1 ? 1 : (tenth > 25 ? 25 : tenth);
}

}  // namespace kv
