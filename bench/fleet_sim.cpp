// The fleet bench: the agent's own schedule rules (autoupdate/
// probe_schedule.h) and Retry-After reader (inet/retry_after.h) run for a
// simulated fleet over a simulated week, second by second, against one
// update server. The fleet was deployed together: every agent starts in
// the same minute and has never probed. A release comes out on the second
// day; the server then fails for two hours, either answering 503 with a
// Retry-After (the outage's end as an HTTP date, as a server in
// maintenance says it) or not answering at all. For each set of rules the
// bench prints the requests per minute (peak, mean, peak/mean) and how
// long after the release 99% of the fleet had it.
//
//   kvbench_fleet [--agents N] [--interval S] [--days D] [--outage-minutes M]
//                 [--outage-after M]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "autoupdate/probe_schedule.h"
#include "inet/http_date.h"
#include "inet/retry_after.h"

namespace {

using kv::ProbeRules;
using kv::ProbeState;

struct Scenario {
    int64_t agents = 1000000;
    int64_t interval = 3600;
    int64_t days = 7;
    int64_t releaseAt = 33 * 3600;  // the second day, 09:00
    int64_t outageAfter = 0;        // from the release to the outage
    int64_t outageSeconds = 2 * 3600;
};

enum class Outage { RetryAfterDate, NoAnswer };

// The agents' clock (seconds since 1899, local time) at the start, and the
// same moment in the server's (seconds since 1970, UTC).
constexpr int64_t kAgentEpoch = 3990038400LL;  // 14 December 2026, 00:00
constexpr int64_t kUnixEpoch = 1797206400LL;

struct Result {
    int64_t peak = 0;
    double mean = 0;
    int64_t requests = 0;
    int64_t reach99 = -1;  // seconds after the release; -1: never in the week
};

// A deterministic stand-in for each agent's draw from the system's
// random source, and for the minute it starts in.
uint64_t Draw(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

Result Run(const Scenario& sc, const ProbeRules& rules, Outage outage) {
    const int64_t length = sc.days * 86400;
    const int64_t outageStart = sc.releaseAt + sc.outageAfter;
    const int64_t outageEnd = outageStart + sc.outageSeconds;
    const std::string retryAfter = kv::HttpDateText(kUnixEpoch + outageEnd);

    // The agents due in each second, as lists threaded through `next`.
    std::vector<int32_t> head(size_t(length), -1);
    std::vector<int32_t> next(size_t(sc.agents), -1);
    std::vector<ProbeState> state(size_t(sc.agents));
    std::vector<uint8_t> released(size_t(sc.agents), 0);
    std::vector<int64_t> perMinute(size_t(length / 60 + 1), 0);
    auto queue = [&](int32_t agent, int64_t at) {
        if (at >= length) return;
        next[size_t(agent)] = head[size_t(at)];
        head[size_t(at)] = agent;
    };

    for (int32_t a = 0; a < sc.agents; ++a) {
        // Started in the first minute, never probed; the offset drawn at
        // the start (the rules without the spread never look at it).
        const int64_t start = int64_t(Draw(uint64_t(a) * 2) % 60) + 4;
        ProbeState& s = state[size_t(a)];
        if (rules.spread)
            s = kv::WithDrawnOffset(s, int64_t(Draw(uint64_t(a) * 2 + 1) % kv::kProbeOffsetScale), sc.interval,
                                    kAgentEpoch + start);
        const int64_t due = kv::PlanTimedProbe(sc.interval, s, kAgentEpoch + start, rules).due - kAgentEpoch;
        queue(a, due > start ? due : start);
    }

    int64_t have = 0;
    const int64_t need = (sc.agents * 99 + 99) / 100;
    Result r;
    for (int64_t t = 0; t < length; ++t) {
        for (int32_t a = head[size_t(t)]; a != -1;) {
            const int32_t following = next[size_t(a)];
            ProbeState& s = state[size_t(a)];
            const int64_t now = kAgentEpoch + t;
            ++perMinute[size_t(t / 60)];
            ++r.requests;
            const bool down = t >= outageStart && t < outageEnd;
            int64_t wait = -1;
            if (down && outage == Outage::RetryAfterDate && rules.backOff) {
                // The agent reads the header as it would from the server.
                const kv::RetryAfter ra = kv::ParseRetryAfter(retryAfter, kUnixEpoch + t);
                if (ra.valid) wait = ra.seconds;
            }
            s = kv::AfterProbe(s, now, !down, wait);
            if (!down && t >= sc.releaseAt && !released[size_t(a)]) {
                released[size_t(a)] = 1;
                if (++have == need) r.reach99 = t - sc.releaseAt;
            }
            const int64_t due = kv::PlanTimedProbe(sc.interval, s, now, rules).due - kAgentEpoch;
            queue(a, due > t ? due : t + 1);
            a = following;
        }
    }
    for (const int64_t n : perMinute) r.peak = n > r.peak ? n : r.peak;
    r.mean = double(r.requests) / double(perMinute.size() - (length % 60 == 0 ? 1 : 0));
    return r;
}

std::string Hours(int64_t seconds) {
    if (seconds < 0) return "not in the week";
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld h", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60));
    return text;
}

bool ReadNumber(const char* text, int64_t low, int64_t high, int64_t& value) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Scenario sc;
    for (int i = 1; i < argc; i += 2) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        int64_t minutes = 0;
        if (std::strcmp(a, "--agents") == 0 && hasValue && ReadNumber(argv[i + 1], 1, 20000000, sc.agents)) {
        } else if (std::strcmp(a, "--interval") == 0 && hasValue && ReadNumber(argv[i + 1], 60, 7 * 86400, sc.interval)) {
        } else if (std::strcmp(a, "--days") == 0 && hasValue && ReadNumber(argv[i + 1], 3, 28, sc.days)) {
        } else if (std::strcmp(a, "--outage-minutes") == 0 && hasValue && ReadNumber(argv[i + 1], 0, 1440, minutes)) {
            sc.outageSeconds = minutes * 60;
        } else if (std::strcmp(a, "--outage-after") == 0 && hasValue && ReadNumber(argv[i + 1], 0, 1440, minutes)) {
            sc.outageAfter = minutes * 60;
        } else {
            std::fprintf(stderr,
                         "usage: kvbench_fleet [--agents N] [--interval S] [--days D] [--outage-minutes M] "
                         "[--outage-after M]\n");
            return 2;
        }
    }

