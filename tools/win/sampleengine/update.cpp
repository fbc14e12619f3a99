// The update the agent runs: the new release's files replace the old ones
// as one step that a failure undoes, and the uninstall entry gets the new
// version. The ".original" is the agent's: it records the new version
// itself once the engine has reported success.
#include <windows.h>

#include "engine_run.h"
#include "exit_codes.h"
#include "install_ini.h"
#include "install_record.h"
#include "release_files.h"
#include "running_programs.h"
#include "uninstall_entry.h"
#include "util/files/ini.h"
#include "util/files/links.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace sampleengine {

int Update(EngineRun& run) {
    InstallIni ini;
    PackageAgent agent;
    if (!StartRelease(run, "update to", "Update", "Updating to", ini, agent)) return ExitBadPackage;
    std::string error;

    // The installation the agent serves: its ".original" lies beside the
    // update information and names the folder.
    const std::string info = run.options.infoFile;
    const std::string original = kv::ExtractFilePath(info) + OriginalNameOf(kv::ExtractFileName(info));
    const std::string target = kv::ReadIniString(original, "Directories", "TargetDir", "");
    InstallRecord before;
    if (target.empty() || !kv::IsPlainFolder(target) || !ReadRecord(target, before, error)) {
        run.log.Failure("no installation found through " + original + (error.empty() ? "" : ": " + error));
        return ExitNotInstalled;
    }
    run.log.Line("installed: " + before.productName + " " + before.version + " in " + target);
    if (!kv::SameText(before.productName, ini.productName)) {
        run.log.Failure("this is an update of " + ini.productName + ", not of " + before.productName);
        run.log.SaveTo(target);
        return ExitWrongUpdate;
    }
    // What the agent will record must be what is installed.
    const int64_t announced = kv::ReadIniInt64(info, "NewSetup", "VersionNew", 0);
    if (announced != ini.versionNumber) {
        run.log.Failure("the update information announces version " + std::to_string(announced) +
                        ", this setup installs " + ini.version + " (" + std::to_string(ini.versionNumber) + ")");
        run.log.SaveTo(target);
        return ExitWrongUpdate;
    }
    // The agent has asked the product to end; give it time to go.
    const std::string program = target + "\\" + before.program;
    if (!WaitProgramGone(program, kProgramEndMs)) {
        run.log.Failure(ini.productName + " still runs; nothing was changed");
        run.log.SaveTo(target);
        return ExitProductRunning;
    }

    // The entry keeps the key it was registered under.
    InstallRecord record = RecordFor(ini, agent.program, agent.infoFile, before.createdFolder);
    record.uninstallKey = before.uninstallKey;
    const std::vector<ReleaseFile> files = ReleaseFilesOf(ini, record, run.engineFolder, run.enginePath);
    FileSwap swap(target, run.log);
    size_t done = 0;
    const bool staged = swap.Stage(files, [&](const std::string& name) {
        run.window.SetStatus("Copying " + name);
        run.window.SetProgress(done++, files.size());
    });
    bool ok = staged && swap.SwapIn(RetiredFiles(before, record));
    int code = ok ? ExitDone : ExitFilesFailed;
    if (ok && !UpdateUninstallEntry(record.uninstallKey, ini.version, SizeInKb(swap.Bytes()), error)) {
        run.log.Failure(error);
        ok = false;
        code = ExitRegistryFailed;
    }
    if (!ok) {
        swap.RollBack();
        run.log.Line(before.productName + " " + before.version + " is unchanged");
        run.log.SaveTo(target);
        return code;
    }
    swap.Commit();
    run.window.SetProgress(files.size(), files.size());
    run.log.Line("the uninstall entry " + record.uninstallKey + " now says " + ini.version);
    run.log.Line("updated " + before.productName + " " + before.version + " to " + ini.version);
    run.log.SaveTo(target);
    run.doneCaption = ini.productName + " is updated to " + ini.version;
    run.doneStatus = "From " + before.version + ", in " + target + ".";
    return ExitDone;
}

}  // namespace sampleengine
