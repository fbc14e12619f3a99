#pragma once
// What a release puts into the product's folder, shared by the first
// installation and the update: the product's files, the agent program the
// stub wrote beside the engine, the engine itself as the uninstaller, the
// installation record and (first installation only) the agent's
// ".original".
#include <cstdint>
#include <string>
#include <vector>

#include "engine_run.h"
#include "file_swap.h"
#include "install_ini.h"
#include "install_record.h"

namespace sampleengine {

// The agent a package installs: the program the stub wrote beside the
// engine and the update information file it fetches; both empty when the
// package installs no agent.
struct PackageAgent {
    std::string program;
    std::string infoFile;
};

// Reads the agent's names from the package that started the engine (its
// update settings, as kvpack wrote them); false with `error` when the
// package installs an agent that is not beside the engine.
bool ReadPackageAgent(const std::string& originExe, const std::string& engineFolder, PackageAgent& agent,
                      std::string& error);

// The start of an installation or an update: the package's install.ini
// and agent read and checked, the log and the window told what runs
// ("install", "Setup", "Installing"). False, the reason logged, when the
// package is not usable.
bool StartRelease(EngineRun& run, const char* logWhat, const char* titleWhat, const char* captionWhat, InstallIni& ini,
                  PackageAgent& agent);

// The ".original" of a first installation into `target`.
std::string OriginalText(const InstallIni& ini, const std::string& target);

// The files of the release for the record `record`: the product's files
// from the engine's folder, then the agent, the uninstaller and the
// record.
std::vector<ReleaseFile> ReleaseFilesOf(const InstallIni& ini, const InstallRecord& record,
                                        const std::string& engineFolder, const std::string& enginePath);

// The files of an earlier record that the new release does not replace,
// except the engine's log, which stays.
std::vector<std::string> RetiredFiles(const InstallRecord& before, const InstallRecord& after);

// Kilobytes of the installed files, for the uninstall entry.
uint32_t SizeInKb(uint64_t bytes);

}  // namespace sampleengine
