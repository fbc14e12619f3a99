/*
 * Reads the staged-rollout keys of the update information, keeps this machine's bucket and decides
 * whether the release is offered to it. The stage parsed from the texts decides whether a bucket
 * is needed at all. Only then is a bucket read or drawn through a store and compared with the
 * percentage. The same inputs and the verdict are then spelled out for the trace.
 */
#include "autoupdate/rollout.h"

#include "package/agent_settings.h"
#include "util/text/text_numbers.h"

namespace kv {
namespace {

// A whole number from `low` to `high` as the settings spell numbers.
bool NumberWithin(const std::string& text, int64_t low, int64_t high, int32_t& value) {
    int64_t n = 0;
    // On failure, value is left untouched and the caller chooses its fallback.
    if (!TrySettingNumber(text, n) || n < low || n > high) return false;
    value = int32_t(n);
    return true;
}

// "key=text", "key=(none)" when missing, with what an unreadable text is
// taken as.
void AppendKey(std::string& out, const char* key, const std::string& text, bool valid, char readAs) {
    out += key;
    out += '=';
    out += text.empty() ? "(none)" : text.c_str();
    if (valid) return;
    out += " (unreadable: taken as ";
    out += readAs;
    out += ')';
}

}  // namespace

RolloutStage ReadRolloutStage(const std::string& percentText, const std::string& haltedText) {
    RolloutStage stage;
    stage.percentText = percentText;
    stage.haltedText = haltedText;
    // An unreadable or out-of-range percentage becomes 0, which offers to no bucket, and is
    // flagged so the trace shows "taken as 0".
    if (!percentText.empty() && !NumberWithin(percentText, 0, kRolloutBuckets, stage.percent)) {
        stage.percent = 0;
        stage.percentValid = false;
    }
    // Any non-empty text other than "0" halts: "yes" halts, is flagged, and is shown as taken as
    // 1.
    stage.halted = !haltedText.empty() && haltedText != "0";
    stage.haltedValid = haltedText.empty() || haltedText == "0" || haltedText == "1";
    return stage;
}

bool ParseRolloutBucket(const std::string& text, int32_t& bucket) {
    return NumberWithin(text, 0, kRolloutBuckets - 1, bucket);
}

int32_t StoredRolloutBucket(const std::string& text) {
    int32_t bucket = -1;
    return ParseRolloutBucket(text, bucket) ? bucket : -1;
}

int32_t KeepRolloutBucket(RolloutBucketStore& store, BucketSource& source) {
    int32_t bucket = 0;
    // Set first so the out value is written on every path.
    source = BucketSource::Stored;
    if (ParseRolloutBucket(store.Stored(), bucket)) return bucket;
    const int32_t drawn = store.Draw();
    store.Store(drawn);
    source = BucketSource::Drawn;
    // Reading back checks that the store kept the draw. A mismatch falls to the last bucket, which
    // meets bucket < percent under no partial percentage.
    if (ParseRolloutBucket(store.Stored(), bucket) && bucket == drawn) return bucket;
    source = BucketSource::Unstorable;
    return kRolloutBuckets - 1;
}

const char* BucketSourceText(BucketSource source) {
    switch (source) {
        case BucketSource::Stored: return "stored";
        case BucketSource::Drawn: return "drawn now";
        case BucketSource::Unstorable: break;
    }
    return "not storable: the last bucket";
}

bool RolloutNeedsBucket(const RolloutStage& stage) { return !stage.halted && stage.percent < kRolloutBuckets; }

RolloutVerdict DecideRollout(const RolloutStage& stage, int32_t bucket) {
    if (stage.halted) return RolloutVerdict::Halted;
    if (!RolloutNeedsBucket(stage)) return RolloutVerdict::Offered;
    // With percent 25, buckets 0 to 24 are offered and buckets 25 upward wait.
    return bucket < stage.percent ? RolloutVerdict::Offered : RolloutVerdict::NotYet;
}

std::string RolloutDecisionText(const RolloutStage& stage, int32_t bucket, const char* bucketFrom,
                                RolloutVerdict verdict) {
    std::string text;
    AppendKey(text, "RolloutPercent", stage.percentText, stage.percentValid, '0');
    text += ' ';
    AppendKey(text, "Halted", stage.haltedText, stage.haltedValid, '1');
    // A negative bucket means none was asked for, so this part is left out.
    if (bucket >= 0) {
        text += " RolloutBucket=";
        text += IntToStr(bucket);
        text += " (";
        text += bucketFrom;
        text += ')';
    }
    text += verdict == RolloutVerdict::Halted   ? ": halted, offered to nobody"
            : verdict == RolloutVerdict::NotYet ? ": not offered, the bucket is not below the percentage"
            : bucket >= 0                       ? ": offered, the bucket is below the percentage"
                                                : ": offered to every machine";
    return text;
}

}  // namespace kv
