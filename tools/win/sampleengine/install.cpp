// The first installation: the release's files into the target folder, the
// agent with its ".original", the uninstall entry, then the agent and the
// product started.
#include <windows.h>

#include "engine_run.h"
#include "exit_codes.h"
#include "install_ini.h"
#include "install_record.h"
#include "release_files.h"
#include "running_programs.h"
#include "target_folder.h"
#include "uninstall_entry.h"
#include "util/files/links.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "util/win/last_error_win.h"

namespace sampleengine {
namespace {

// Makes the target folder when it is missing; its parent must exist, so
// that the uninstall, which removes the folder it made, leaves nothing.
// `created` tells whether it was made now.
int PrepareTarget(EngineRun& run, const std::string& target, bool& created) {
    created = false;
    const std::string parent = kv::ExtractFilePath(target);
    if (!kv::IsPlainFolder(kv::TrailingBackslashRule(parent, false))) {
        run.log.Failure("the folder " + parent + " that should hold " + target + " does not exist");
        return ExitNoTarget;
    }
    if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!CreateDirectoryA(target.c_str(), nullptr)) {
            run.log.Failure("cannot make " + target + ": " + kv::LastErrorText());
            return ExitNoTarget;
        }
        created = true;
        run.log.Line("made " + target);
    }
    // Whatever holds the name now must be a plain folder: never a link.
    if (!kv::IsPlainFolder(target)) {
        run.log.Failure(target + " is not a plain folder");
        if (created) RemoveDirectoryA(target.c_str());
        return ExitNoTarget;
    }
    return ExitDone;
}

UninstallEntry EntryFor(const InstallIni& ini, const std::string& target, uint32_t sizeKb) {
    UninstallEntry e;
    e.displayName = ini.productName;
    e.displayVersion = ini.version;
    e.publisher = ini.publisher;
    e.installLocation = target;
    const std::string uninstaller = "\"" + target + "\\" + kUninstallerName + "\"";
    e.uninstallString = uninstaller + " /uninstall";
    e.quietUninstallString = uninstaller + " /uninstall /Q";
    e.displayIcon = target + "\\" + ini.program;
    e.estimatedSizeKb = sizeKb;
    return e;
}

}  // namespace

int Install(EngineRun& run) {
    InstallIni ini;
    PackageAgent agent;
    if (!StartRelease(run, "install", "Setup", "Installing", ini, agent)) return ExitBadPackage;
    const std::string title = ini.productName + " " + ini.version;
    std::string error;
    const std::string target = ExpandTargetFolder(ini.targetDir);
    if (target.empty()) {
        run.log.Failure("TargetDir \"" + ini.targetDir + "\" gives no full path");
        return ExitNoTarget;
    }
    run.log.Line("target folder " + target);

    // Over an installation of the same product: its files are replaced,
    // and it must not run meanwhile.
    InstallRecord before;
    const bool installed = ReadRecord(target, before, error);
    if (installed && !kv::SameText(before.productName, ini.productName)) {
        run.log.Failure(target + " holds " + before.productName);
        return ExitNoTarget;
    }
    const std::string program = target + "\\" + ini.program;
    if (!CloseProduct(program, ini.shutDownMethod, ini.productName, run.options.quiet, run.log)) {
        run.log.Failure(ini.productName + " still runs; close it and run the setup again");
        return ExitProductRunning;
    }

    bool created = false;
    if (const int code = PrepareTarget(run, target, created); code != ExitDone) return code;
    const InstallRecord record = RecordFor(ini, agent.program, agent.infoFile, created || (installed && before.createdFolder));
    std::vector<ReleaseFile> files = ReleaseFilesOf(ini, record, run.engineFolder, run.enginePath);
    if (!agent.program.empty()) files.push_back({OriginalNameOf(agent.infoFile), "", OriginalText(ini, target)});

    FileSwap swap(target, run.log);
    size_t done = 0;
    const bool staged = swap.Stage(files, [&](const std::string& name) {
        run.window.SetStatus("Copying " + name);
        run.window.SetProgress(done++, files.size());
    });
    const std::vector<std::string> retired = installed ? RetiredFiles(before, record) : std::vector<std::string>();
    bool ok = staged && swap.SwapIn(retired);
    int code = ok ? ExitDone : ExitFilesFailed;
    if (ok && !WriteUninstallEntry(ini.uninstallKey, EntryFor(ini, target, SizeInKb(swap.Bytes())), error)) {
        run.log.Failure(error);
        if (!installed) DeleteUninstallEntry(ini.uninstallKey, error);
        ok = false;
        code = ExitRegistryFailed;
    }
    if (!ok) {
        swap.RollBack();
        if (created && RemoveDirectoryA(target.c_str())) run.log.Line("removed " + target);
        else run.log.SaveTo(target);
        return code;
    }
    swap.Commit();
    run.log.Line("registered the uninstall entry " + ini.uninstallKey + " (" + ini.version + ")");
    run.log.Line("installed " + title + " into " + target);
    run.window.SetProgress(files.size(), files.size());
    if (!agent.program.empty()) StartProgram(target + "\\" + agent.program, run.log);
    // The product starts once the window has said that it is installed.
    if (!run.options.quiet) run.launchAfter = program;
    run.log.SaveTo(target);
    run.doneCaption = title + " is installed";
    run.doneStatus = "In " + target + (agent.program.empty() ? "." : ", with its update agent.");
    return ExitDone;
}

}  // namespace sampleengine
