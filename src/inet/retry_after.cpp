/*
 * Reads a Retry-After value as seconds or as an HTTP date, folds both into one capped wait, and
 * formats it for tracing; StatusTakesRetryAfter picks the statuses whose header is followed.
 */
#include "inet/retry_after.h"

#include "inet/http_date.h"
#include "util/text/text_numbers.h"

namespace kv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Decimal digits only, however many: the value saturates above the cap.
bool ReadSeconds(const std::string& text, int64_t& seconds) {
    if (text.empty()) return false;
    seconds = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        // Once past the cap the value stops growing, so it stays below cap * 10 + 10 however many
        // digits follow, and it still reads as capped.
        if (seconds <= kRetryAfterMaxSeconds) seconds = seconds * 10 + (c - '0');
    }
    return true;
}

}  // namespace

RetryAfter ParseRetryAfter(const std::string& value, int64_t nowUnix) {
    size_t begin = 0, end = value.size();
    while (begin < end && IsBlank(value[begin])) ++begin;
    while (end > begin && IsBlank(value[end - 1])) --end;
    const std::string text = value.substr(begin, end - begin);

    RetryAfter wait;
    int64_t seconds = 0;
    if (ReadSeconds(text, seconds)) {
        wait.valid = true;
    } else {
        int64_t at = 0;
        if (!ParseHttpDate(text, nowUnix, at)) return wait;
        wait.valid = wait.date = true;
        // The distance in unsigned arithmetic: two 64-bit times far apart
        // would overflow a signed difference.
        const uint64_t ahead = at > nowUnix ? uint64_t(at) - uint64_t(nowUnix) : 0;
        // A date beyond the cap becomes cap + 1, so the capped flag below is set.
        seconds = ahead > uint64_t(kRetryAfterMaxSeconds) ? kRetryAfterMaxSeconds + 1 : int64_t(ahead);
    }
    wait.capped = seconds > kRetryAfterMaxSeconds;
    // Example: "90000" gives 86400 with capped set; " 120 " gives 120.
    wait.seconds = wait.capped ? kRetryAfterMaxSeconds : seconds;
    return wait;
}

bool StatusTakesRetryAfter(uint32_t status) { return status == 429 || status == 503; }

std::string RetryAfterText(const RetryAfter& wait) {
    if (!wait.valid) return "invalid";
    std::string text = IntToStr(wait.seconds) + " s";
    if (wait.date) text += " (date)";
    if (wait.capped) text += " (capped)";
    return text;
}

}  // namespace kv
