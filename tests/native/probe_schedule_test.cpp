// The probe schedule's rules: the interval, its spread, the back-off
// after failures, the server's Retry-After, the agent's own place, and
// how a probe's outcome changes what is kept.
#include "autoupdate/probe_schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

#include "autoupdate/agent_shot.h"

namespace kv {
namespace {

// Being a multiple of 3600, and so of 60, kNow is itself one of the places AtOwnPlace computes for
// offset 0.
constexpr int64_t kNow = 3990002400LL;  // a December 2026 time, a multiple of 3600
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// The first flag is true only in kOn, the rules the spread tests use. The second turns on the
// back-off: five failures under kOff plan the plain interval.
constexpr ProbeRules kOff{false, false};
constexpr ProbeRules kBackOffOnly{false, true};
constexpr ProbeRules kOn{true, true};

// Defaults mean no not-before, no failures and offset 0.
ProbeState State(int64_t last, int64_t notBefore = 0, int32_t failures = 0, int64_t offset = 0) {
    ProbeState s;
    s.last = last;
    s.notBefore = notBefore;
    s.failures = failures;
    s.offset = offset;
    return s;
}

// Every case either keeps the spread off or has an interval of 0 or less, so each due time is
// exact.
TEST(ProbeSchedule, PlansWithoutTheSpread) {
    const int64_t last = kNow - 100;
    // With f failures and the back-off on, the wait is the interval times 2^(f-1), capped at a
    // day. That gives 1h, 2h and 4h, and 32h cut to 24h at six failures; a longer interval stays
    // as it is. A not-before wins only when it is later than that wait, and only up to a day past
    // now, or further under a longer interval.
    const struct {
        const char* what;
        int64_t interval;
        ProbeState state;
        ProbeRules rules;
        int64_t due;
        ProbeReason reason;
    } cases[] = {
        {"the interval", kHour, State(last), kOff, last + kHour, ProbeReason::Interval},
        {"one failure: the interval", kHour, State(last, 0, 1), kBackOffOnly, last + kHour, ProbeReason::BackOff},
        {"two failures: doubled", kHour, State(last, 0, 2), kBackOffOnly, last + 2 * kHour, ProbeReason::BackOff},
        {"three failures", kHour, State(last, 0, 3), kBackOffOnly, last + 4 * kHour, ProbeReason::BackOff},
        {"six failures: a day at most", kHour, State(last, 0, 6), kBackOffOnly, last + kDay, ProbeReason::BackOff},
        {"many failures", kHour, State(last, 0, 64), kBackOffOnly, last + kDay, ProbeReason::BackOff},
        {"a week's interval is never shortened", 7 * kDay, State(last, 0, 5), kBackOffOnly, last + 7 * kDay,
         ProbeReason::BackOff},
        {"failures without the back-off", kHour, State(last, 0, 5), kOff, last + kHour, ProbeReason::Interval},
        {"Retry-After beyond the interval", 60, State(last, last + 120, 1), kBackOffOnly, last + 120,
         ProbeReason::RetryAfter},
        {"Retry-After within the interval", kHour, State(last, last + 120, 1), kBackOffOnly, last + kHour,
         ProbeReason::BackOff},
        {"Retry-After within the back-off", kHour, State(last, last + 3 * kHour, 3), kBackOffOnly, last + 4 * kHour,
         ProbeReason::BackOff},
        {"a not-before more than a day ahead is not followed", 60, State(last, kNow + kDay + 1, 1), kBackOffOnly,
         last + 60, ProbeReason::BackOff},
        {"a not-before up to a day ahead is", 60, State(last, kNow + kDay, 1), kBackOffOnly, kNow + kDay,
         ProbeReason::RetryAfter},
        {"a long interval allows a not-before as far", 2 * kDay, State(last, kNow + 2 * kDay - 50, 1), kBackOffOnly,
         kNow + 2 * kDay - 50, ProbeReason::RetryAfter},
        {"the drawn offset's not-before", kHour, State(0, kNow + 600), kBackOffOnly, kNow + 600, ProbeReason::Offset},
        {"once per start", 0, State(last), kOn, last, ProbeReason::OncePerStart},
        {"once per start after Retry-After", 0, State(last, kNow + 120, 1), kOn, kNow + 120, ProbeReason::RetryAfter},
        {"only on request", -1, State(last, kNow + 120, 1), kOn, 0, ProbeReason::None},
        {"the end of time", kHour, State(kMax, 0, 3), kBackOffOnly, kMax, ProbeReason::BackOff},
    };
    for (const auto& c : cases) {
        // An interval of 0 means once per start, so the plan is due at last itself. An interval of
        // -1 means only on request: due is 0 and the reason None, even with a not-before pending.
        const ProbePlan plan = PlanTimedProbe(c.interval, c.state, kNow, c.rules);
        EXPECT_EQ(plan.due, c.due) << c.what;
        EXPECT_EQ(plan.reason, c.reason) << c.what;
    }
}

TEST(ProbeSchedule, TheSpreadIsUpToATenthLaterAndTheSameForTheSameProbe) {
    std::set<int64_t> seen;
    for (int64_t offset = 0; offset < 1000; ++offset) {
        // Offsets 0, 997, up to 996003 all stay below a million. last moves back 7 s each round,
        // so the states differ in time as well.
        const ProbeState state = State(kNow - 7 * offset, 0, 0, offset * 997);
        const ProbePlan plan = PlanTimedProbe(kHour, state, kNow, kOn);
        // The spread is whatever the plan adds beyond last + interval. For an hour it must be at
        // least 0 and under 360 s.
        const int64_t spread = plan.due - state.last - kHour;
        ASSERT_GE(spread, 0);
        ASSERT_LT(spread, kHour / 10);
        EXPECT_EQ(plan.reason, spread > 0 ? ProbeReason::Spread : ProbeReason::Interval);
        // Asking 5 s later gives the same due time, so the spread follows from the state, not from
        // the time of asking.
        EXPECT_EQ(PlanTimedProbe(kHour, state, kNow + 5, kOn).due, plan.due);
        // spread * 100 / 360 puts each spread in one of 100 bins; for example, 180 s lands in bin
        // 50.
        seen.insert(spread * 100 / (kHour / 10));
    }
    // Spread over the whole tenth (100 bins of 3.6 s), not bunched.
    EXPECT_GT(seen.size(), 95u);
    // The same agent's next probe takes another share.
    EXPECT_NE(ProbeSpread(kHour, 123, kNow), ProbeSpread(kHour, 123, kNow + kHour + 100));
    // No spread below ten seconds; the back-off's retries are spread too.
    EXPECT_EQ(ProbeSpread(9, 123, kNow), 0);
    // The 2-hour back-off adds the spread the plain one-hour interval would get from the same
    // offset and last time.
    const ProbePlan retry = PlanTimedProbe(kHour, State(kNow, 0, 2, 123), kNow, kOn);
    EXPECT_EQ(retry.due, kNow + 2 * kHour + ProbeSpread(kHour, 123, kNow));
    EXPECT_EQ(retry.reason, ProbeReason::BackOff);
}

TEST(ProbeSchedule, OwnPlaceInTheInterval) {
    // The offset is in millionths of the interval: 500000 of an hour is 1800 s, and 999999 is 3599
    // s, rounded down. The result is the first such point at or after time, with intervals counted
    // from 0.
    const struct {
        int64_t time, interval, offset, at;
    } cases[] = {
        {kNow, kHour, 0, kNow},
        {kNow + 1, kHour, 0, kNow + kHour},
        {kNow, kHour, 500000, kNow + 1800},
        {kNow + 1800, kHour, 500000, kNow + 1800},
        {kNow + 1801, kHour, 500000, kNow + 1800 + kHour},
        {kNow, kHour, 999999, kNow + 3599},
        {-10, kHour, 0, 0},
        {kNow, 0, 500000, kNow},
        {kNow, kHour, 1000000, kNow},  // not a valid offset
        {kMax - 5, kMax, 999999, kMax},
    };
    // A time below 0 gives 0. An interval of 0 or an offset of a million returns the time
    // unchanged. A result beyond int64 stops at kMax.
    for (const auto& c : cases)
        EXPECT_EQ(AtOwnPlace(c.time, c.interval, c.offset), c.at) << c.time << " " << c.interval << " " << c.offset;
    // After a Retry-After the probe comes at the agent's place after it.
    const ProbePlan plan = PlanTimedProbe(60, State(kNow - 10, kNow + 120, 1, 500000), kNow, kOn);
    // Interval 60 with offset 500000 puts the places at kNow + 30 + 60k. The first one at or after
    // the not-before, kNow + 120, is kNow + 150.
    EXPECT_EQ(plan.due, kNow + 150);
    EXPECT_EQ(plan.reason, ProbeReason::RetryAfter);
}

TEST(ProbeSchedule, OutcomesAndTheDrawnOffset) {
    // A failure counts and takes the Retry-After; a success forgets both.
    ProbeState s = AfterProbe(State(kNow - kHour, 0, 0, 42), kNow, false, 120);
    EXPECT_EQ(s.last, kNow);
    EXPECT_EQ(s.failures, 1);
    EXPECT_EQ(s.notBefore, kNow + 120);
    EXPECT_EQ(s.offset, 42);
    s = AfterProbe(s, kNow + 200, false, -1);
    EXPECT_EQ(s.failures, 2);
    EXPECT_EQ(s.notBefore, 0);
    // A success clears the failures and also ignores the server's 120 s.
    s = AfterProbe(s, kNow + 300, true, 120);
    EXPECT_EQ(s.failures, 0);
    EXPECT_EQ(s.notBefore, 0);
    // The failure count stops at kProbeMaxFailures, and a negative count is treated as none before
    // adding one.
    EXPECT_EQ(AfterProbe(State(0, 0, kProbeMaxFailures), kNow, false, -1).failures, kProbeMaxFailures);
    EXPECT_EQ(AfterProbe(State(0, 0, -5), kNow, false, -1).failures, 1);

    // An agent that never probed waits for its own place; one that did
    // keeps its rhythm.
    const ProbeState fresh = WithDrawnOffset(State(0), 250000, kHour, kNow + 1);
    EXPECT_EQ(fresh.offset, 250000);
    EXPECT_EQ(fresh.notBefore, kNow + 900);
    const ProbePlan first = PlanTimedProbe(kHour, fresh, kNow + 1, kOn);
    EXPECT_EQ(first.due, kNow + 900);
    EXPECT_EQ(first.reason, ProbeReason::Offset);
    // A state with a past probe, or an interval of 0, gets no not-before.
    EXPECT_EQ(WithDrawnOffset(State(kNow - 60), 250000, kHour, kNow).notBefore, 0);
    EXPECT_EQ(WithDrawnOffset(State(0), 250000, 0, kNow).notBefore, 0);
    // Valid offsets run from 0 to 999999, the millionths AtOwnPlace takes.
    EXPECT_TRUE(ValidProbeOffset(0));
    EXPECT_TRUE(ValidProbeOffset(999999));
    EXPECT_FALSE(ValidProbeOffset(1000000));
    EXPECT_FALSE(ValidProbeOffset(-1));
}

TEST(ProbeSchedule, TheTickProbesWhenThePlanSays) {
    ShotClock clock;
    clock.probeInterval = 60;
    clock.probeLast = kNow - 61;
    clock.now = kNow;
    clock.rules = kOn;
    // probeLast says the interval is already over, but offset 0 with interval 60 puts places at
    // kNow + 60k. So a not-before of kNow + 119 holds the probe until kNow + 120, not kNow + 119.
    clock.schedule = State(0, kNow + 119, 1, 0);
    // The Retry-After holds the probe back...
    EXPECT_EQ(ShotStatusFor(clock), ShotNone);
    clock.now = kNow + 119;
    EXPECT_EQ(ShotStatusFor(clock), ShotNone);
    clock.now = kNow + 120;
    EXPECT_EQ(ShotStatusFor(clock), ShotProbe);
    // ...but not a requested check, nor the test mode.
    clock.now = kNow;
    clock.cycleRequested = true;
    EXPECT_EQ(ShotStatusFor(clock), ShotProbe);
    clock.cycleRequested = false;
    clock.testMode = true;
    EXPECT_EQ(ShotStatusFor(clock), ShotProbe);
    EXPECT_EQ(ShotPlanFor(clock).reason, ProbeReason::TestMode);
}

TEST(ProbeSchedule, ReasonsHaveWords) {
    EXPECT_STREQ(ProbeReasonText(ProbeReason::RetryAfter), "retry-after");
    EXPECT_STREQ(ProbeReasonText(ProbeReason::BackOff), "back-off");
    // A value outside the enum gets the same text as None.
    EXPECT_STREQ(ProbeReasonText(static_cast<ProbeReason>(99)), "none");
}

}  // namespace
}  // namespace kv
