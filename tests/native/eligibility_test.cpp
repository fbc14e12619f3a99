// The decision after a probe: the chain's verdicts and reasons, which
// settings each test reads, and the re-ask, valid-version and size rules.
#include "autoupdate/eligibility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

namespace kv {
namespace {

// Settings as a table; remembers what the chain asked.
class TableFacts final : public EligibilityFacts {
public:
    // With these defaults the chain passes the version check and then finds equal stamps with
    // nothing due or requested, so it stops at code 2; each case changes only the fields it needs.
    int32_t versionOriginal = 100, versionNew = 101, stampOriginal = 7, stampNew = 7;
    bool reAskDue = false, requested = false, validVersion = true, sizeOK = true;
    // Raw texts handed to ReadRolloutStage; an empty percentage means no staged rollout, since the
    // read-order cases then show Rollout asked but RolloutBucket never asked.
    std::string rolloutPercent, halted;
    // 50 sits exactly at a "50" percentage, which the chain counts as held back, and just below
    // "51", which it lets through.
    int32_t bucket = 50;
    // A set, so a setting read twice is recorded once; the second test compares it whole, so an
    // extra read fails just as a missing one does.
    std::set<std::string> asked;

    int32_t VersionOriginal() override {
        Ask("VersionOriginal");
        return versionOriginal;
    }
    int32_t VersionNew() override {
        Ask("VersionNew");
        return versionNew;
    }
    int32_t StampOriginal() override {
        Ask("StampOriginal");
        return stampOriginal;
    }
    int32_t StampNew() override {
        Ask("StampNew");
        return stampNew;
    }
    bool ReAskDue() override {
        Ask("ReAskDue");
        return reAskDue;
    }
    bool CheckRequested() override {
        Ask("CheckRequested");
        return requested;
    }
    bool ValidVersionOK() override {
        Ask("ValidVersionOK");
        return validVersion;
    }
    bool DownloadSizeOK() override {
        Ask("DownloadSizeOK");
        return sizeOK;
    }
    // Going through ReadRolloutStage means the cases exercise the real parsing of the percentage
    // and halt texts.
    RolloutStage Rollout() override {
        Ask("Rollout");
        return ReadRolloutStage(rolloutPercent, halted);
    }
    int32_t RolloutBucket() override {
        Ask("RolloutBucket");
        return bucket;
    }

private:
    void Ask(const char* what) { asked.insert(what); }
};

// The table shows the chain's order: a failed fetch gives 0, an original version of zero or less
// gives 1, and equal stamps with no re-ask due and no request give 2. Then a new version not above
// the original gives 3, an unlisted version gives 4, a halt gives 7, a bucket at or above the
// staged percentage gives 8, a size mismatch gives 5, and anything else gives 6.
TEST(Eligibility, EachTestStopsTheChainWithItsCodeAndReason) {
    struct Case {
        const char* what;
        bool fetched;
        void (*prepare)(TableFacts&);
        int32_t code;
        const char* reason;
    };
    const Case cases[] = {
        {"not fetched", false, [](TableFacts&) {}, 0, "Error downloading .INFO file"},
        {"no original", true, [](TableFacts& f) { f.versionOriginal = 0; }, 1, "Error reading .ORIGINAL file"},
        {"negative original", true, [](TableFacts& f) { f.versionOriginal = -5; }, 1, "Error reading .ORIGINAL file"},
        {"same stamp, nothing due", true, [](TableFacts& f) { f.reAskDue = false; }, 2, "Too early for retesting"},
        {"new stamp", true, [](TableFacts& f) { f.stampNew = 8; }, 6, "OK"},
        {"re-ask due", true, [](TableFacts& f) { f.reAskDue = true; }, 6, "OK"},
        {"requested", true, [](TableFacts& f) { f.requested = true; }, 6, "OK"},
        {"same version", true,
         [](TableFacts& f) {
             // A stamp that differs from the original is enough reason to go on to the later
             // tests, so most cases set it to get past code 2.
             f.stampNew = 8;
             f.versionNew = 100;
         },
         3, "New version is not higher then old version"},
        {"older version", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.versionNew = 99;
         },
         3, "New version is not higher then old version"},
        {"negative new version (signed)", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             // Versions compare as signed numbers, so -1 is below 100 rather than a huge unsigned
             // value.
             f.versionNew = -1;
         },
         3, "New version is not higher then old version"},
        {"not a valid version", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.validVersion = false;
         },
         4, "\"Valid for version\" mismatch"},
        {"size", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.sizeOK = false;
         },
         5, "Download file size error"},
        {"halted", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.halted = "1";
         },
         7, "Update halted by its publisher"},
        {"halted, asked for", true,
         [](TableFacts& f) {
             f.requested = true;
             f.halted = "1";
         },
         7, "Update halted by its publisher"},
        {"halted, and the size is wrong too", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.halted = "1";
             f.sizeOK = false;
         },
         7, "Update halted by its publisher"},
        {"bucket at the percentage", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.rolloutPercent = "50";
         },
         8, "Not offered to this machine yet (staged rollout)"},
        {"bucket below the percentage", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.rolloutPercent = "51";
         },
         6, "OK"},
        {"an unreadable percentage", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             // Even at bucket 0, "51%" holds the machine back, so a percentage that cannot be read
             // offers to no one.
             f.rolloutPercent = "51%";
             f.bucket = 0;
         },
         8, "Not offered to this machine yet (staged rollout)"},
        // The earlier tests keep their verdicts: a halt is no reason to
        // say an installed version is up to date or not listed.
        {"halted, same version", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.versionNew = 100;
             f.halted = "1";
         },
         3, "New version is not higher then old version"},
        {"in stage, not listed", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.validVersion = false;
             f.rolloutPercent = "0";
         },
         4, "\"Valid for version\" mismatch"},
        {"in stage, wrong size", true,
         [](TableFacts& f) {
             f.stampNew = 8;
             f.sizeOK = false;
             f.rolloutPercent = "100";
         },
         5, "Download file size error"},
    };
    // Each case gets a fresh TableFacts so that no setting or record carries over, and
    // SCOPED_TRACE puts the case name into any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableFacts facts;
        c.prepare(facts);
        const int32_t code = RunEligibilityChain(c.fetched, facts);
        EXPECT_EQ(code, c.code);
        // The text is looked up from the returned code, so the code table and the reason table
        // must stay paired.
        EXPECT_EQ(EligibilityReason(code), c.reason);
    }
}

