// The agent's test mode: the day it applies to, and when the registry
// values are read again.
#include "autoupdate/test_mode.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "util/text/text_dates.h"

namespace kv {
namespace {

TEST(TestModeDayText, TwoDigitDayUpperCaseMonthFourDigitYear) {
    const struct {
        int y, m, d, h;
        const char* text;
    } cases[] = {
        {2026, 12, 9, 0, "09-DEC-2026"}, {2026, 12, 9, 23, "09-DEC-2026"}, {2027, 1, 31, 12, "31-JAN-2027"},
        {1999, 6, 1, 6, "01-JUN-1999"},  {2024, 2, 29, 1, "29-FEB-2024"},  {2000, 10, 10, 0, "10-OCT-2000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestModeDayText(EncodeDateTime(c.y, c.m, c.d, c.h, 30, 0)), c.text) << c.text;
}

TEST(TestModeApplies, OnlyTheValueOneOnThatVeryDay) {
    const std::string today = TestModeDayText(EncodeDateTime(2026, 12, 9, 10, 0, 0));
    const struct {
        const char* mode;
        const char* date;
        bool on;
    } cases[] = {
        {"1", "09-DEC-2026", true},
        {"1", "10-DEC-2026", false},  // another day
        {"1", "08-DEC-2026", false},
        {"1", "9-DEC-2026", false},   // the day has two digits
        {"1", "09-Dec-2026", false},  // the month is upper case
        {"1", "09-DEC-26", false},
        {"1", "", false},
        {"0", "09-DEC-2026", false},
        {"", "09-DEC-2026", false},
        {"01", "09-DEC-2026", false},  // a text, not a number
        {"true", "09-DEC-2026", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TestModeApplies(c.mode, c.date, today), c.on) << c.mode << " " << c.date;
    // No readable clock: never on.
    EXPECT_FALSE(TestModeApplies("1", "", ""));
}

TEST(TestModeReadDue, ForcedOrMoreThanThirtySecondsAfterTheLastCall) {
    const struct {
        bool force;
        uint32_t now, last;
        bool due;
    } cases[] = {
        {true, 1000, 1000, true},
        {false, 31000, 1000, false},  // exactly 30 s
        {false, 31001, 1000, true},
        {false, 5000, 0, false},      // a fresh system: the start value 0 is a tick too
        {false, 40000, 0, true},
        {false, 100, 0xFFFFFF00u, false},  // across the wrap: 356 ms
        {false, 40000, 0xFFFFFF00u, true},
        {false, 1000, 2000, true},    // a tick before the last: a whole wrap ago
    };
    for (const auto& c : cases) EXPECT_EQ(TestModeReadDue(c.force, c.now, c.last), c.due) << c.now << " " << c.last;
}

}  // namespace
}  // namespace kv
