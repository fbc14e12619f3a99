#pragma once
// The decision after a probe: the chain of tests over the installed
// settings and the update information that says whether an update (or an
// inform page) is due, with the reason for the first test that failed.
// Portable: the settings come through EligibilityFacts.
#include <cstdint>
#include <string>

#include "autoupdate/rollout.h"

namespace kv {

// The verdict codes; each names the test that stopped the chain, 6 = all
// passed. The staged rollout's test runs between the valid-version test
// and the size test (so that a release held back is not even asked for
// its size) and has the codes after 6, which older readers never saw.
enum EligibilityCode : int32_t {
    EligibilityNoInfo = 0,          // the information file was not fetched
    EligibilityNoOriginal = 1,      // VersionOriginal is 0 or less
    EligibilityTooEarly = 2,        // same stamp, no re-ask due, not requested
    EligibilityNotNewer = 3,        // VersionNew is not above VersionOriginal
    EligibilityVersionInvalid = 4,  // the installed version is not in ValidVersions
    EligibilitySizeWrong = 5,       // the file to fetch has another size
    EligibilityOK = 6,
    EligibilityHalted = 7,          // the publisher halted the release
    EligibilityNotYetOffered = 8,   // the bucket is not below RolloutPercent
};

// The reason of a code ("OK" for 6); empty for a code outside 0..8.
std::string EligibilityReason(int32_t code);

// What the tests read, each at the moment its test runs: a test that does
// not run reads nothing.
class EligibilityFacts {
public:
    virtual ~EligibilityFacts() = default;
    virtual int32_t VersionOriginal() = 0;
    virtual int32_t VersionNew() = 0;
    virtual int32_t StampOriginal() = 0;
    virtual int32_t StampNew() = 0;
    virtual bool ReAskDue() = 0;
    // The check was requested by another program and is served now.
    virtual bool CheckRequested() = 0;
    virtual bool ValidVersionOK() = 0;
    virtual bool DownloadSizeOK() = 0;
    // RolloutPercent and Halted of the update information.
    virtual RolloutStage Rollout() = 0;
    // This machine's bucket (0..99); asked only when the stage needs it.
    virtual int32_t RolloutBucket() = 0;
};

// Runs the chain: the code of the first test that failed, or 6.
int32_t RunEligibilityChain(bool infoFetched, EligibilityFacts& facts);

// The same offer is due again: the re-ask interval is positive and has
// passed since the last offer (now > last + interval; a sum beyond the
// 64-bit range is never reached).
bool ReAskDueAt(int64_t now, int64_t reAskLast, int64_t reAskInterval);

// The installed version may take the update: the list is empty, or
// "," + version + "," occurs in "," + list + "," exactly (a blank in the
// list hides the number next to it).
bool ValidVersionListed(const std::string& validVersions, int32_t versionOriginal);

// Which file the size test looks at, and the size it must have.
struct SizeTarget {
    std::string name;  // the file-name part only
    int64_t expected = 0;
};
// The update setup, or the inform file when the information announces an
// inform page (General AutoInform is 1).
SizeTarget SizeTargetFor(int64_t autoInform, const std::string& updateFile, int64_t updateSize,
                         const std::string& informFile, int64_t informSize);

// Sizes match when they differ by less than 100 bytes (without overflow
// for any two values).
bool SizeWithinTolerance(int64_t actual, int64_t expected);

}  // namespace kv