// Each test reads only the settings it needs and the chain stops reading at the first verdict, so
// the recorded names reveal both the order and where it stopped.
TEST(Eligibility, ATestThatDoesNotRunReadsNothing) {
    const struct {
        bool fetched;
        void (*prepare)(TableFacts&);
        std::set<std::string> asked;
    } cases[] = {
        {false, [](TableFacts&) {}, {}},
        {true, [](TableFacts& f) { f.versionOriginal = 0; }, {"VersionOriginal"}},
        // The first reason for a new offer that holds is the last one read.
        {true, [](TableFacts& f) { f.stampNew = 8; f.versionNew = 1; },
         {"VersionOriginal", "StampNew", "StampOriginal", "VersionNew"}},
        {true, [](TableFacts& f) { f.reAskDue = true; f.validVersion = false; },
         {"VersionOriginal", "StampNew", "StampOriginal", "ReAskDue", "VersionNew", "ValidVersionOK"}},
        {true, [](TableFacts&) {}, {"VersionOriginal", "StampNew", "StampOriginal", "ReAskDue", "CheckRequested"}},
        {true, [](TableFacts& f) { f.requested = true; },
         {"VersionOriginal", "StampNew", "StampOriginal", "ReAskDue", "CheckRequested", "VersionNew",
          "ValidVersionOK", "Rollout", "DownloadSizeOK"}},
        // A staged release asks for the bucket; one held back is not even
        // asked for its size (the server sees no request for the setup).
        {true, [](TableFacts& f) { f.requested = true; f.rolloutPercent = "60"; },
         {"VersionOriginal", "StampNew", "StampOriginal", "ReAskDue", "CheckRequested", "VersionNew",
          "ValidVersionOK", "Rollout", "RolloutBucket", "DownloadSizeOK"}},
        {true, [](TableFacts& f) { f.requested = true; f.rolloutPercent = "40"; },
         {"VersionOriginal", "StampNew", "StampOriginal", "ReAskDue", "CheckRequested", "VersionNew",
          "ValidVersionOK", "Rollout", "RolloutBucket"}},
        // A halted one needs no bucket (none is drawn for it).
        {true, [](TableFacts& f) { f.requested = true; f.rolloutPercent = "40"; f.halted = "1"; },
         {"VersionOriginal", "StampNew", "StampOriginal", "ReAskDue", "CheckRequested", "VersionNew",
          "ValidVersionOK", "Rollout"}},
    };
    for (const auto& c : cases) {
        TableFacts facts;
        c.prepare(facts);
        // Only the reads matter here, so the code is ignored.
        RunEligibilityChain(c.fetched, facts);
        EXPECT_EQ(facts.asked, c.asked);
    }
}