    const int64_t goal = sc.interval + sc.outageAfter + sc.outageSeconds;
    std::printf("fleet: %lld agents deployed together, probe interval %lld s, %lld days; release on day 2 at 09:00,\n"
                "outage of %lld min %lld min after it; 99%% goal: within %s of the release\n\n",
                static_cast<long long>(sc.agents), static_cast<long long>(sc.interval),
                static_cast<long long>(sc.days), static_cast<long long>(sc.outageSeconds / 60),
                static_cast<long long>(sc.outageAfter / 60), Hours(goal).c_str());
    std::printf("%-26s %-30s %10s %10s %9s %16s\n", "outage", "rules", "peak/min", "mean/min", "peak/mean",
                "99% have it");
    const struct {
        const char* name;
        ProbeRules rules;
    } sets[] = {
        {"off (synchronized)", {false, false}},
        {"spread", {true, false}},
        {"back-off, Retry-After", {false, true}},
        {"spread, back-off, R-A", {true, true}},
    };
    const struct {
        const char* name;
        Outage kind;
    } outages[] = {{"503, Retry-After: its end", Outage::RetryAfterDate}, {"no answer", Outage::NoAnswer}};
    bool goalsMet = true;
    for (const auto& o : outages) {
        for (const auto& set : sets) {
            const Result r = Run(sc, set.rules, o.kind);
            const double ratio = r.mean > 0 ? double(r.peak) / r.mean : 0;
            std::printf("%-26s %-30s %10lld %10.0f %9.2f %16s\n", o.name, set.name, static_cast<long long>(r.peak),
                        r.mean, ratio, Hours(r.reach99).c_str());
            if (set.rules.spread && set.rules.backOff && o.kind == Outage::RetryAfterDate)
                goalsMet = ratio <= 2.0 && r.reach99 >= 0 && r.reach99 <= goal;
        }
    }
    std::printf("\nthe agent's rules (spread, back-off, Retry-After) against a 503 with Retry-After: %s\n",
                goalsMet ? "peak/mean <= 2 and 99% within the goal" : "GOAL MISSED");
    return goalsMet ? 0 : 1;
}
