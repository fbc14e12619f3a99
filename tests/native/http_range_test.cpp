// What a resumed download sends and accepts: the Content-Range of a 206
// answer, the rest-of-file test, the request lines, the date they carry
// and the names of partial files.
#include <gtest/gtest.h>

#include <string>

#include "inet/http_download.h"
#include "inet/http_range.h"

namespace kv {
namespace {

TEST(ContentRange, ValidStarOverflowAndGarbage) {
    const struct {
        const char* value;
        bool ok;
        uint64_t first, last, complete;
        bool known;
    } cases[] = {
        {"bytes 0-499/1234", true, 0, 499, 1234, true},
        {"bytes 33554432-67108863/67108864", true, 33554432, 67108863, 67108864, true},
        {"BYTES 5-5/6", true, 5, 5, 6, true},
        {"bYtEs 5-5/6", true, 5, 5, 6, true},
        {"bytes\t5-5/6", false, 0, 0, 0, false},
        {"bytez 5-5/6", false, 0, 0, 0, false},
        {"  bytes 1-2/3\t", true, 1, 2, 3, true},
        {"bytes 0-9223372036854775806/9223372036854775807", true, 0, 9223372036854775806ull,
         9223372036854775807ull, true},
        {"bytes 100-199/*", true, 100, 199, 0, false},
        {"bytes */1234", false, 0, 0, 0, false},                       // unsatisfied: no range
        {"bytes 0-9223372036854775808/9223372036854775809", false, 0, 0, 0, false},  // beyond 2^63 - 1
        {"bytes 0-18446744073709551616/1", false, 0, 0, 0, false},     // wraps 64 bits
        {"bytes 0-99999999999999999999999/1", false, 0, 0, 0, false},
        {"bytes 5-4/10", false, 0, 0, 0, false},     // first after last
        {"bytes 0-10/10", false, 0, 0, 0, false},    // last beyond the file
        {"bytes 0-9/0", false, 0, 0, 0, false},
        {"bytes=0-9/10", false, 0, 0, 0, false},     // the request's form
        {"items 0-9/10", false, 0, 0, 0, false},
        {"bytes -1-9/10", false, 0, 0, 0, false},
        {"bytes +1-9/10", false, 0, 0, 0, false},
        {"bytes 0 -9/10", false, 0, 0, 0, false},
        {"bytes 0-9 /10", false, 0, 0, 0, false},
        {"bytes 0-9/10x", false, 0, 0, 0, false},
        {"bytes 0-9/10, 11-12/20", false, 0, 0, 0, false},
        {"bytes 0-9/", false, 0, 0, 0, false},
        {"bytes 0-/10", false, 0, 0, 0, false},
        {"bytes 0-9", false, 0, 0, 0, false},
        {"bytes ", false, 0, 0, 0, false},
        {"bytes", false, 0, 0, 0, false},
        {"", false, 0, 0, 0, false},
        {"bytes 0-9/**", false, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        HttpContentRange r;
        r.first = 77;
        EXPECT_EQ(ParseContentRange(c.value, r), c.ok) << c.value;
        if (!c.ok) {
            EXPECT_EQ(r.first, 77u) << c.value;  // untouched
            continue;
        }
        EXPECT_EQ(r.first, c.first) << c.value;
        EXPECT_EQ(r.last, c.last) << c.value;
        EXPECT_EQ(r.complete, c.complete) << c.value;
        EXPECT_EQ(r.completeKnown, c.known) << c.value;
    }
}

TEST(ContentRange, OnlyTheExactRestOfTheSameFileResumes) {
    const struct {
        const char* value;
        uint64_t from, total;
        bool rest;
    } cases[] = {
        {"bytes 1200-4999/5000", 1200, 5000, true},
        {"bytes 33554432-67108863/67108864", 33554432, 67108864, true},
        {"bytes 1200-4999/*", 1200, 5000, false},   // the file's size unknown
        {"bytes 1199-4999/5000", 1200, 5000, false},  // a byte again
        {"bytes 1201-4999/5000", 1200, 5000, false},  // a byte lost
        {"bytes 0-4999/5000", 1200, 5000, false},     // the whole file as a range
        {"bytes 1200-4998/5000", 1200, 5000, false},  // short of the end
        {"bytes 1200-5999/6000", 1200, 5000, false},  // another file's size
        {"bytes 1200-4999/5000", 1200, 6000, false},
    };
    for (const auto& c : cases) {
        HttpContentRange r;
        ASSERT_TRUE(ParseContentRange(c.value, r)) << c.value;
        EXPECT_EQ(IsRestOfFile(r, c.from, c.total), c.rest) << c.value;
    }
}

TEST(ResumeHeaders, RangeFromTheFirstMissingByteIfTheFileIsTheSame) {
    EXPECT_EQ(HttpResumeHeaders(33554432, "Tue, 15 Nov 1994 08:12:31 GMT"),
              "Range: bytes=33554432-\r\nIf-Range: Tue, 15 Nov 1994 08:12:31 GMT\r\n");
}

TEST(HttpDate, FixedFormWithTheWeekdayWorkedOut) {
    const struct {
        HttpTime time;
        const char* text;
    } cases[] = {
        {{1994, 11, 15, 8, 12, 31}, "Tue, 15 Nov 1994 08:12:31 GMT"},
        {{1994, 11, 6, 8, 49, 37}, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {{2000, 2, 29, 0, 0, 0}, "Tue, 29 Feb 2000 00:00:00 GMT"},
        {{2026, 12, 31, 23, 59, 59}, "Thu, 31 Dec 2026 23:59:59 GMT"},
        {{1601, 1, 1, 0, 0, 0}, "Mon, 01 Jan 1601 00:00:00 GMT"},
        {{1900, 2, 29, 0, 0, 0}, ""},  // no leap year
        {{2026, 4, 31, 0, 0, 0}, ""},
        {{2026, 13, 1, 0, 0, 0}, ""},
        {{2026, 0, 1, 0, 0, 0}, ""},
        {{2026, 1, 0, 0, 0, 0}, ""},
        {{2026, 1, 1, 24, 0, 0}, ""},
        {{2026, 1, 1, 0, 60, 0}, ""},
        {{2026, 1, 1, 0, 0, 60}, ""},
        {{1600, 12, 31, 0, 0, 0}, ""},
        {{10000, 1, 1, 0, 0, 0}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpDateText(c.time), c.text) << c.text;
}

TEST(PartialName, OnlyTheTargetADotAndAThirtyTwoBitNumber) {
    const struct {
        const char* found;
        bool partial;
        uint32_t sum;
    } cases[] = {
        {"setup.exe.493835543", true, 493835543},
        {"SETUP.EXE.0", true, 0},
        {"setup.exe.4294967295", true, 4294967295u},
        {"setup.exe.4294967296", false, 0},   // beyond 32 bits
        {"setup.exe.99999999999", false, 0},  // eleven digits
        {"setup.exe.", false, 0},
        {"setup.exe", false, 0},
        {"setup.exe.sig", false, 0},
        {"setup.exe.12a", false, 0},
        {"setup.exe.-1", false, 0},
        {"setup.exe. 12", false, 0},
        {"setup.ex.12", false, 0},
        {"setup.exe.12.3", false, 0},
        {"setup.exe.0123", false, 0},  // not a name the downloader gives
        {"setup.exe.00", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t sum = 7;
        EXPECT_EQ(ParseHttpTempName("setup.exe", c.found, sum), c.partial) << c.found;
        if (c.partial) EXPECT_EQ(sum, c.sum) << c.found;
    }
    // Every name the downloader gives is one.
    uint32_t sum = 0;
    const std::string made = HttpTempName("setup.exe", 67108864, 0x5A2B1C3D);
    EXPECT_TRUE(ParseHttpTempName("setup.exe", made, sum));
    EXPECT_EQ(sum, uint32_t(67108864u + 0x5A2B1C3Du));
}

}  // namespace
}  // namespace kv
