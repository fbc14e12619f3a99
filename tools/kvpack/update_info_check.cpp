/*
 * Reads a published ".info" as text and reports, line by line, what an installed agent with the
 * given version, stamp, bucket and request flag would decide about it, returning 0, 1 or 2.
 * CheckUpdateInfo parses the installed version, reads the information file and an optional public
 * key, then wraps the parsed settings in InfoFacts. InfoFacts answers the eligibility questions
 * from the [NewSetup], [General] and [AutoInform] sections and from the caller's spec. The setup
 * or inform page is looked for in the information file's folder, and its size and, with a key,
 * both signatures feed the outcome. The eligibility chain's code decides first, and the collected
 * stops can still turn a go-ahead into 1.
 */
#include "kvpack/update_info_check.h"

#include <memory>

#include "autoupdate/eligibility.h"
#include "kvpack/ini_text.h"
#include "kvpack/input_file.h"
#include "kvpack/release_version.h"
#include "kvpack/sign_command.h"
#include "kvpack/signing.h"
#include "kvpack/update_info.h"
#include "package/file_source.h"
#include "package/signed_file.h"
#include "util/text/path_text.h"
#include "util/crypto/signature.h"

namespace kv::pack {
namespace {

// The settings an agent reads, with the installed side given.
class InfoFacts final : public EligibilityFacts {
public:
    // Holds references to `info` and `spec`, so an InfoFacts must not outlive either. `actualSize`
    // is the byte count of the file found beside the .info, or -1 when none was found.
    InfoFacts(const IniText& info, const InfoCheckSpec& spec, int32_t installed, int64_t actualSize)
        : info_(info), spec_(spec), installed_(installed), actualSize_(actualSize) {}
    int32_t VersionOriginal() override { return installed_; }
    // A missing VersionNew reads as 0, and the 64-bit number read from the text is narrowed to
    // int32_t.
    int32_t VersionNew() override { return int32_t(info_.Number("NewSetup", "VersionNew", 0)); }
    int32_t StampOriginal() override { return spec_.installedStamp; }
    int32_t StampNew() override { return int32_t(info_.Number("NewSetup", "Stamp", 0)); }
    // A fresh installation has made no offer yet.
    bool ReAskDue() override { return false; }
    bool CheckRequested() override { return spec_.requested; }
    // Which installed versions the release applies to comes only from ValidVersions, compared with
    // the version parsed from --installed.
    bool ValidVersionOK() override { return ValidVersionListed(info_.Get("NewSetup", "ValidVersions"), installed_); }
    // With actualSize -1 (no file found), the announced size is compared with -1; the tolerance
    // itself is SizeWithinTolerance's rule.
    bool DownloadSizeOK() override { return SizeWithinTolerance(actualSize_, Target().expected); }
    RolloutStage Rollout() override {
        return ReadRolloutStage(info_.Get("NewSetup", "RolloutPercent"), info_.Get("NewSetup", "Halted"));
    }
    // The bucket from the check spec, 0 unless the caller set one.
    int32_t RolloutBucket() override { return spec_.bucket; }

