// The HTTP date in its three forms and Retry-After as a server may send
// them: valid values, the border cases of the calendar and of the cap,
// and texts that must be ignored.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "inet/http_date.h"
#include "inet/retry_after.h"

namespace kv {
namespace {

constexpr int64_t kNow = 1797163200;          // Sun, 13 Dec 2026 12:00:00 GMT
constexpr int64_t k1994 = 784111777;          // Sun, 06 Nov 1994 08:49:37 GMT

TEST(HttpDate, ThreeFormsAndWhatIsRefused) {
    const struct {
        const char* text;
        bool valid;
        int64_t unix;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", true, k1994},
        {"Sunday, 06-Nov-94 08:49:37 GMT", true, k1994},
        {"Sun Nov  6 08:49:37 1994", true, k1994},
        {"Sun, 13 Dec 2026 12:00:00 GMT", true, kNow},
        {"Tue, 29 Feb 2000 00:00:00 GMT", true, 951782400},
        {"Thu, 01 Jan 1970 00:00:00 GMT", true, 0},
        {"Wed, 31 Dec 1969 23:59:59 GMT", true, -1},
        // A leap second reads as the second before.
        {"Sun, 06 Nov 1994 08:49:60 GMT", true, k1994 + 22},
        // Two-digit years: not more than 50 years ahead of 2026.
        {"Friday, 06-Nov-76 08:49:37 GMT", true, 3371878177},
        {"Saturday, 06-Nov-76 08:49:37 GMT", false, 0},  // read as 2076, a Friday
        {"Sat Nov  6 08:49:37 1976", true, 216118177},
        // Each form exactly.
        {"Sun, 6 Nov 1994 08:49:37 GMT", false, 0},
        {"Sun, 06 Nov 94 08:49:37 GMT", false, 0},
        {"Sun, 06 Nov 1994 08:49:37 UTC", false, 0},
        {"Sun, 06 Nov 1994 08:49:37 gmt", false, 0},
        {"sun, 06 Nov 1994 08:49:37 GMT", false, 0},
        {"Sun, 06 nov 1994 08:49:37 GMT", false, 0},
        {"Sun,  06 Nov 1994 08:49:37 GMT", false, 0},
        {"Sun, 06 Nov 1994 08:49:37 GMT ", false, 0},
        {"Sun, 06 Nov 1994 8:49:37 GMT", false, 0},
        {"Sun, 06 Nov 1994 08:49 GMT", false, 0},
        {"Sun Nov 6 08:49:37 1994", false, 0},
        {"Sun Nov 06 08:49:37 1994", true, k1994},
        {"Sunday, 06-Nov-1994 08:49:37 GMT", false, 0},
        {"Sun, 06-Nov-94 08:49:37 GMT", false, 0},
        // The calendar and the clock.
        {"Mon, 06 Nov 1994 08:49:37 GMT", false, 0},
        {"Thu, 29 Feb 2001 00:00:00 GMT", false, 0},
        {"Sun, 31 Apr 1994 00:00:00 GMT", false, 0},
        {"Sun, 00 Nov 1994 00:00:00 GMT", false, 0},
        {"Sun, 06 Nov 1994 24:00:00 GMT", false, 0},
        {"Sun, 06 Nov 1994 23:60:00 GMT", false, 0},
        {"Sun, 06 Nov 1994 23:59:61 GMT", false, 0},
        {"Mon, 01 Jan 0000 00:00:00 GMT", false, 0},
        {"", false, 0},
        {"Sun", false, 0},
        {"Sun, 06 Nov 1994 08:49:37 GMT\0x", true, k1994},  // read as a C text: ends at the zero
    };
    for (const auto& c : cases) {
        int64_t unix = -12345;
        EXPECT_EQ(ParseHttpDate(c.text, kNow, unix), c.valid) << c.text;
        EXPECT_EQ(unix, c.valid ? c.unix : -12345) << c.text;
    }
    // Against a clock at the end of time a two-digit year would pass 9999.
    int64_t late = 0;
    EXPECT_FALSE(ParseHttpDate("Sunday, 13-Dec-26 02:04:00 GMT", INT64_MAX, late));
    // A zero inside the text is not the end of it.
    int64_t unix = 0;
    EXPECT_FALSE(ParseHttpDate(std::string("Sun, 06 Nov 1994 08:49:37 GMT\0", 30), kNow, unix));
}

TEST(HttpDate, TextReadsBack) {
    for (const int64_t t : {int64_t(0), k1994, kNow, int64_t(-1), int64_t(951782400), int64_t(253402300799)}) {
        const std::string text = HttpDateText(t);
        int64_t back = 0;
        ASSERT_TRUE(ParseHttpDate(text, kNow, back)) << text;
        EXPECT_EQ(back, t) << text;
    }
    EXPECT_EQ(HttpDateText(k1994), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(HttpDateText(253402300800), "");  // the year 10000
    // Every field keeps its width: the year has four digits, the others two.
    EXPECT_EQ(HttpDateText(-62135593077), "Mon, 01 Jan 0001 01:02:03 GMT");
    EXPECT_EQ(HttpDateText(-30625829513), "Thu, 04 Jul 0999 09:08:07 GMT");
}

TEST(RetryAfter, SecondsDatesTheCapAndWhatIsIgnored) {
    const struct {
        const char* text;
        bool valid, date, capped;
        int64_t seconds;
    } cases[] = {
        {"120", true, false, false, 120},
        {"0", true, false, false, 0},
        {"  120\t", true, false, false, 120},
        {"000120", true, false, false, 120},
        {"86400", true, false, false, 86400},
        {"86401", true, false, true, 86400},
        {"99999999999999999999999999", true, false, true, 86400},
        {"Sun, 13 Dec 2026 12:02:00 GMT", true, true, false, 120},
        {" Sun, 13 Dec 2026 12:02:00 GMT ", true, true, false, 120},
        {"Sun, 13 Dec 2026 12:00:00 GMT", true, true, false, 0},
        {"Sat, 12 Dec 2026 12:00:00 GMT", true, true, false, 0},       // past: no wait
        {"Mon, 14 Dec 2026 12:00:00 GMT", true, true, false, 86400},
        {"Mon, 14 Dec 2026 12:00:01 GMT", true, true, true, 86400},
        {"Fri, 31 Dec 9999 23:59:59 GMT", true, true, true, 86400},
        {"Sunday, 13-Dec-26 12:01:00 GMT", true, true, false, 60},
        {"Sun Dec 13 12:00:30 2026", true, true, false, 30},
        {"", false, false, false, 0},
        {" ", false, false, false, 0},
        {"-1", false, false, false, 0},
        {"+120", false, false, false, 0},
        {"1.5", false, false, false, 0},
        {"120s", false, false, false, 0},
        {"12 0", false, false, false, 0},
        {"0x78", false, false, false, 0},
        {"tomorrow", false, false, false, 0},
        {"Sun, 13 Dec 2026 12:02:00 CET", false, false, false, 0},
    };
    for (const auto& c : cases) {
        const RetryAfter r = ParseRetryAfter(c.text, kNow);
        EXPECT_EQ(r.valid, c.valid) << c.text;
        EXPECT_EQ(r.date, c.date) << c.text;
        EXPECT_EQ(r.capped, c.capped) << c.text;
        EXPECT_EQ(r.seconds, c.seconds) << c.text;
    }
    // Clocks at the ends of the range: the distance does not overflow.
    EXPECT_EQ(ParseRetryAfter("Fri, 31 Dec 9999 23:59:59 GMT", INT64_MIN).seconds, kRetryAfterMaxSeconds);
    EXPECT_EQ(ParseRetryAfter("Fri, 31 Dec 9999 23:59:59 GMT", INT64_MAX).seconds, 0);
    EXPECT_EQ(RetryAfterText(ParseRetryAfter("86401", kNow)), "86400 s (capped)");
    EXPECT_EQ(RetryAfterText(ParseRetryAfter("Sun, 13 Dec 2026 12:02:00 GMT", kNow)), "120 s (date)");
    EXPECT_EQ(RetryAfterText(ParseRetryAfter("x", kNow)), "invalid");
}

TEST(RetryAfter, OnlyTooManyRequestsAndUnavailableCarryIt) {
    for (uint32_t status : {200u, 301u, 404u, 500u, 502u, 504u}) EXPECT_FALSE(StatusTakesRetryAfter(status)) << status;
    EXPECT_TRUE(StatusTakesRetryAfter(429));
    EXPECT_TRUE(StatusTakesRetryAfter(503));
}

}  // namespace
}  // namespace kv
