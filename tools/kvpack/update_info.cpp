/*
 * Validates an update-info request and composes the INI ".info" text agents read, with CRLF line
 * ends. MakeUpdateInfo checks the options first, then the setup or inform file they name and, when
 * given, the previous .info, and only then writes the text. WriteUpdateInfo writes that text to a
 * temporary file and, with a key, signs that file and writes the signature beside it. It commits
 * the info before the signature.
 */
#include "kvpack/update_info.h"

#include <ctime>
#include <memory>

#include "autoupdate/rollout.h"
#include "kvpack/ini_text.h"
#include "kvpack/input_file.h"
#include "kvpack/output_file.h"
#include "kvpack/release_version.h"
#include "kvpack/sign_command.h"
#include "package/file_source.h"
#include "package/package_reader.h"
#include "package/signed_file.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace kv::pack {

// The exact texts written as ShutDownMethod. IsShutDownMethod compares with ==, so a different
// case, such as "using wm_close", is refused.
const char* const kShutDownMethods[5] = {"Issue a Message Box", "Using WM_CLOSE", "Using WM_QUIT",
                                         "Using Terminate Process", "Don't Shut Down"};

bool IsShutDownMethod(const std::string& method) {
    for (const char* m : kShutDownMethods)
        if (method == m) return true;
    return false;
}

namespace {

// Every line ends in CR LF, including the comment line and the section headers.
constexpr const char* kCrLf = "\r\n";

// A value goes on one line of the file.
bool OneLine(const char* what, const std::string& value, std::string& error) {
    // A CR or LF in a value would end its key's line and start a line of its own, so such a value
    // is refused.
    if (value.find_first_of("\r\n") == std::string::npos) return true;
    error = std::string(what) + " holds a line break";
    return false;
}

// The name goes into an address as it is: nothing that needs escaping.
bool AddressableName(const std::string& name, std::string& error) {
    // Refuses an empty name, "." and "..", and names holding a space or any of the listed
    // characters. For example, "setup 2.exe" is refused for its space.
    if (!name.empty() && name.find_first_of(" \"#%?&+<>\\^`{|}") == std::string::npos && name != "." &&
        name != "..")
        return true;
    error = "the file name \"" + name + "\" cannot stand in an address unescaped; rename the file";
    return false;
}

std::string Bit(bool b) { return b ? "1" : "0"; }

// Appends key=value and CRLF. Values are neither quoted nor escaped, which is why they are checked
// first.
void Key(std::string& text, const char* key, const std::string& value) { text += std::string(key) + "=" + value + kCrLf; }

// The size of an existing file; false with `error` when it cannot be read.
bool FileSize(const std::string& path, const char* what, uint64_t& size, std::string& error) {
    // The size must be from 1 to INT32_MAX bytes. An unopenable, empty or larger file is refused
    // with its own message.
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    if (!src) {
        error = std::string("cannot open the ") + what + " " + path;
        return false;
    }
    size = src->Size();
    if (size == 0 || size > uint64_t(INT32_MAX)) {
        error = std::string("the ") + what + " " + path + (size == 0 ? " is empty" : " is larger than an agent can announce");
        return false;
    }
    return true;
}

// An update setup the agent will take: a package that writes a working
// agent (its update settings name this ".info") and carries a token.
bool CheckSetup(const std::string& path, const std::string& infoName, std::string& error) {
    // Reads the package trailer, then compares only the file-name part of the info name it carries
    // with SameText against infoName.
    const TGFileInfo info(path);
    if (info.Trailer.Magic != kPackMagic) {
        error = path + " is not a setup package (made by kvpack)";
        return false;
    }
    const std::string carried = ExtractFileName(info.InfoFileName());
    // infoName is the output's own file name, so a setup built for "a.info" cannot be announced by
    // "b.info".
    if (!SameText(carried, infoName)) {
        error = path + " makes agents that fetch \"" + carried + "\", not \"" + infoName +
                "\": build it with --info-file " + infoName + " as the product's first setup";
        return false;
    }
    // An empty result means the package carries no token.
    if (info.UpdateToken(true).empty()) {
        error = path + " carries no update token (--update-token): every agent would refuse it";
        return false;
    }
    return true;
}

// A token text as kvpack --token-text writes it, plain or scrambled.
bool CheckInformFile(const std::string& path, std::string& error) {
    // Accepts the scrambled form by its 12-character prefix, or any text with at least four '|'
    // bytes; the count stops at four. This matches the x|token|a|b| framing MakeTokenText writes.
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    size_t bars = 0;
    for (size_t i = 0; i < bytes.size() && bars < 4; ++i)
        if (bytes[i] == '|') ++bars;
    if (bytes.compare(0, 12, "Scrambled=01") == 0 || bars == 4) return true;
    error = path + " is not a token text: make the inform page with kvpack --token-text";
    return false;
}

// Each entry is parsed to its packed number and must be below newVersion. Numbers are appended
// comma-separated, so two entries give "n1,n2" and none gives an empty list. Callers pass list
// empty.
bool ParseValidVersions(const std::vector<std::string>& versions, int32_t newVersion, std::string& list,
                        std::string& error) {
    for (const std::string& v : versions) {
        int32_t n = 0;
        if (!ParseReleaseVersion(v, n)) {
            error = "--valid-versions: \"" + v + "\" is not a version (a.b.c.d)";
            return false;
        }
        if (n >= newVersion) {
            error = "--valid-versions: " + v + " is not below the new version";
            return false;
        }
        list += (list.empty() ? "" : ",") + std::to_string(n);
    }
    return true;
}

// The previous ".info": the new one must announce a higher version and
// another stamp, or agents that took the previous one see nothing new.
bool CheckPrevious(const std::string& path, int32_t version, int32_t stamp, std::string& error) {
    // A missing or non-positive VersionNew counts as none. Versions compare as packed numbers, and
    // the stamp only has to differ, not increase.
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    const IniText previous(bytes);
    const int64_t before = previous.Number("NewSetup", "VersionNew", 0);
    if (before <= 0) {
        error = path + " announces no version (VersionNew)";
        return false;
    }
    if (int64_t(version) <= before) {
        error = "version " + ReleaseVersionText(version) + " is not above " + ReleaseVersionText(int32_t(before)) +
                ", which " + path + " announces";
        return false;
    }
    if (previous.Number("NewSetup", "Stamp", 0) == stamp) {
        error = "the stamp " + std::to_string(stamp) + " is the one " + path + " has";
        return false;
    }
    return true;
}

}  // namespace

