#pragma once
// The publisher's update information file (".info"): what an installed
// agent downloads at every probe to learn of a new release. Made from the
// release itself, so that the name, the size and the version it announces
// are those of the files being published.
#include <cstdint>
#include <string>
#include <vector>

namespace kv::pack {

// The shut-down methods an agent knows, exactly as the ".info" spells them.
extern const char* const kShutDownMethods[5];
// Whether `method` is one of them (exact case, as the agent compares).
bool IsShutDownMethod(const std::string& method);

// What the publisher asks for; see "kvpack update-info --help".
struct UpdateInfoSpec {
    std::string outputPath;
    // Exactly one of the two: an update setup to install, or an inform
    // page (a token text) to show.
    std::string setupPath;
    std::string informPath;
    std::string version;  // "a.b.c.d", see release_version.h
    std::string url;      // where the setup (or the inform page) is published
    std::string programName;
    std::string runningProcess;  // folder variables allowed: "<InstallDir>\App.exe"
    std::string shutDownMethod = "Using WM_CLOSE";
    std::vector<std::string> validVersions;  // "a.b.c.d" each; empty: any
    bool confirmDownload = false;
    bool confirmDownloadForce = false;
    bool confirmInstall = false;
    bool confirmInstallForce = false;
    bool background = false;
    bool restart = false;
    bool informFinish = false;
    bool removeStartUpShortcut = false;
    bool removeCheckShortcut = false;
    std::string informUrl;  // the inform dialog's download address
    int informWidth = 0;    // 0: the agent's default
    int informHeight = 0;
    // The staged rollout: RolloutPercent written only when given (0..100);
    // Halted=1 with `halted`.
    bool haveRolloutPercent = false;
    int32_t rolloutPercent = 100;
    bool halted = false;
    bool haveStamp = false;
    int32_t stamp = 0;
    // A ".info" published before: the new version must be above its own.
    std::string previousPath;
    // A private key (PEM): the ".info" gets its ".sig" beside it.
    std::string keyPath;
};

// A stamp that no earlier one equals: seconds since 2000-01-01 UTC (fits
// the agent's 32 bits until 2068).
int32_t FreshStamp();

// The ".info" text the agent reads; false with `error` when the input is
// inconsistent (a missing file, a version that is not one, a method the
// agent does not know, a version not above the previous one, ...).
bool MakeUpdateInfo(const UpdateInfoSpec& spec, std::string& text, std::string& error);

// Writes spec.outputPath (and its ".sig" with a key), each under a
// temporary name renamed when complete; on failure nothing is written.
bool WriteUpdateInfo(const UpdateInfoSpec& spec, std::string& error);

}  // namespace kv::pack
