/*
 * Decides whether an update or inform page is due by running fixed tests in order over an
 * EligibilityFacts source, then maps the resulting code to its logged reason. Each fact is asked
 * for only when its test is reached. The helpers below turn plain values into the re-ask,
 * valid-version and size facts for the platform layer.
 */
#include "autoupdate/eligibility.h"

#include <limits>

#include "util/text/path_text.h"
#include "util/text/text_numbers.h"

namespace kv {

namespace {

// Reason n belongs to code n.
const char* const kReasons[] = {"Error downloading .INFO file",
                                "Error reading .ORIGINAL file",
                                "Too early for retesting",
                                "New version is not higher then old version",
                                "\"Valid for version\" mismatch",
                                "Download file size error",
                                "OK",
                                "Update halted by its publisher",
                                "Not offered to this machine yet (staged rollout)"};
// Keeps the table and the codes in step, so the range check in EligibilityReason is enough to keep
// indexing inside the array.
static_assert(sizeof(kReasons) / sizeof(kReasons[0]) == EligibilityNotYetOffered + 1, "a reason for each code");

}  // namespace

std::string EligibilityReason(int32_t code) {
    if (code < EligibilityNoInfo || code > EligibilityNotYetOffered) return std::string();
    return kReasons[code];
}

int32_t RunEligibilityChain(bool infoFetched, EligibilityFacts& facts) {
    // The code names the test being run. Each pass moves it to the next test's code and a failure
    // leaves it in place, so every later step's condition on the code fails.
    int32_t code = EligibilityNoInfo;
    if (infoFetched) code = EligibilityNoOriginal;
    if (code == EligibilityNoOriginal && facts.VersionOriginal() > 0) code = EligibilityTooEarly;
    if (code == EligibilityTooEarly &&
        (facts.StampNew() != facts.StampOriginal() || facts.ReAskDue() || facts.CheckRequested()))
        code = EligibilityNotNewer;
    if (code == EligibilityNotNewer && facts.VersionNew() > facts.VersionOriginal()) code = EligibilityVersionInvalid;
    if (code == EligibilityVersionInvalid && facts.ValidVersionOK()) code = EligibilitySizeWrong;
    // Halted or NotYet moves the code to 7 or 8, so the size test below never runs and the file is
    // never measured.
    if (code == EligibilitySizeWrong) {
        const RolloutStage stage = facts.Rollout();
        const int32_t bucket = RolloutNeedsBucket(stage) ? facts.RolloutBucket() : -1;
        const RolloutVerdict verdict = DecideRollout(stage, bucket);
        if (verdict == RolloutVerdict::Halted) code = EligibilityHalted;
        if (verdict == RolloutVerdict::NotYet) code = EligibilityNotYetOffered;
    }
    if (code == EligibilitySizeWrong && facts.DownloadSizeOK()) code = EligibilityOK;
    return code;
}

bool ReAskDueAt(int64_t now, int64_t reAskLast, int64_t reAskInterval) {
    if (reAskInterval <= 0) return false;
    // last + interval beyond the range: that moment never comes.
    if (reAskLast > std::numeric_limits<int64_t>::max() - reAskInterval) return false;
    // Strictly after: with last 1000 and interval 3600, now 4601 is due and 4600 is not.
    return now > reAskLast + reAskInterval;
}

bool ValidVersionListed(const std::string& validVersions, int32_t versionOriginal) {
    if (validVersions.empty()) return true;
    const std::string version = IntToStr(versionOriginal);
    // Each entry between two commas, as it stands.
    for (size_t start = 0;;) {
        const size_t comma = validVersions.find(',', start);
        // With no comma left, comma - start wraps to a huge count that compare clamps to the
        // string's end, so the last entry is checked too.
        if (validVersions.compare(start, comma - start, version) == 0) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

SizeTarget SizeTargetFor(int64_t autoInform, const std::string& updateFile, int64_t updateSize,
                         const std::string& informFile, int64_t informSize) {
    SizeTarget target;
    // Only exactly 1 picks the inform file; any other value measures the update setup.
    const bool inform = autoInform == 1;
    target.name = ExtractFileName(inform ? informFile : updateFile);
    target.expected = inform ? informSize : updateSize;
    return target;
}

bool SizeWithinTolerance(int64_t actual, int64_t expected) {
    // The distance in unsigned arithmetic: exact for any two values.
    const uint64_t distance = actual >= expected ? uint64_t(actual) - uint64_t(expected)
                                                 : uint64_t(expected) - uint64_t(actual);
    // With expected 1000, this accepts 901 through 1099 and rejects 1100.
    return distance < 100;
}

}  // namespace kv
