// The progress line of a download: the counts in bytes, KB or MB, and the
// rate over the newest four reads, on ticks given by the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inet/bytes_rate.h"

using namespace kv;

namespace {

constexpr int32_t kAbsentLength = static_cast<int32_t>(UINT32_C(4294967295));

// One read: its tick, its size and the rate text it must give.
struct Read {
    uint32_t tick;
    uint32_t bytes;
    const char* rate;
};

void ExpectRates(TBytesRate& r, const std::vector<Read>& reads) {
    for (size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(r.RateText(reads[i].bytes, reads[i].tick), reads[i].rate) << "read " << i + 1;
}

TEST(BytesRateCounts, UnitsDecimalsAndCommas) {
    struct Case {
        bool kb, mb;
        int32_t total, done;
        std::string expected;
    } cases[] = {
        {false, false, 50, 5, "5/50 BytesArr"},
        {false, false, 102400, 102400, "102400/102400 BytesArr"},  // no separators in bytes
        {false, false, kAbsentLength, 8192, "8192/-1 BytesArr"},
        {true, false, 102401, 1536, "1.5/100.0 KB"},
        {true, false, 102400, 0, "0.0/100.0 KB"},
        {true, false, 102400, 1280, "1.2/100.0 KB"},  // an exact tie goes to the even digit
        {true, false, 12000000, 1024000, "1,000.0/11,718.8 KB"},
        {true, false, 1048576, 1048575, "1,024.0/1,024.0 KB"},  // rounding carries into a new group
        {true, false, INT32_MAX, 1023, "1.0/2,097,152.0 KB"},
        {true, false, kAbsentLength, 0, "0.0/-0.0 KB"},
        {false, true, 10485761, 5242880, "5.0/10.0 MB"},
        {false, true, kAbsentLength, 1048576, "1.0/-0.0 MB"},
        {false, true, INT32_MAX, 1073741824, "1,024.0/2,048.0 MB"},
        {true, true, 1073741824, 104857, "0.1/1,024.0 MB"},  // MB wins over KB
        {true, true, 20971520, 52428, "0.0/20.0 MB"},
    };
    for (const Case& c : cases) {
        TBytesRate r(c.kb, c.mb);
        // A first read never has a rate: the line is the counts alone.
        EXPECT_EQ(r.ProgressText(c.total, c.done, 8192, 10000), c.expected) << c.total << " " << c.done;
    }
}

TEST(BytesRateCounts, DownloadUnitsFollowTheTotal) {
    struct Case {
        uint32_t total;
        int32_t done;
        std::string expected;
    } cases[] = {
        {50, 5, "5/50 BytesArr"},
        {102400, 2048, "2048/102400 BytesArr"},
        {102401, 2048, "2.0/100.0 KB"},
        {10485760, 1048576, "1,024.0/10,240.0 KB"},
        {10485761, 1048576, "1.0/10.0 MB"},
        {4294967295u, 8192, "0.0/-0.0 MB"},  // no length: taken as -1, shown in MB
    };
    for (const Case& c : cases) {
        TBytesRate r = TBytesRate::ForDownload(c.total);
        EXPECT_EQ(r.ProgressText(static_cast<int32_t>(c.total), c.done, 8192, 10000), c.expected) << c.total;
    }
}

TEST(BytesRateRate, FirstShownAtTheFifthReadOverTheNewestFour) {
    TBytesRate r(true, false);
    ExpectRates(r, {
                       {10000, 8192, ""},
                       {10100, 8192, ""},
                       {10200, 8192, ""},
                       {10300, 8192, ""},
                       // 4 x 8192 bytes in the 400 ms since the first read.
                       {10400, 8192, "80.00"},
                       // Within 500 ms of the last computation: kept.
                       {10500, 1024, "80.00"},
                       {10900, 1024, "80.00"},
                       // 8192 + 3 x 1024 bytes in the 601 ms since the fourth read.
                       {10901, 1024, "18.30"},
                   });
}

TEST(BytesRateRate, SpanAndIntervalEdges) {
    struct Case {
        const char* what;
        std::vector<Read> reads;
    } cases[] = {
        {"five reads within one tick give no rate until the tick moves",
         {{5000, 8192, ""}, {5000, 8192, ""}, {5000, 8192, ""}, {5000, 8192, ""}, {5000, 8192, ""},
          {5016, 8192, "2000.00"}}},
        {"two decimals, no thousands separator",
         {{1000, 8192, ""}, {1000, 8192, ""}, {1000, 8192, ""}, {1000, 8192, ""}, {1001, 8192, "32000.00"}}},
        {"the first computation also waits until 500 ms after tick 0",
         {{100, 8192, ""}, {200, 8192, ""}, {300, 8192, ""}, {400, 8192, ""}, {500, 8192, ""},
          {501, 8192, "106.31"}}},
        {"a tick that wraps around 32 bits",
         {{0xFFFFFF00u, 8192, ""}, {0xFFFFFF64u, 8192, ""}, {0xFFFFFFC8u, 8192, ""}, {44, 8192, ""},
          {144, 8192, ""}, {744, 8192, "35.56"}}},
        {"a slow link",
         {{60000, 100, ""}, {61000, 100, ""}, {62000, 100, ""}, {63000, 100, ""}, {64000, 100, "0.10"}}},
        {"empty reads still count",
         {{7000, 0, ""}, {7100, 0, ""}, {7200, 0, ""}, {7300, 0, ""}, {7400, 0, "0.00"}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBytesRate r(false, false);
        ExpectRates(r, c.reads);
    }
}

TEST(BytesRateRate, ResetStartsOver) {
    TBytesRate r(true, false);
    ExpectRates(r, {{10000, 8192, ""}, {10100, 8192, ""}, {10200, 8192, ""}, {10300, 8192, ""},
                    {10400, 8192, "80.00"}});
    r.Reset();
    ExpectRates(r, {{20000, 1024, ""}, {20100, 1024, ""}, {20200, 1024, ""}, {20300, 1024, ""},
                    {20400, 1024, "10.00"}});
}

TEST(BytesRateLine, CountsThenRate) {
    TBytesRate r = TBytesRate::ForDownload(10485760);
    const std::string expected[] = {
        "8.0/10,240.0 KB",
        "16.0/10,240.0 KB",
        "24.0/10,240.0 KB",
        "32.0/10,240.0 KB",
        "40.0/10,240.0 KB   -   80.00 KB/Sec",
        "48.0/10,240.0 KB   -   80.00 KB/Sec",
    };
    int32_t done = 0;
    uint32_t tick = 10000;
    for (const std::string& line : expected) {
        done += 8192;
        EXPECT_EQ(r.ProgressText(10485760, done, 8192, tick), line);
        tick += 100;
    }
    // Any counts with the last rate; nothing recorded: the next read's
    // rate is over the same four reads as without it.
    EXPECT_EQ(r.LineWithLastRate(10485760, 100000), "97.7/10,240.0 KB   -   80.00 KB/Sec");
    TBytesRate fresh = TBytesRate::ForDownload(0);
    EXPECT_EQ(fresh.LineWithLastRate(5, 3), "3/5 BytesArr");
}

TEST(BytesRateLine, SystemClockFormStillWaitsForFiveReads) {
    TBytesRate r(false, true);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(r.ProgressText(-1, i * 1048576, 1048576), std::to_string(i) + ".0/-0.0 MB");
    const std::string fifth = r.ProgressText(-1, 5 * 1048576, 1048576);
    EXPECT_EQ(fifth.rfind("5.0/-0.0 MB", 0), 0u) << fifth;
}

}  // namespace
