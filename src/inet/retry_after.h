#pragma once
// Retry-After: how long a server that answered 429 (too many requests) or
// 503 (unavailable) asks its clients to wait. Portable: the value comes
// from any server and is read as untrusted text.
#include <cstdint>
#include <string>

namespace kv {

// The longest wait a server can impose: a larger one (a date years ahead,
// a number of seconds beyond any sense) is cut to a day, so that a server
// that is wrong, or hostile, cannot silence the agent for longer.
constexpr int64_t kRetryAfterMaxSeconds = 86400;

struct RetryAfter {
    bool valid = false;       // a number of seconds or an HTTP date
    bool date = false;        // given as a date
    bool capped = false;      // longer than kRetryAfterMaxSeconds, cut to it
    int64_t seconds = 0;      // the wait from now: 0 .. kRetryAfterMaxSeconds
};

// Reads a Retry-After value: decimal digits (seconds), or an HTTP date
// (inet/http_date.h) whose wait is counted from `nowUnix` (seconds since
// 1970, UTC; a date already past waits 0). Blanks and tabs around the
// value are allowed. Anything else (a sign, a fraction, an empty text, a
// date in another form) is not valid and asks for no wait.
RetryAfter ParseRetryAfter(const std::string& value, int64_t nowUnix);

// Whether a status carries a Retry-After that the agent follows.
bool StatusTakesRetryAfter(uint32_t status);

// "120 s", "120 s (date)", "86400 s (capped)", or "invalid" for a trace line.
std::string RetryAfterText(const RetryAfter& wait);

}  // namespace kv
