// The staged rollout's rules: how RolloutPercent and Halted read (and what
// an unreadable value is taken as), the stored bucket, the decision for
// every stage and bucket, the bucket kept across probes, and the trace
// text of a decision.
#include "autoupdate/rollout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// A missing percentage means every machine. Leading zeros and one sign are accepted, but any other
// text or value outside 0..100 reads as 0 and is marked invalid, which holds the release back. The
// whole number is range-checked before it is narrowed, and percentText keeps the raw text for the
// trace.
TEST(Rollout, ThePercentageReadsAsAWholeNumberFromZeroToAHundredOrHoldsTheReleaseBack) {
    const struct {
        const char* text;
        int32_t percent;
        bool valid;
    } cases[] = {
        {"", 100, true},  // missing (or empty): every machine, as before the key existed
        {"0", 0, true},
        {"1", 1, true},
        {"25", 25, true},
        {"99", 99, true},
        {"100", 100, true},
        {"025", 25, true},  // as every number setting spells it
        {"+25", 25, true},
        {"-0", 0, true},
        // Anything else holds the release back.
        {"101", 0, false},
        {"1000", 0, false},
        {"-1", 0, false},
        {"50%", 0, false},
        {"12.5", 0, false},
        {"0x20", 0, false},
        {"1e2", 0, false},
        {"abc", 0, false},
        {"5 x", 0, false},
        {"+", 0, false},
        {"99999999999999999999999", 0, false},  // beyond 64 bits
        {"4294967321", 0, false},               // 25 in its low 32 bits
    };
    for (const auto& c : cases) {
        const RolloutStage stage = ReadRolloutStage(c.text, "");
        EXPECT_EQ(stage.percent, c.percent) << c.text;
        EXPECT_EQ(stage.percentValid, c.valid) << c.text;
        EXPECT_EQ(stage.percentText, c.text);
        EXPECT_FALSE(stage.halted) << c.text;
    }
}

// Halted is compared as exact text: only empty and "0" leave the release running, only "1" halts
// it and counts as valid. Anything else halts it but is marked invalid, so "00" fails here though
// "025" reads as a percentage.
TEST(Rollout, HaltedIsOnlyOffForNothingOrZero) {
    const struct {
        const char* text;
        bool halted;
        bool valid;
    } cases[] = {
        {"", false, true}, {"0", false, true}, {"1", true, true},
        // A misspelt halt still stops the release.
        {"true", true, false}, {"yes", true, false}, {"2", true, false}, {"00", true, false},
        {"-1", true, false}, {"false", true, false},
    };
    for (const auto& c : cases) {
        const RolloutStage stage = ReadRolloutStage("", c.text);
        EXPECT_EQ(stage.halted, c.halted) << c.text;
        EXPECT_EQ(stage.haltedValid, c.valid) << c.text;
        EXPECT_EQ(stage.percent, 100) << c.text;
    }
}

// A bucket follows the percentage's number rules with range 0..99. ParseRolloutBucket leaves its
// output untouched on failure, and StoredRolloutBucket returns -1 instead.
TEST(Rollout, AStoredBucketIsAWholeNumberFromZeroToNinetyNine) {
    for (const char* good : {"0", "1", "50", "99", "07", "+3"}) {
        int32_t bucket = -1;
        EXPECT_TRUE(ParseRolloutBucket(good, bucket)) << good;
        EXPECT_EQ(StoredRolloutBucket(good), bucket) << good;
    }
    int32_t bucket = -1;
    ASSERT_TRUE(ParseRolloutBucket("42", bucket));
    EXPECT_EQ(bucket, 42);
    // " " is refused because no spaces are trimmed, and "4294967338" because it would read as 42
    // only after narrowing to 32 bits.
    for (const char* bad : {"", "100", "-1", "4x", "x", "4.0", " ", "4294967338"}) {
        int32_t kept = 77;
        EXPECT_FALSE(ParseRolloutBucket(bad, kept)) << bad;
        EXPECT_EQ(kept, 77) << bad;
        EXPECT_EQ(StoredRolloutBucket(bad), -1) << bad;
    }
}

