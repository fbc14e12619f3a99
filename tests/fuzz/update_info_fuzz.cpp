// The versions, stamps, valid versions, sizes and staged rollout of a
// downloaded ".info" against the installed ".original", and the decision
// the agent makes from them. The input is one settings text holding both files' sections;
// every number must read as a plain decimal 64-bit number or not at all,
// and the decision must follow from the values read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "autoupdate/eligibility.h"
#include "autoupdate/rollout.h"
#include "fuzz_check.h"
#include "package/agent_settings.h"
#include "settings_text.h"
#include "util/text/version_text.h"

namespace {

// A setting read as the agent reads it, checked against the reference.
int64_t Number(const std::string& text, int64_t def) {
    int64_t expected = def;
    const bool valid = kv::fuzz::ReferenceNumber(text, expected);
    int64_t got = -12345;
    FUZZ_CHECK(kv::TrySettingNumber(text, got) == valid);
    if (valid) FUZZ_CHECK(got == expected);
    const int64_t value = kv::SettingNumber(text, def);
    FUZZ_CHECK(value == (valid ? expected : def));
    return value;
}

int32_t Low32(int64_t value) {
    const uint32_t low = uint32_t(uint64_t(value));
    int32_t out;
    std::memcpy(&out, &low, sizeof out);
    FUZZ_CHECK(kv::LowInt32(value) == out);
    return out;
}

// The installed version is one of the comma-separated texts, exactly.
bool ReferenceListed(const std::string& list, int32_t version) {
    if (list.empty()) return true;
    const std::string wanted = std::to_string(version);
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        if (list.substr(start, comma == std::string::npos ? std::string::npos : comma - start) == wanted) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

// The rollout keys as the rules promise to read them: RolloutPercent a
// whole number 0..100 (else 0, nothing for 100), Halted off only for
// nothing or "0".
kv::RolloutStage ReferenceStage(const std::string& percent, const std::string& halted) {
    kv::RolloutStage stage;
    int64_t n = 0;
    stage.percentValid = percent.empty() || (kv::fuzz::ReferenceNumber(percent, n) && n >= 0 && n <= 100);
    stage.percent = percent.empty() ? 100 : stage.percentValid ? int32_t(n) : 0;
    stage.halted = !(halted.empty() || halted == "0");
    stage.haltedValid = halted.empty() || halted == "0" || halted == "1";
    return stage;
}

// The facts as read, recording which the chain asked for.
struct Facts final : kv::EligibilityFacts {
    int32_t versionOriginal = 0, versionNew = 0, stampOriginal = 0, stampNew = 0;
    bool reAskDue = false, requested = false, validVersion = false, sizeOK = false;
    kv::RolloutStage stage;
    int32_t bucket = 0;
    bool bucketAsked = false, sizeAsked = false;
    int32_t VersionOriginal() override { return versionOriginal; }
    int32_t VersionNew() override { return versionNew; }
    int32_t StampOriginal() override { return stampOriginal; }
    int32_t StampNew() override { return stampNew; }
    bool ReAskDue() override { return reAskDue; }
    bool CheckRequested() override { return requested; }
    bool ValidVersionOK() override { return validVersion; }
    bool DownloadSizeOK() override {
        sizeAsked = true;
        return sizeOK;
    }
    kv::RolloutStage Rollout() override { return stage; }
    int32_t RolloutBucket() override {
        bucketAsked = true;
        return bucket;
    }
};

int32_t ExpectedCode(bool fetched, const Facts& f) {
    if (!fetched) return kv::EligibilityNoInfo;
    if (f.versionOriginal <= 0) return kv::EligibilityNoOriginal;
    if (f.stampNew == f.stampOriginal && !f.reAskDue && !f.requested) return kv::EligibilityTooEarly;
    if (f.versionNew <= f.versionOriginal) return kv::EligibilityNotNewer;
    if (!f.validVersion) return kv::EligibilityVersionInvalid;
    if (f.stage.halted) return kv::EligibilityHalted;
    if (f.stage.percent < 100 && f.bucket >= f.stage.percent) return kv::EligibilityNotYetOffered;
    if (!f.sizeOK) return kv::EligibilitySizeWrong;
    return kv::EligibilityOK;
}

// A version text in its padded form: `count` numbers of at least `width`
// digits, joined by dots.
void CheckVersionText(const std::string& text, int width, int count) {
    const std::string padded = kv::NormalizeVersion(text, width, count);
    size_t parts = 0, start = 0;
    while (count > 0 && start <= padded.size()) {
        size_t dot = padded.find('.', start);
        if (dot == std::string::npos) dot = padded.size();
        const std::string part = padded.substr(start, dot - start);
        FUZZ_CHECK(!part.empty() && part.size() >= size_t(width));
        FUZZ_CHECK(part.find_first_not_of("0123456789") == std::string::npos);
        ++parts;
        start = dot + 1;
    }
    FUZZ_CHECK(parts == size_t(count));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kv::fuzz::IniText ini(text);
    const auto info = [&ini](const char* section, const char* key) { return ini.Value(section, key, ""); };

    Facts f;
    f.versionNew = Low32(Number(info("NewSetup", "VersionNew"), 0));
    f.stampNew = Low32(Number(info("NewSetup", "Stamp"), 0));
    f.versionOriginal = Low32(Number(info("OriginalSetup", "VersionOriginal"), 0));
    f.stampOriginal = Low32(Number(info("OriginalSetup", "Stamp"), 0));

    const std::string valid = info("NewSetup", "ValidVersions");
    f.validVersion = kv::ValidVersionListed(valid, f.versionOriginal);
    FUZZ_CHECK(f.validVersion == ReferenceListed(valid, f.versionOriginal));

    const int64_t interval = Number(info("OriginalSetup", "ReAskSecondsInterval"), 0);
    const int64_t last = Number(info("OriginalSetup", "ReAskSecondsLast"), 0);
    const int64_t now = Number(info("OriginalSetup", "ProbeSecondsLast"), 0);
    f.reAskDue = kv::ReAskDueAt(now, last, interval);
    FUZZ_CHECK(f.reAskDue == (interval > 0 && __int128(now) > __int128(last) + interval));

    const kv::SizeTarget target =
        kv::SizeTargetFor(Number(info("General", "AutoInform"), 0), info("NewSetup", "NameOfUpdateFile"),
                          Number(info("NewSetup", "SizeOfUpdateFile"), 0), info("AutoInform", "NameOfInformFile"),
                          Number(info("AutoInform", "SizeOfInformFile"), 0));
    FUZZ_CHECK(target.name.find_first_of("\\/") == std::string::npos);
    // The file found on disk: its size is the input's, or the announced
    // one shifted by what the stamp says.
    const int64_t found =
        f.stampNew % 2 == 0 ? int64_t(size) : int64_t(uint64_t(target.expected) + uint64_t(int64_t(f.stampNew)));
    f.sizeOK = kv::SizeWithinTolerance(found, target.expected);
    const __int128 distance = __int128(found) - target.expected;
    FUZZ_CHECK(f.sizeOK == (distance > -100 && distance < 100));
    FUZZ_CHECK(f.sizeOK == kv::SizeWithinTolerance(target.expected, found));

    // The staged rollout: the keys as read, and the bucket stored (an
    // unreadable one is drawn; here, the input's size stands for the draw).
    const std::string percent = info("NewSetup", "RolloutPercent");
    const std::string halted = info("NewSetup", "Halted");
    f.stage = kv::ReadRolloutStage(percent, halted);
    const kv::RolloutStage expected = ReferenceStage(percent, halted);
    FUZZ_CHECK(f.stage.percent == expected.percent && f.stage.percentValid == expected.percentValid);
    FUZZ_CHECK(f.stage.halted == expected.halted && f.stage.haltedValid == expected.haltedValid);
    FUZZ_CHECK(f.stage.percent >= 0 && f.stage.percent <= 100);
    const std::string stored = info("OriginalSetup", "RolloutBucket");
    int64_t storedNumber = 0;
    const bool storedValid = kv::fuzz::ReferenceNumber(stored, storedNumber) && storedNumber >= 0 && storedNumber < 100;
    f.bucket = storedValid ? int32_t(storedNumber) : int32_t(size % 100);
    FUZZ_CHECK(kv::StoredRolloutBucket(stored) == (storedValid ? f.bucket : -1));
    const kv::RolloutVerdict verdict = kv::DecideRollout(f.stage, f.bucket);
    FUZZ_CHECK((verdict == kv::RolloutVerdict::Halted) == f.stage.halted);
    FUZZ_CHECK((verdict == kv::RolloutVerdict::Offered) == (!f.stage.halted && f.bucket < f.stage.percent));
    FUZZ_CHECK(!kv::RolloutDecisionText(f.stage, f.bucket, "stored", verdict).empty());

    f.requested = f.versionNew % 3 == 0;
    for (const bool fetched : {false, true}) {
        f.bucketAsked = f.sizeAsked = false;
        const int32_t code = kv::RunEligibilityChain(fetched, f);
        FUZZ_CHECK(code == ExpectedCode(fetched, f));
        FUZZ_CHECK(!kv::EligibilityReason(code).empty());
        // A release held back is never asked for its size, and a bucket is
        // read only for a stage that needs one.
        if (code == kv::EligibilityHalted || code == kv::EligibilityNotYetOffered) FUZZ_CHECK(!f.sizeAsked);
        if (f.bucketAsked) FUZZ_CHECK(kv::RolloutNeedsBucket(f.stage));
    }

    // Version texts as a product's version resource spells them.
    const std::string version = info("NewSetup", "VersionNew");
    for (const int width : {0, 1, 4})
        for (const int count : {0, 1, 4}) CheckVersionText(version, width, count);
    return 0;
}
