/*
 * Portable test-mode rules: the key chosen by elevation, the 30 s reread throttle, and the one-day
 * switch.
 */
#include "autoupdate/test_mode.h"

#include "util/text/text_dates.h"

namespace kv {

const char* TestModeKeyPathFor(bool elevated) { return elevated ? TestModeMachineKeyPath : TestModeUserKeyPath; }

bool TestModeReadDue(bool force, uint32_t nowMs, uint32_t lastCallMs) {
    // The unsigned difference survives the wrap: now 5000 after last 4294962296 gives 10000 ms, so
    // no reread yet.
    return force || uint32_t(nowMs - lastCallMs) > TestModeRereadMs;
}

std::string TestModeDayText(double day) { return DateText(day); }

bool TestModeApplies(const std::string& testMode, const std::string& testModeDate, const std::string& todayText) {
    return testMode == "1" && !todayText.empty() && testModeDate == todayText;
}

}  // namespace kv