// A machine is offered exactly when the stage is not halted and its bucket is below the
// percentage, so "25" reaches buckets 0 to 24. No bucket is needed when halted or at 100, where
// every bucket 0..99 passes anyway. An unreadable percentage reads as 0, so no bucket passes.
TEST(Rollout, OfferedExactlyWhenNotHaltedAndTheBucketIsBelowThePercentage) {
    const struct {
        const char* percent;
        const char* halted;
        int32_t bucket;
        bool needsBucket;
        RolloutVerdict verdict;
    } cases[] = {
        {"", "", 99, false, RolloutVerdict::Offered},
        {"100", "", 99, false, RolloutVerdict::Offered},
        {"100", "0", 0, false, RolloutVerdict::Offered},
        {"25", "", 0, true, RolloutVerdict::Offered},
        {"25", "", 24, true, RolloutVerdict::Offered},
        {"25", "", 25, true, RolloutVerdict::NotYet},  // at the percentage: not yet
        {"25", "", 26, true, RolloutVerdict::NotYet},
        {"25", "", 99, true, RolloutVerdict::NotYet},
        {"99", "", 98, true, RolloutVerdict::Offered},
        {"99", "", 99, true, RolloutVerdict::NotYet},
        {"1", "", 0, true, RolloutVerdict::Offered},
        {"0", "", 0, true, RolloutVerdict::NotYet},  // nobody yet
        {"abc", "", 0, true, RolloutVerdict::NotYet},
        {"101", "", 0, true, RolloutVerdict::NotYet},
        // A halt stops every stage, and needs no bucket.
        {"", "1", 0, false, RolloutVerdict::Halted},
        {"100", "1", 0, false, RolloutVerdict::Halted},
        {"25", "1", 0, false, RolloutVerdict::Halted},
        {"25", "yes", 0, false, RolloutVerdict::Halted},
    };
    for (const auto& c : cases) {
        const RolloutStage stage = ReadRolloutStage(c.percent, c.halted);
        SCOPED_TRACE(std::string("RolloutPercent=") + c.percent + " Halted=" + c.halted + " bucket " +
                     std::to_string(c.bucket));
        EXPECT_EQ(RolloutNeedsBucket(stage), c.needsBucket);
        EXPECT_EQ(DecideRollout(stage, c.bucket), c.verdict);
    }
}

// Because the test is bucket < percent, raising the percentage from p to p+1 adds bucket p alone
// and removes none.
TEST(Rollout, RaisingThePercentageOnlyAddsMachines) {
    // Every bucket offered at one stage stays offered at every higher one,
    // and each step of one percent reaches exactly one more bucket.
    for (int32_t percent = 0; percent < kRolloutBuckets; ++percent) {
        const RolloutStage lower = ReadRolloutStage(std::to_string(percent), "");
        const RolloutStage higher = ReadRolloutStage(std::to_string(percent + 1), "");
        int32_t added = 0;
        for (int32_t bucket = 0; bucket < kRolloutBuckets; ++bucket) {
            const bool before = DecideRollout(lower, bucket) == RolloutVerdict::Offered;
            const bool after = DecideRollout(higher, bucket) == RolloutVerdict::Offered;
            EXPECT_TRUE(!before || after) << percent << " " << bucket;
            added += after && !before;
        }
        EXPECT_EQ(added, 1) << percent;
    }
}

// A bucket store in memory; `writable` false loses every write.
class MemoryBucket final : public RolloutBucketStore {
public:
    std::string stored;
    bool writable = true;
    int32_t next = 63;
    int draws = 0;
    std::vector<int32_t> writes;

