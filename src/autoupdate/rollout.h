#pragma once
// Staged rollout: a publisher offers a release to part of the installed
// machines first (RolloutPercent of the information file), widens it by
// raising the percentage, or halts it (Halted). Each machine keeps a
// bucket from 0 to 99, drawn once (RolloutBucket of its installed
// settings), and is offered the release while its bucket is below the
// percentage. Portable: the rules read texts and numbers only.
#include <cstdint>
#include <string>

namespace kv {

// Buckets are 0 .. kRolloutBuckets - 1; a percentage of kRolloutBuckets
// reaches every machine.
constexpr int32_t kRolloutBuckets = 100;

// The release's stage as the information file states it.
struct RolloutStage {
    int32_t percent = kRolloutBuckets;
    bool halted = false;
    // The keys as written, for the trace; "valid" says they read as meant.
    std::string percentText;
    std::string haltedText;
    bool percentValid = true;
    bool haltedValid = true;
};

// Reads the two keys (their texts, empty when missing). RolloutPercent:
// missing or empty is 100; a whole decimal number from 0 to 100 (sign and
// leading zeros as every number setting) is itself; anything else ("50%",
// "-1", "101", "0x20", " 5 x") is 0: a percentage the agent cannot read
// holds the release back rather than offering it to everyone. Halted:
// missing, empty or "0" is not halted, "1" halts, and anything else
// ("true", "yes", "2") halts too: a halt that is misspelt still stops.
RolloutStage ReadRolloutStage(const std::string& percentText, const std::string& haltedText);

// A stored bucket: a whole decimal number from 0 to 99; false for
// anything else (then a new one is drawn).
bool ParseRolloutBucket(const std::string& text, int32_t& bucket);

// The stored bucket, or -1 when none (or an unreadable one) is stored:
// a look that draws nothing.
int32_t StoredRolloutBucket(const std::string& text);

// Where a machine keeps its bucket (its installed settings in the agent).
class RolloutBucketStore {
public:
    virtual ~RolloutBucketStore() = default;
    // The stored text; empty when none.
    virtual std::string Stored() = 0;
    virtual void Store(int32_t bucket) = 0;
    // 0 .. kRolloutBuckets - 1 from the system's random source.
    virtual int32_t Draw() = 0;
};

enum class BucketSource {
    Stored,      // read as stored
    Drawn,       // none (or an unreadable one) was stored: drawn and stored now
    Unstorable,  // drawn, but it did not read back: the last bucket is used
};

// The machine's bucket: the stored one, else a new one drawn and stored.
// One that does not read back after storing (settings the agent cannot
// write) counts as the last bucket, so that such a machine is offered a
// release only with every machine rather than after a new draw at each
// probe.
int32_t KeepRolloutBucket(RolloutBucketStore& store, BucketSource& source);

// The machine's bucket matters only for a release that is neither halted
// nor offered to every machine; otherwise it is not read (nor drawn).
bool RolloutNeedsBucket(const RolloutStage& stage);

enum class RolloutVerdict {
    Offered,  // not halted, and the bucket is below the percentage
    Halted,   // offered to nobody
    NotYet,   // the bucket is at or above the percentage: a later stage
};

// Halted first, then: offered iff bucket < percent. `bucket` is read only
// when RolloutNeedsBucket.
RolloutVerdict DecideRollout(const RolloutStage& stage, int32_t bucket);

// "stored", "drawn now", "not storable: the last bucket".
const char* BucketSourceText(BucketSource source);

// The trace text of a decision: the keys as read, the bucket when it was
// read (a negative bucket: not read) with where it came from, and the
// verdict with its reason, e.g. "RolloutPercent=25 Halted=0
// RolloutBucket=40 (stored): not offered, the bucket is not below the
// percentage".
std::string RolloutDecisionText(const RolloutStage& stage, int32_t bucket, const char* bucketFrom,
                                RolloutVerdict verdict);

}  // namespace kv
