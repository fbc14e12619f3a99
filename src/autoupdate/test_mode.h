#pragma once
// The agent's test mode: switched on in the registry for one given day, it
// makes the agent take every file from a local or network folder instead
// of the update server. Main thread only. Its rules, apart from the
// registry, the token and the clock, are portable.
#include <cstdint>
#include <string>

namespace kv {

// Reads the test-mode values when forced or when the last read is more
// than 30 s ago; returns whether the test mode is on.
bool CheckTestMode(bool force);
// The test folder as last read (TestModeURL); empty before the first read.
std::string TestModeFolder();

// Where the test-mode values live: the current user's key, and the same
// sub-key of the machine; then their names.
constexpr const char* TestModeUserKeyPath = "HKEY_CURRENT_USER\\Software\\Brevandt\\Kavrix\\AutoUpdate";
constexpr const char* TestModeMachineKeyPath = "HKEY_LOCAL_MACHINE\\Software\\Brevandt\\Kavrix\\AutoUpdate";
constexpr const char* TestModeValueName = "TestMode";
constexpr const char* TestModeDateValueName = "TestModeDate";
constexpr const char* TestModeUrlValueName = "TestModeURL";

// The key an agent reads its test mode from. Elevated, the machine's:
// any program of the user can write the user's key, and a test mode
// planted there would point an administrator's downloads at a folder of
// that program's choosing. Unelevated, the user's own.
const char* TestModeKeyPathFor(bool elevated);

// A read without force waits this long after the previous call.
constexpr uint32_t TestModeRereadMs = 30000;

// Whether the values are read again: forced, or more than 30 s after the
// previous call on the 32-bit millisecond tick (by the unsigned
// difference, so the tick's wrap after 49.7 days changes nothing).
bool TestModeReadDue(bool force, uint32_t nowMs, uint32_t lastCallMs);

// The day as the test mode writes it: "09-DEC-2026". `day` is a time
// value (days since 30 December 1899).
std::string TestModeDayText(double day);

// On exactly when TestMode is "1" and TestModeDate is today's text.
bool TestModeApplies(const std::string& testMode, const std::string& testModeDate, const std::string& todayText);

}  // namespace kv