// Seconds elapsed since kYear2000 in Unix time. A clock not past that instant gives 1, so the
// stamp is positive.
int32_t FreshStamp() {
    constexpr std::time_t kYear2000 = 946684800;
    const std::time_t now = std::time(nullptr);
    return now > kYear2000 ? int32_t(now - kYear2000) : 1;
}

// Cheap option checks run first and file reads last. text is assigned only after every check
// passes, so on false it keeps what it had.
bool MakeUpdateInfo(const UpdateInfoSpec& spec, std::string& text, std::string& error) {
    if (spec.outputPath.empty()) {
        error = "--out FILE.info is required";
        return false;
    }
    const bool inform = !spec.informPath.empty();
    // Exactly one of --setup and --inform: both given and neither given are refused alike.
    if (inform == !spec.setupPath.empty()) {
        error = "give either --setup (an update) or --inform (an inform page)";
        return false;
    }
    int32_t version = 0;
    if (!ParseReleaseVersion(spec.version, version)) {
        error = spec.version.empty() ? "--version is required"
                                     : "--version \"" + spec.version + "\" is not a version (a.b.c.d, numbers)";
        return false;
    }
    if (spec.url.empty()) {
        error = "--url (where the " + std::string(inform ? "inform page" : "setup") + " is published) is required";
        return false;
    }
    if (!OneLine("--url", spec.url, error) || !OneLine("--program-name", spec.programName, error) ||
        !OneLine("--running-process", spec.runningProcess, error) || !OneLine("--inform-url", spec.informUrl, error))
        return false;
    if (!inform && !IsShutDownMethod(spec.shutDownMethod)) {
        error = "--shutdown \"" + spec.shutDownMethod + "\" is no method an agent knows";
        return false;
    }
    // An inform page shuts nothing down. For an update, every method but "Don't Shut Down" needs
    // the process name.
    const bool shutsDown = !inform && spec.shutDownMethod != "Don't Shut Down";
    if (spec.runningProcess.empty() && (shutsDown || spec.restart)) {
        error = "--running-process is required to shut the product down or restart it";
        return false;
    }
    // A Force flag is refused unless its plain confirmation is also set.
    if ((spec.confirmDownloadForce && !spec.confirmDownload) || (spec.confirmInstallForce && !spec.confirmInstall)) {
        error = "a forced confirmation needs its confirmation";
        return false;
    }
    if (!spec.informUrl.empty() && !StartsWith("http://", spec.informUrl, true) &&
        !StartsWith("https://", spec.informUrl, true)) {
        error = "--inform-url must be an http:// or https:// address: agents open nothing else";
        return false;
    }
    if (spec.haveRolloutPercent && (spec.rolloutPercent < 0 || spec.rolloutPercent > kRolloutBuckets)) {
        error = "--rollout-percent " + std::to_string(spec.rolloutPercent) + " is not a percentage (0 to 100)";
        return false;
    }
    std::string validVersions;
    if (!ParseValidVersions(spec.validVersions, version, validVersions, error)) return false;
    // The stamp is settled before CheckPrevious, so a given --stamp equal to the previous one is
    // caught. Without --stamp, a fresh one comes from the clock.
    const int32_t stamp = spec.haveStamp ? spec.stamp : FreshStamp();
    if (!spec.previousPath.empty() && !CheckPrevious(spec.previousPath, version, stamp, error)) return false;

    const std::string& file = inform ? spec.informPath : spec.setupPath;
    const std::string name = ExtractFileName(file);
    uint64_t size = 0;
    // The published file's own name is what goes into NameOfUpdateFile or NameOfInformFile, so it
    // is checked before the file is opened.
    if (!AddressableName(name, error) || !FileSize(file, inform ? "inform page" : "setup", size, error)) return false;
    // An update is checked against the output's file name: the setup's agents must fetch this very
    // .info.
    if (inform ? !CheckInformFile(file, error) : !CheckSetup(file, ExtractFileName(spec.outputPath), error))
        return false;

    text = "; " + std::string(inform ? "Inform page" : "Update") + " " + spec.version + " (VersionNew " +
           std::to_string(version) + "), written by kvpack update-info" + kCrLf;
    text += std::string("[NewSetup]") + kCrLf;
    Key(text, "DownloadURL_UPDATE", spec.url);
    if (!inform) {
        Key(text, "NameOfUpdateFile", name);
        Key(text, "SizeOfUpdateFile", std::to_string(size));
    }
    Key(text, "VersionNew", std::to_string(version));
    Key(text, "Stamp", std::to_string(stamp));
    // ValidVersions is written even when empty. RolloutPercent and Halted are written only when
    // set.
    Key(text, "ValidVersions", validVersions);
    if (spec.haveRolloutPercent) Key(text, "RolloutPercent", std::to_string(spec.rolloutPercent));
    if (spec.halted) Key(text, "Halted", "1");
    Key(text, "ProgramName", spec.programName);
    if (!inform) {
        Key(text, "RunningProcess", spec.runningProcess);
        Key(text, "ShutDownMethod", spec.shutDownMethod);
        Key(text, "RestartProcess", Bit(spec.restart));
        Key(text, "RequestConfirmationBeforeDownload", Bit(spec.confirmDownload));
        Key(text, "RequestConfirmationBeforeDownloadForce", Bit(spec.confirmDownloadForce));
        Key(text, "RequestConfirmationBeforeInstall", Bit(spec.confirmInstall));
        Key(text, "RequestConfirmationBeforeInstallForce", Bit(spec.confirmInstallForce));
        Key(text, "BackgroundUpdate", Bit(spec.background));
        Key(text, "InformFinish", Bit(spec.informFinish));
        Key(text, "RemoveStartUpShortcut", Bit(spec.removeStartUpShortcut));
        Key(text, "RemoveCheckForNewUpdateShortcut", Bit(spec.removeCheckShortcut));
    }
    text += std::string("[General]") + kCrLf;
    // AutoInform is 1 for an inform page and 0 for an update. Only an inform page gets the
    // [AutoInform] section.
    Key(text, "AutoInform", Bit(inform));
    if (inform) {
        text += std::string("[AutoInform]") + kCrLf;
        Key(text, "NameOfInformFile", name);
        Key(text, "SizeOfInformFile", std::to_string(size));
        Key(text, "DownloadURL_INFORM", spec.informUrl);
        // Width and height are written only when positive, so 0 leaves them out.
        if (spec.informWidth > 0) Key(text, "AutoInformW", std::to_string(spec.informWidth));
        if (spec.informHeight > 0) Key(text, "AutoInformH", std::to_string(spec.informHeight));
    }
    return true;
}

// The signature is made over the closed temporary info file, so it covers exactly the bytes that
// are committed. Without a key, no signature file is made.
bool WriteUpdateInfo(const UpdateInfoSpec& spec, std::string& error) {
    std::string text;
    if (!MakeUpdateInfo(spec, text, error)) return false;
    TempOutput info(spec.outputPath);
    if (!info.Open(error) || !info.Write(text, error) || !info.Close(error)) return false;
    std::string signature;
    if (!spec.keyPath.empty() && !SignFile(info.TempPath(), spec.keyPath, signature, error)) return false;
    // Constructed even without a key, but opened, written and committed only with one.
    TempOutput sig(SignaturePathFor(spec.outputPath));
    if (!spec.keyPath.empty() && (!sig.Open(error) || !sig.Write(signature, error) || !sig.Close(error))) return false;
    if (!info.Commit(error)) return false;
    return spec.keyPath.empty() || sig.Commit(error);
}

}  // namespace kv::pack
