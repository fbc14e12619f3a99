// Retry-After and the HTTP date, as a hostile server may send them. The
// input is the header's value; the clock it is read against is one of a
// few, chosen by the input. A date read is written back in the preferred
// form and must read back to the same moment; the wait stays within the
// cap, blanks around the value change nothing, and a value of digits is
// always a number of seconds.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "fuzz_check.h"
#include "inet/http_date.h"
#include "inet/retry_after.h"

namespace {

const int64_t kClocks[] = {
    1797163200,                             // December 2026
    0,                                      // 1970
    -62135596800,                           // the year 1
    253402300799,                           // the end of 9999
    std::numeric_limits<int64_t>::min(),
    std::numeric_limits<int64_t>::max(),
};

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool Same(const kv::RetryAfter& a, const kv::RetryAfter& b) {
    return a.valid == b.valid && a.date == b.date && a.capped == b.capped && a.seconds == b.seconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int64_t now = kClocks[kv::fuzz::Hash(text) % (sizeof kClocks / sizeof kClocks[0])];

    int64_t at = 0;
    if (kv::ParseHttpDate(text, now, at)) {
        // Years 1 to 9999 only.
        FUZZ_CHECK(at >= -62135596800 && at <= 253402300799);
        const std::string again = kv::HttpDateText(at);
        int64_t back = 0;
        FUZZ_CHECK(kv::ParseHttpDate(again, now, back));
        FUZZ_CHECK(back == at);
        // The preferred form is written exactly as it was read (a leap
        // second reads as the second before).
        if (text.size() == 29 && text.compare(26, 3, "GMT") == 0 && text[3] == ',' && text.compare(23, 2, "60") != 0)
            FUZZ_CHECK(again == text);
    }

    const kv::RetryAfter wait = kv::ParseRetryAfter(text, now);
    FUZZ_CHECK(wait.seconds >= 0 && wait.seconds <= kv::kRetryAfterMaxSeconds);
    FUZZ_CHECK(!wait.capped || wait.seconds == kv::kRetryAfterMaxSeconds);
    FUZZ_CHECK(wait.valid || (!wait.date && !wait.capped && wait.seconds == 0));
    if (AllDigits(text)) FUZZ_CHECK(wait.valid && !wait.date);
    if (wait.valid && !AllDigits(text) && text.find_first_of(" \t") != 0 &&
        (text.empty() || (text.back() != ' ' && text.back() != '\t')))
        FUZZ_CHECK(wait.date);
    FUZZ_CHECK(Same(kv::ParseRetryAfter(" \t" + text + "\t ", now), wait));
    return 0;
}
