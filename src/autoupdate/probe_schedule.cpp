#include "autoupdate/probe_schedule.h"

#include <algorithm>
#include <limits>

namespace kv {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Times near the ends of the 64-bit range stay there instead of wrapping.
int64_t AddSaturated(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? kMax : kMin;
}

int64_t FloorMod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// A well-mixed 64-bit number from another (a fixed bijection).
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The interval doubled for each failure after the first, up to a day, and
// never below the interval itself.
int64_t BackOffWait(int64_t interval, int32_t failures) {
    const int64_t most = std::max(interval, kProbeDaySeconds);
    int64_t wait = interval;
    for (int32_t i = 1; i < failures && wait < most; ++i) wait = wait > most / 2 ? most : wait * 2;
    return std::min(wait, most);
}

// A not-before time these rules could have written: at most a day (or the
// interval, if longer) ahead of now.
bool FollowedNotBefore(int64_t notBefore, int64_t interval, int64_t now) {
    return notBefore > 0 && notBefore <= AddSaturated(now, std::max(interval, kProbeDaySeconds));
}

ProbeReason NotBeforeReason(const ProbeState& state) {
    return state.failures > 0 ? ProbeReason::RetryAfter : ProbeReason::Offset;
}

}  // namespace

bool ValidProbeOffset(int64_t offset) { return offset >= 0 && offset < kProbeOffsetScale; }

int64_t ProbeSpread(int64_t interval, int64_t offset, int64_t last) {
    const int64_t span = interval / kProbeSpreadDivisor;
    if (span <= 0) return 0;
    const uint64_t h = Mix(Mix(uint64_t(offset)) ^ uint64_t(last));
    return int64_t(h % uint64_t(span));
}

int64_t AtOwnPlace(int64_t time, int64_t interval, int64_t offset) {
    if (interval <= 0 || !ValidProbeOffset(offset)) return time;
    // offset * interval / scale without overflow.
    const int64_t place = interval / kProbeOffsetScale * offset + interval % kProbeOffsetScale * offset / kProbeOffsetScale;
    int64_t ahead = place - FloorMod(time, interval);
    if (ahead < 0) ahead += interval;
    return AddSaturated(time, ahead);
}

ProbePlan PlanTimedProbe(int64_t interval, const ProbeState& state, int64_t now, const ProbeRules& rules) {
    ProbePlan plan;
    if (interval < 0) return plan;
    const bool notBefore = FollowedNotBefore(state.notBefore, interval, now);
    if (interval == 0) {
        plan.due = state.last;
        plan.reason = ProbeReason::OncePerStart;
        if (notBefore && state.notBefore > plan.due) {
            plan.due = state.notBefore;
            plan.reason = NotBeforeReason(state);
        }
        return plan;
    }

    int64_t wait = interval;
    plan.reason = ProbeReason::Interval;
    if (rules.backOff && state.failures > 0) {
        wait = BackOffWait(interval, state.failures);
        plan.reason = ProbeReason::BackOff;
    }
    plan.due = AddSaturated(state.last, wait);
    // The retries after failures are spread too: the fleet keeps its pace
    // (a strict interval after a failure would crowd the next one).
    if (rules.spread) {
        const int64_t spread = ProbeSpread(interval, state.offset, state.last);
        plan.due = AddSaturated(plan.due, spread);
        if (spread > 0 && plan.reason == ProbeReason::Interval) plan.reason = ProbeReason::Spread;
    }
    // After a time the server set, at the agent's own place: the agents it
    // sent away at once do not all return at once, nor those whose
    // back-off ends just after it.
    if (notBefore) {
        const int64_t after = rules.spread ? AtOwnPlace(state.notBefore, interval, state.offset) : state.notBefore;
        if (after > plan.due) {
            plan.due = after;
            plan.reason = NotBeforeReason(state);
        }
    }
    return plan;
}

ProbePlan PlanTestModeProbe(int64_t testInterval, const ProbeState& state) {
    ProbePlan plan;
    plan.due = AddSaturated(state.last, testInterval);
    plan.reason = ProbeReason::TestMode;
    return plan;
}

ProbeState AfterProbe(const ProbeState& state, int64_t now, bool succeeded, int64_t retryAfter) {
    ProbeState next = state;
    next.last = now;
    next.notBefore = 0;
    if (succeeded) {
        next.failures = 0;
        return next;
    }
    next.failures = std::min(std::max(state.failures, 0) + 1, kProbeMaxFailures);
    if (retryAfter >= 0) next.notBefore = AddSaturated(now, retryAfter);
    return next;
}

ProbeState WithDrawnOffset(const ProbeState& state, int64_t offset, int64_t interval, int64_t now) {
    ProbeState next = state;
    next.offset = offset;
    if (interval > 0 && state.last == 0) next.notBefore = std::max(state.notBefore, AtOwnPlace(now, interval, offset));
    return next;
}

const char* ProbeReasonText(ProbeReason reason) {
    switch (reason) {
        case ProbeReason::Interval: return "interval";
        case ProbeReason::Spread: return "spread";
        case ProbeReason::BackOff: return "back-off";
        case ProbeReason::RetryAfter: return "retry-after";
        case ProbeReason::Offset: return "offset";
        case ProbeReason::OncePerStart: return "once per start";
        case ProbeReason::TestMode: return "test mode";
        case ProbeReason::None: break;
    }
    return "none";
}

}  // namespace kv