    // AutoInform chooses which name and size are announced: those of the update file for an
    // update, those of the inform file for an inform page. Missing numbers read as 0.
    // CheckUpdateInfo also calls this before the real size is known.
    SizeTarget Target() const {
        return SizeTargetFor(info_.Number("General", "AutoInform", 0), info_.Get("NewSetup", "NameOfUpdateFile"),
                             info_.Number("NewSetup", "SizeOfUpdateFile", 0),
                             info_.Get("AutoInform", "NameOfInformFile"),
                             info_.Number("AutoInform", "SizeOfInformFile", 0));
    }

private:
    const IniText& info_;
    const InfoCheckSpec& spec_;
    int32_t installed_;
    int64_t actualSize_;
};

// Returns -1 when the file cannot be opened, so a missing file stays distinct from an empty one of
// size 0.
int64_t SizeOf(const std::string& path) {
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    return src ? int64_t(src->Size()) : -1;
}

// "good", or what is wrong, for FILE.sig beside FILE.
std::string SignatureState(const std::string& path, const std::string& xy) {
    std::string signature, why;
    // Any read failure, not only absence, reports "missing", and the reason in `why` is dropped.
    if (!ReadWholeFile(SignaturePathFor(path), signature, why)) return "missing";
    // A wrong length is refused before any verification, so CheckFileSignature only sees
    // signatures of kSignatureBytes.
    if (signature.size() != kSignatureBytes) return "not a 64-byte signature";
    if (!CheckFileSignature(path, signature, xy, why)) return "bad (" + why + ")";
    return "good";
}

std::string VersionText(int64_t number) {
    // Only numbers from 1 to INT32_MAX are spelled as a version followed by the number. Zero,
    // negatives and larger values print as bare numbers, so a missing VersionNew shows as 0.
    return number > 0 && number <= INT32_MAX ? ReleaseVersionText(int32_t(number)) + " (" + std::to_string(number) + ")"
                                             : std::to_string(number);
}

// Which machines the stage reaches.
std::string RolloutReach(const RolloutStage& stage) {
    if (stage.halted) return "halted, offered to no machine";
    // Halted is tested first, so a halted stage at 100 percent still reads as offered to no
    // machine.
    if (stage.percent >= kRolloutBuckets) return "offered to every machine";
    if (stage.percent == 0) return "offered to no machine yet";
    // Buckets below the percent are reached: percent 30 reads "buckets 0 to 29 (30%)".
    return "offered to the machines with buckets 0 to " + std::to_string(stage.percent - 1) + " (" +
           std::to_string(stage.percent) + "%)";
}

}  // namespace

int CheckUpdateInfo(const InfoCheckSpec& spec, std::string& report, std::string& error) {
    report.clear();
    int32_t installed = 0;
    // The installed version is checked first. An empty --installed gets its own message because
    // --check needs it, and status 2 marks unusable input.
    if (!ParseReleaseVersion(spec.installedVersion, installed)) {
        error = spec.installedVersion.empty() ? "--installed VERSION is required with --check"
                                              : "--installed \"" + spec.installedVersion + "\" is not a version";
        return 2;
    }
    std::string bytes;
    // ReadWholeFile fills `error` itself on failure.
    if (!ReadWholeFile(spec.infoPath, bytes, error)) return 2;
    std::string xy;
    // The key is read only when given. Otherwise `xy` stays empty, and it is used only inside the
    // keyPath branch below.
    if (!spec.keyPath.empty() && !ReadPublicKeyFile(spec.keyPath, xy, error)) return 2;

    const IniText info(bytes);
    const std::string folder = InputFolderOf(spec.infoPath);
    const bool inform = info.Number("General", "AutoInform", 0) == 1;
    const std::string base = info.Get("NewSetup", "DownloadURL_UPDATE");
    // This first InfoFacts, with size -1, only yields the target name, because the size to look up
    // depends on that name. `facts` below carries the size actually found.
    InfoFacts probe(info, spec, installed, -1);
    const SizeTarget target = probe.Target();
    const std::string filePath = folder + target.name;
    // When no name is announced, no file is looked up and the size stays -1, as for a missing
    // file.
    const int64_t actual = target.name.empty() ? -1 : SizeOf(filePath);
    InfoFacts facts(info, spec, installed, actual);

    report += spec.infoPath + ": " + (inform ? "inform page" : "update") + " " +
              VersionText(info.Number("NewSetup", "VersionNew", 0)) + ", stamp " +
              std::to_string(facts.StampNew()) + ", from " + (base.empty() ? "(no address)" : base) + "\n";
    report += std::string(inform ? "inform page: " : "setup: ") + (target.name.empty() ? "(none)" : target.name) +
              ", " + std::to_string(target.expected) + " bytes announced, " +
              (actual < 0 ? "not found beside the information file" : std::to_string(actual) + " bytes found") + "\n";

    // An empty .info is never usable. With a key, its signature must also read "good".
    bool infoUsable = !bytes.empty();
    std::string stops;  // what would stop the agent after a decision of 6
    // Joins the reasons with "; " so that the final "but:" line lists every one of them.
    const auto stop = [&stops](const std::string& why) { stops += (stops.empty() ? "" : "; ") + why; };
    if (!spec.keyPath.empty()) {
        const std::string infoSig = SignatureState(spec.infoPath, xy);
        // Without a file found, its signature is not checked, yet that "not checked" state still
        // adds a stop below.
        const std::string fileSig = actual < 0 ? "not checked" : SignatureState(filePath, xy);
        report += "signatures: information file " + infoSig + ", " + (inform ? "inform page " : "setup ") + fileSig +
                  "\n";
        infoUsable = infoUsable && infoSig == "good";
        if (fileSig != "good") stop("the agent refuses the " + std::string(inform ? "inform page" : "setup") +
                                    " (Bad Signature!)");
    }
    if (base.empty() || target.name.empty()) stop("no address or file name: the agent does nothing");
    const std::string method = info.Get("NewSetup", "ShutDownMethod");
    // The shut-down method is checked only for updates. An unknown method only adds a warning and
    // never a stop.
    if (!inform && !IsShutDownMethod(method))
        report += "warning: ShutDownMethod \"" + method + "\" is no method: the product is not shut down\n";

    const RolloutStage stage = facts.Rollout();
    // The rollout line appears only when RolloutPercent or Halted is present. The bucket is passed
    // only when the stage needs one, and -1 otherwise.
    if (!stage.percentText.empty() || !stage.haltedText.empty())
        report += "rollout: " + RolloutReach(stage) + "; " +
                  RolloutDecisionText(stage, RolloutNeedsBucket(stage) ? spec.bucket : -1, "given",
                                      DecideRollout(stage, spec.bucket)) +
                  "\n";

    // infoUsable goes into the chain itself, so an empty or badly signed .info changes the code,
    // while problems with the setup or page only land in `stops`.
    const int32_t code = RunEligibilityChain(infoUsable, facts);
    report += "an agent at " + VersionText(installed) + " with stamp " + std::to_string(spec.installedStamp) +
              ", bucket " + std::to_string(spec.bucket) + ", " +
              (spec.requested ? "on a requested check" : "at a timed probe") + ": GetOkToPerformAU = " +
              std::to_string(code) + " - " + EligibilityReason(code) + "\n";
    // Any code but EligibilityOK returns 1 at once. Stops are reported only after a go-ahead,
    // where they still make the result 1.
    if (code != EligibilityOK) return 1;
    if (!stops.empty()) {
        report += "but: " + stops + "\n";
        return 1;
    }
    report += inform ? "it shows the inform page\n" : "it installs the update\n";
    return 0;
}

}  // namespace kv::pack