    std::string Stored() override { return stored; }
    void Store(int32_t bucket) override {
        writes.push_back(bucket);
        if (writable) stored = std::to_string(bucket);
    }
    int32_t Draw() override {
        ++draws;
        return next;
    }
};

// A stored bucket that parses is returned as Stored with no draw and no write. Otherwise one
// bucket is drawn and stored, then read back. If the read-back fails, through a lost write or a
// drawn 100, the result is 99 with source Unstorable. Bucket 99 is offered only at 100 percent,
// where no bucket is needed.
TEST(Rollout, TheBucketIsDrawnOnceAndKept) {
    const struct {
        const char* what;
        const char* stored;
        bool writable;
        int32_t drawn;
        int32_t bucket;
        BucketSource source;
        int draws;
    } cases[] = {
        {"stored", "40", true, 63, 40, BucketSource::Stored, 0},
        {"none stored", "", true, 63, 63, BucketSource::Drawn, 1},
        {"out of range", "100", true, 0, 0, BucketSource::Drawn, 1},
        {"not a number", "abc", true, 99, 99, BucketSource::Drawn, 1},
        // Settings the agent cannot write: the last bucket, never a new
        // draw that could land low at some probe.
        {"not storable", "", false, 3, 99, BucketSource::Unstorable, 1},
        {"a draw out of range", "", true, 100, 99, BucketSource::Unstorable, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBucket store;
        store.stored = c.stored;
        store.writable = c.writable;
        store.next = c.drawn;
        BucketSource source = BucketSource::Stored;
        EXPECT_EQ(KeepRolloutBucket(store, source), c.bucket);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(store.draws, c.draws);
        EXPECT_EQ(store.writes.size(), size_t(c.draws));
    }

    // The next probe finds the one drawn before.
    MemoryBucket store;
    BucketSource source = BucketSource::Stored;
    store.next = 17;
    ASSERT_EQ(KeepRolloutBucket(store, source), 17);
    store.next = 80;
    EXPECT_EQ(KeepRolloutBucket(store, source), 17);
    EXPECT_EQ(source, BucketSource::Stored);
    EXPECT_EQ(store.draws, 1);
}

// The trace prints each setting's raw text, "(none)" when empty, and for unreadable text the value
// it was taken as. Bucket and source follow only when a bucket was passed; -1 leaves them out. The
// verdict phrase differs for not offered, offered by bucket, halted, and offered with no bucket.
TEST(Rollout, TheDecisionTextSaysWhatWasReadAndWhy) {
    const RolloutStage stage = ReadRolloutStage("25", "0");
    EXPECT_EQ(RolloutDecisionText(stage, 40, BucketSourceText(BucketSource::Stored), RolloutVerdict::NotYet),
              "RolloutPercent=25 Halted=0 RolloutBucket=40 (stored): not offered, the bucket is not below the "
              "percentage");
    EXPECT_EQ(RolloutDecisionText(stage, 3, BucketSourceText(BucketSource::Drawn), RolloutVerdict::Offered),
              "RolloutPercent=25 Halted=0 RolloutBucket=3 (drawn now): offered, the bucket is below the percentage");
    EXPECT_EQ(RolloutDecisionText(ReadRolloutStage("", "1"), -1, "", RolloutVerdict::Halted),
              "RolloutPercent=(none) Halted=1: halted, offered to nobody");
    EXPECT_EQ(RolloutDecisionText(ReadRolloutStage("50%", "yes"), -1, "", RolloutVerdict::Halted),
              "RolloutPercent=50% (unreadable: taken as 0) Halted=yes (unreadable: taken as 1): halted, offered to "
              "nobody");
    EXPECT_EQ(RolloutDecisionText(ReadRolloutStage("100", ""), -1, "", RolloutVerdict::Offered),
              "RolloutPercent=100 Halted=(none): offered to every machine");
    EXPECT_EQ(std::string(BucketSourceText(BucketSource::Unstorable)), "not storable: the last bucket");
}

}  // namespace
}  // namespace kv
