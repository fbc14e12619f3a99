/*
 * Builds what an installation or an update writes. StartRelease comes first: it reads install.ini
 * and the package's agent names and names the run in the log and the window. The InstallIni and
 * PackageAgent it fills are then used by the rest. ReleaseFilesOf lists each file either with a
 * source path or with its text inline, OriginalText makes the agent's settings text, and
 * RetiredFiles compares the old record with the new one.
 */
#include "release_files.h"

#include "engine_log.h"
#include "package/package_reader.h"
#include "package/unpack.h"
#include "util/files/file_exists.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace sampleengine {
namespace {

// An empty section is left out entirely, so no bare header is written; each pair becomes
// "key=value" with CR LF.
void Section(std::string& text, const char* name, const IniLines& lines) {
    if (lines.empty()) return;
    text += std::string("[") + name + "]\r\n";
    for (const auto& line : lines) text += line.first + "=" + line.second + "\r\n";
}

}  // namespace

bool ReadPackageAgent(const std::string& originExe, const std::string& engineFolder, PackageAgent& agent,
                      std::string& error) {
    // Reset first, so a package without an agent returns true with both names empty.
    agent = PackageAgent();
    const kv::TGFileInfo package(originExe);
    // Only a package that installs an agent or is an auto-update program needs the checks below.
    if (!package.InstallsAgent() && !package.IsAutoUpdateProgram()) return true;
    // Only the name part of the agent's path is kept; the program is looked up beside the engine.
    const std::string program = kv::ExtractFileName(package.AgentExeName());
    const std::string infoFile = package.InfoFileName();
    // Both names must be plain names, so neither can point outside the folder, and the program
    // must already exist beside the engine.
    if (!kv::IsPlainFileName(program) || !kv::IsPlainFileName(infoFile) || !kv::FileExists(engineFolder + "\\" + program)) {
        error = "the package installs an agent, but its program \"" + program + "\" is not beside the engine";
        return false;
    }
    agent.program = program;
    agent.infoFile = infoFile;
    return true;
}

bool StartRelease(EngineRun& run, const char* logWhat, const char* titleWhat, const char* captionWhat, InstallIni& ini,
                  PackageAgent& agent) {
    std::string error;
    if (!ReadInstallIni(run.engineFolder, ini, error)) {
        run.log.Failure(error);
        return false;
    }
    // The title, for example "Sample Notes 1.0", comes from install.ini, so that file is read
    // before the log or the window is told anything.
    const std::string title = ini.productName + " " + ini.version;
    run.log.Start(std::string(logWhat) + " " + title);
    run.window.SetTitle(title + " " + titleWhat);
    run.window.SetCaption(std::string(captionWhat) + " " + title);
    // Checked after the log has started, so a failure is logged under the run it belongs to.
    if (!ReadPackageAgent(run.options.originExe, run.engineFolder, agent, error)) {
        run.log.Failure(error);
        return false;
    }
    return true;
}

std::string OriginalText(const InstallIni& ini, const std::string& target) {
    std::string text = "; The installed version of " + ini.productName + ", read by its update agent.\r\n";
    text += "[OriginalSetup]\r\n";
    text += "ProbeSecondsInterval=" + std::to_string(ini.probeInterval) + "\r\n";
    text += "ReAskSecondsInterval=" + std::to_string(ini.reAskInterval) + "\r\n";
    text += "VersionOriginal=" + std::to_string(ini.versionNumber) + "\r\n";
    text += "Stamp=0\r\n";
    text += "ProgramName=" + ini.productName + "\r\n";
    text += "[Directories]\r\nTargetDir=" + target + "\r\nSharedDir=\r\nAuxiliaryDir=\r\n";
    Section(text, "MsgBox", ini.msgBox);
    Section(text, "AutoUpdate", ini.autoUpdate);
    return text;
}

std::vector<ReleaseFile> ReleaseFilesOf(const InstallIni& ini, const InstallRecord& record,
                                        const std::string& engineFolder, const std::string& enginePath) {
    std::vector<ReleaseFile> files;
    // Each entry is {name, source path, text}: copied files carry a path and no text, and the
    // record below carries only its text.
    for (const std::string& name : ini.files) files.push_back({name, engineFolder + "\\" + name, ""});
    if (!record.agent.empty()) files.push_back({record.agent, engineFolder + "\\" + record.agent, ""});
    // The running engine itself is copied in under the uninstaller's name.
    files.push_back({kUninstallerName, enginePath, ""});
    files.push_back({kRecordName, "", RecordText(record)});
    return files;
}

std::vector<std::string> RetiredFiles(const InstallRecord& before, const InstallRecord& after) {
    std::vector<std::string> retired;
    for (const std::string& name : before.files)
        if (!ListedName(after.files, name)) retired.push_back(name);
    return retired;
}

// Rounds up: 0 bytes give 0, 1 and 1024 give 1, 1025 gives 2.
uint32_t SizeInKb(uint64_t bytes) { return uint32_t((bytes + 1023) / 1024); }

}  // namespace sampleengine
