// The rules of the agent's shots: when a probe is due, the question
// before a check, and what a requested check tells the user.
#include "autoupdate/agent_shot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace kv {
namespace {

constexpr int64_t kNow = 3990000000LL;  // a December 2026 time
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;

// A positive interval probes once now minus last reaches the interval. Interval 0 gives
// ShotProbeOnce unless last is after now. -1 probes only on request, while -7 probes anyway. A
// request overrides the interval. Test mode uses 5 s in place of a positive interval, also waits 5
// s with interval 0, and still never probes at -1.
TEST(ShotStatus, ProbeIntervalsLastProbesTestModeAndRequests) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const struct {
        const char* what;
        bool testMode, requested;
        int64_t interval, last;
        int status;
    } cases[] = {
        {"a day, last an hour ago", false, false, kDay, kNow - kHour, ShotNone},
        {"a day, last a day ago", false, false, kDay, kNow - kDay, ShotProbe},
        {"a day, last a day and a second ago", false, false, kDay, kNow - kDay - 1, ShotProbe},
        {"a day, last a second short of a day", false, false, kDay, kNow - kDay + 1, ShotNone},
        {"a day, never probed", false, false, kDay, 0, ShotProbe},
        {"once per start", false, false, 0, kNow - 10, ShotProbeOnce},
        {"once per start, just probed", false, false, 0, kNow, ShotProbeOnce},
        {"once per start, last probe in the future", false, false, 0, kNow + 10, ShotNone},
        {"only on request", false, false, -1, 0, ShotNone},
        {"only on request, requested", false, true, -1, 0, ShotProbe},
        {"requested within the interval", false, true, kDay, kNow - kHour, ShotProbe},
        {"requested once per start", false, true, 0, kNow, ShotProbe},
        {"another negative interval", false, false, -7, kNow, ShotProbe},
        // Test mode probes every 5 seconds whatever the interval says.
        {"test mode, 5 s passed", true, false, kDay, kNow - 5, ShotProbe},
        {"test mode, 4 s passed", true, false, kDay, kNow - 4, ShotNone},
        {"test mode, once per start", true, false, 0, kNow - 5, ShotProbeOnce},
        {"test mode, once per start, 4 s", true, false, 0, kNow - 4, ShotNone},
        {"test mode, only on request", true, false, -1, 0, ShotNone},
        {"last probe at the end of time", false, false, kDay, kMax, ShotNone},
        {"last probe at the start of time", false, false, -5, kMin, ShotProbe},
    };
    for (const auto& c : cases) {
        // Each case builds a fresh default clock and sets the five fields it names.
        ShotClock clock;
        clock.testMode = c.testMode;
        clock.cycleRequested = c.requested;
        clock.probeInterval = c.interval;
        clock.probeLast = c.last;
        clock.now = kNow;
        EXPECT_EQ(ShotStatusFor(clock), c.status) << c.what;
    }
}

// The online part is kept only for web or UNC bases. Drive paths, a single letter and an empty
// base drop it. Test mode appends the note, and PROG_NAME becomes the product name, even when that
// name is empty.
TEST(CheckQuestion, PartsProductNameAndTestModeNote) {
    const std::string note = "<P><P><T><B>PLEASE NOTE</B> - You are now running in <B>Test Mode</B>!";
    const struct {
        const char* base;
        bool testMode;
        const char* product;
        std::string text;
    } cases[] = {
        {"http://example.com/acme/", false, "Acme", "Check Acme?|online|Now?"},
        {"C:\\updates", false, "Acme", "Check Acme?|Now?"},
        {"\\\\server\\share", false, "Acme", "Check Acme?|online|Now?"},
        {"C", false, "Acme", "Check Acme?|Now?"},
        {"", false, "Acme", "Check Acme?|Now?"},
        {"C:\\test", true, "Acme", "Check Acme?|Now?" + note},
        {"http://example.com/", true, "", "Check ?|online|Now?" + note},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckQuestionText(c.base, "Check PROG_NAME?|", "online|", "Now?", c.testMode, c.product), c.text)
            << c.base;
    // Every occurrence, in every part, exact case only.
    EXPECT_EQ(CheckQuestionText("http://x", "PROG_NAME ", "prog_name PROG_NAME ", "PROG_NAMEPROG_NAME", false, "P"),
              "P prog_name P PP");
}

// Without the test folder, a missing connection decides first, whatever the error text says. With
// a connection, any error text gives FetchError and an empty text gives NothingDue.
TEST(ShotReport, ConnectionThenFetchErrorThenNothingDue) {
    EXPECT_EQ(ShotReportFor(false, false, "", 3), ShotReport::NoConnection);
    EXPECT_EQ(ShotReportFor(false, false, "404", 3), ShotReport::NoConnection);
    EXPECT_EQ(ShotReportFor(false, true, "Unable to open", 3), ShotReport::FetchError);
    EXPECT_EQ(ShotReportFor(false, true, "", 3), ShotReport::NothingDue);
    // The test folder needs no network.
    EXPECT_EQ(ShotReportFor(true, false, "x", 3), ShotReport::NothingDue);
    EXPECT_EQ(ShotReportFor(true, true, "x", 3), ShotReport::NothingDue);
}

// The detail follows after two <P> only when it is non-empty. The code and reason, in parentheses
// followed by three spaces, are added only when the flag is true.
TEST(ShotReport, Texts) {
    EXPECT_EQ(NoConnectionText("No connection.", ""), "No connection.");
    EXPECT_EQ(NoConnectionText("No connection.", "The network is down."),
              "No connection.<P><P>The network is down.");
    EXPECT_EQ(NothingDueText("Nothing new.", false, 3, "New version is not higher then old version"), "Nothing new.");
    EXPECT_EQ(NothingDueText("Nothing new.", true, 3, "New version is not higher then old version"),
              "Nothing new.<P><P>(3 - New version is not higher then old version)   ");
}

}  // namespace
}  // namespace kv
