/*
 * Binds the portable eligibility chain to the settings files beside the running agent and reports
 * its verdict. GetOkToPerformAU runs the chain over an InstalledFacts object, which reads each
 * setting when asked and records the rollout stage, bucket and bucket source it hands out. After
 * the chain, those records drive the rollout trace line. The free functions supply the re-ask,
 * valid-version and download-size facts.
 */
#include "autoupdate/eligibility_win.h"

#include <windows.h>

#include "autoupdate/agent_download.h"
#include "autoupdate/agent_trace.h"
#include "util/trace/trace_channel.h"
#include "autoupdate/eligibility.h"
#include "autoupdate/test_mode.h"
#include "inet/http_connect_win.h"
#include "package/agent_settings.h"
#include "util/crypto/random.h"
#include "util/files/file_exists.h"
#include "util/files/file_read.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "window/agent_state.h"

namespace kv {
namespace {

// The bucket in the installed settings beside the running agent.
class InstalledBucket final : public RolloutBucketStore {
public:
    std::string Stored() override { return RolloutBucketText(); }
    void Store(int32_t bucket) override { WriteRolloutBucket(bucket); }
    // KeepRolloutBucket stores this draw and reads it back, using it only when the stored text
    // parses to the same number.
    int32_t Draw() override { return int32_t(RandomRange64(0, kRolloutBuckets - 1)); }
};

// The chain's view of the settings files beside the running agent. The
// staged rollout's facts are kept for the trace of its decision.
class InstalledFacts final : public EligibilityFacts {
public:
    // The kv:: qualification reaches the namespace functions; unqualified, the call would resolve
    // to this class's own override and recurse.
    int32_t VersionOriginal() override { return kv::VersionOriginal(); }
    int32_t VersionNew() override { return kv::VersionNew(); }
    int32_t StampOriginal() override { return kv::StampOriginal(); }
    int32_t StampNew() override { return kv::StampNew(); }
    bool ReAskDue() override { return kv::ReAskDue(); }
    bool CheckRequested() override { return AgentTestCycleState() == TestCycleServing; }
    bool ValidVersionOK() override { return kv::ValidVersionOK(); }
    bool DownloadSizeOK() override { return kv::DownloadSizeOK(DownloadURL_UPDATE(), NameOfUpdateFile(), NameOfInformFile()); }
    RolloutStage Rollout() override {
        // Records that the rollout test was reached and keeps the stage, so TraceRollout can
        // rebuild the verdict after the chain.
        rolloutRead = true;
        return stage = ReadRolloutStage(RolloutPercentText(), HaltedText());
    }
    int32_t RolloutBucket() override {
        InstalledBucket store;
        bucket = KeepRolloutBucket(store, bucketSource);
        return bucket;
    }

    bool rolloutRead = false;
    RolloutStage stage;
    // Stays -1 when the stage needs no bucket, which makes the trace leave the bucket out and lets
    // DecideRollout see the same value the chain saw.
    int32_t bucket = -1;  // not read
    BucketSource bucketSource = BucketSource::Stored;
};

// "<pid> Rollout RolloutPercent=25 Halted=0 RolloutBucket=40 (stored): ..."
// on the trace channel and in the run log, for information that uses the
// staged rollout.
void TraceRollout(const InstalledFacts& facts) {
    // No trace when the chain stopped before the rollout test, or when the information carries
    // neither rollout key.
    if (!facts.rolloutRead || (facts.stage.percentText.empty() && facts.stage.haltedText.empty())) return;
    const std::string text = RolloutDecisionText(facts.stage, facts.bucket, BucketSourceText(facts.bucketSource),
                                                 DecideRollout(facts.stage, facts.bucket));
    NoteAgentLine("Rollout " + text);
}

}  // namespace

bool GetOkToPerformAU(bool infoFetched, int32_t& code, std::string& reason) {
    InstalledFacts facts;
    code = RunEligibilityChain(infoFetched, facts);
    reason = EligibilityReason(code);
    // Runs after the chain, since only then has InstalledFacts recorded what the rollout test
    // read.
    TraceRollout(facts);
    const std::string codeText = IntToStr(code);
    TraceProcessLine({"GetOkToPerformAU=", codeText});
    LogLine(Concat({"GetOkToPerformAU = ", codeText, " - ", reason}));
    return code == EligibilityOK;
}

bool ReAskDue() { return ReAskDueAt(NowSeconds(), ReAskSecondsLast(), ReAskSecondsInterval()); }

bool ValidVersionOK() { return ValidVersionListed(ValidVersions(), VersionOriginal()); }

bool DownloadSizeOK(const std::string& base, const std::string& updateFile, const std::string& informFile) {
    const SizeTarget target =
        SizeTargetFor(AutoInform(), updateFile, SizeOfUpdateFile(), informFile, SizeOfInformFile());
    const bool testMode = CheckTestMode(false);
    const std::string folder = testMode ? TestModeFolder() : base;
    std::string place = FolderSource(folder, target.name);
    // The whole size: an update of more than 2 GiB in a folder is no
    // negative number.
    int64_t actual = -1;
    // A local file wins, and the server is asked only outside test mode when connected. Otherwise
    // actual stays -1, so an expected size of 100 bytes or more fails.
    if (!folder.empty() && FileExists(place)) {
        actual = FileSizeByName(place);
    } else if (!testMode && InternetConnected()) {
        // place is replaced so that the failure log shows the server address actually asked.
        place = ServerSource(base, target.name);
        actual = HTTP_GetFileSize(place);
    }
    const bool ok = SizeWithinTolerance(actual, target.expected);
    if (!ok) {
        LogLine("  InfoSize=" + IntToStr(target.expected));
        LogLine("  HttpSize=" + IntToStr(actual));
        LogLine("  URL=" + place);
    }
    return ok;
}

}  // namespace kv