// Codes run from 0 to 8; anything outside that range maps to an empty reason rather than failing.
TEST(Eligibility, ReasonsOutsideTheCodesAreEmpty) {
    EXPECT_EQ(EligibilityReason(-1), "");
    EXPECT_EQ(EligibilityReason(9), "");
}

// Due only when the interval is positive and now is strictly later than last plus interval: 8601
// is due for 5000 + 3600 and 8600 is not. A sum that would pass the int64 maximum counts as never
// reached, so it gives no overflow and no false verdict.
TEST(Eligibility, ReAskIsDueAfterAPositiveIntervalOnly) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t now, last, interval;
        bool due;
    } cases[] = {
        {10000, 5000, 3600, true},
        {8601, 5000, 3600, true},
        {8600, 5000, 3600, false},  // strictly after
        {10000, 5000, 0, false},    // 0: only a new stamp re-offers
        {10000, 5000, -1, false},
        {10000, 20000, 3600, false},
        {kMax, kMax - 10, 3600, false},  // the moment lies beyond the range
        {kMax, 0, kMax, false},
        {0, kMin, 3600, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReAskDueAt(c.now, c.last, c.interval), c.due) << c.now << " " << c.last << " " << c.interval;
}

// An empty list accepts every version. Otherwise each comma-separated field must read as exactly
// the version: blanks stay inside their field, so " 101" fails, empty fields are skipped, a sign
// is allowed, and neither "x" nor " " counts as 0.
TEST(Eligibility, ValidVersionsAreWholeCommaSeparatedNumbers) {
    const struct {
        const char* list;
        int32_t version;
        bool ok;
    } cases[] = {
        {"", 5, true},
        {"100,101", 100, true},
        {"100,101", 101, true},
        {"100,101", 10, false},
        {"100,101", 1001, false},
        {"100, 101", 101, false},  // the blank belongs to the field
        {"100, 101", 100, true},
        {"100 ,101", 100, false},
        {"101", 101, true},
        {",101,", 101, true},
        {"-3,4", -3, true},
        {"x", 0, false},
        {" ", 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidVersionListed(c.list, c.version), c.ok) << c.list << " " << c.version;
}

// Mode 1, the inform page, checks the file named after the last '/' of the page address against
// its own size; other modes, 2 included, check the setup file named after its last '\'.
TEST(Eligibility, TheSizeTestLooksAtTheInformFileOnlyForAnInformPage) {
    const SizeTarget update = SizeTargetFor(0, "sub\\setup.exe", 1000, "page.txt", 50);
    EXPECT_EQ(update.name, "setup.exe");
    EXPECT_EQ(update.expected, 1000);
    const SizeTarget inform = SizeTargetFor(1, "setup.exe", 1000, "http://x/y/page.txt", 50);
    EXPECT_EQ(inform.name, "page.txt");
    EXPECT_EQ(inform.expected, 50);
    EXPECT_EQ(SizeTargetFor(2, "setup.exe", 1000, "page.txt", 50).name, "setup.exe");
}

// Sizes match when they differ by less than 100 in either direction, so 901 and 1099 pass against
// 1000 while 900 and 1100 fail; the difference of the extremes is handled without overflow and
// reported as a mismatch.
TEST(Eligibility, SizesMatchWithinLessThanAHundredBytes) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t actual, expected;
        bool ok;
    } cases[] = {
        {901, 1000, true}, {1099, 1000, true}, {900, 1000, false}, {1100, 1000, false}, {1000, 1000, true},
        // A server without a size gives -1.
        {-1, 98, true}, {-1, 99, false}, {-1, -100, true}, {-1, -101, false}, {-1, 0, true},
        {kMax, kMin, false}, {kMin, kMax, false}, {kMax, kMax - 99, true},
    };
    // Both numbers are streamed into the message so a failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(SizeWithinTolerance(c.actual, c.expected), c.ok) << c.actual << " " << c.expected;
}

}  // namespace
}  // namespace kv
