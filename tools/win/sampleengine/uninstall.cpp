// The uninstall, run from the uninstaller in the product's folder: the
// product closed, the agent stopped, then every file the installation
// wrote, the agent's working files and the uninstall entry removed in one
// step, and finally the uninstaller itself and the folder it made, once
// the process has ended. A file in use stops it before anything is
// removed, and the agent is started again.
#include <windows.h>

#include "engine_run.h"
#include "exit_codes.h"
#include "file_removal.h"
#include "install_ini.h"
#include "install_record.h"
#include "running_programs.h"
#include "uninstall_entry.h"
#include "package/unpack.h"
#include "util/files/delete_self.h"
#include "util/files/file_exists.h"
#include "util/files/ini.h"
#include "util/files/links.h"
#include "util/system/clock.h"
#include "util/system/system_folders.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "util/ui/message_pump.h"

namespace sampleengine {
namespace {

// A program that has just ended may hold its file for a moment longer.
constexpr int64_t kInUseGraceMs = 5000;

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

// Every file the uninstall removes, the uninstaller aside (it goes last):
// the installation's files and what an interrupted update may have left of
// them, the agent's working files, and what the agent keeps of the last
// update information (an inform page stays after it was shown).
std::vector<std::string> FilesToRemove(const std::string& target, const InstallRecord& record) {
    std::vector<std::string> names;
    // Each name once: a file is held only once.
    const auto add = [&names](const std::string& name) {
        if (!kv::SameText(name, kUninstallerName) && !ListedName(names, name)) names.push_back(name);
    };
    for (const std::string& name : record.files) {
        add(name);
        add(name + ".~new");
        add(name + ".~old");
    }
    for (const std::string& name : AgentWorkFiles(record.agent, record.infoFile)) add(name);
    if (!record.agent.empty()) {
        const std::string info = target + "\\" + record.infoFile;
        const struct {
            const char* section;
            const char* key;
        } downloads[] = {{"NewSetup", "NameOfUpdateFile"}, {"AutoInform", "NameOfInformFile"}};
        for (const auto& d : downloads) {
            const std::string name = kv::ReadIniString(info, d.section, d.key, "");
            if (!kv::IsPlainFileName(name)) continue;
            add(name);
            add(name + ".sig");
        }
    }
    return names;
}

// The agent's copy removes its own file through the same batch name in the
// temporary folder as this program will (util's DeleteSelf); while that
// batch still runs, ours cannot be written. The copy's file is gone by
// now, so the batch ends at its next round.
bool WaitForOtherSelfDelete() {
    const std::string batch = kv::TempFolder(true) + kv::SelfDeleteBatchName;
    const int64_t deadline = kv::MillisecondsNow() + kProgramEndMs;
    while (kv::FileExists(batch) && kv::MillisecondsNow() < deadline) kv::WaitMs(0, 250);
    return !kv::FileExists(batch);
}

// Nothing was removed: the agent runs again as it did, and the log says why.
int Abandon(EngineRun& run, const std::string& target, const InstallRecord& record, bool agentWasRunning, int code) {
    if (agentWasRunning) {
        // The stopped copy's file goes through its own batch; the new copy
        // is made once that is done, so the batch never takes it.
        const std::string copy = AgentCopyPath(target, record.agent);
        const int64_t deadline = kv::MillisecondsNow() + kProgramEndMs;
        while (kv::FileExists(copy) && kv::MillisecondsNow() < deadline) kv::WaitMs(0, 250);
        StartProgram(target + "\\" + record.agent, run.log);
    }
    run.log.Line(record.productName + " " + record.version + " stays installed");
    run.log.SaveTo(target);
    return code;
}

}  // namespace

int Uninstall(EngineRun& run) {
    const std::string target = kv::TrailingBackslashRule(run.engineFolder, false);
    InstallRecord record;
    std::string error;
    if (!kv::IsPlainFolder(target) || !ReadRecord(target, record, error)) {
        run.log.Failure("nothing to uninstall here: " + error);
        return ExitNotInstalled;
    }
    const std::string title = record.productName + " " + record.version;
    run.log.Start("uninstall " + title + " from " + target);
    run.window.SetTitle(title + " Uninstall");
    run.window.SetCaption("Removing " + title);

    run.window.SetStatus("Closing " + record.productName);
    if (!CloseProduct(target + "\\" + record.program, record.shutDownMethod, record.productName, run.options.quiet,
                      run.log)) {
        run.log.Failure(record.productName + " still runs; close it and uninstall again");
        return Abandon(run, target, record, false, ExitProductRunning);
    }
    bool agentWasRunning = false;
    if (!record.agent.empty()) {
        run.window.SetStatus("Stopping the update agent");
        if (!StopAgent(target, record.agent, agentWasRunning, run.log)) {
            run.log.Failure("the update agent does not stop");
            return Abandon(run, target, record, false, ExitProductRunning);
        }
    }

    run.window.SetStatus("Removing the files");
    const std::vector<std::string> names = FilesToRemove(target, record);
    FileRemoval removal;
    std::vector<std::string> inUse;
    const int64_t deadline = kv::MillisecondsNow() + kInUseGraceMs;
    while (!removal.Hold(target, names, inUse) && kv::MillisecondsNow() < deadline) kv::WaitMs(0, 250);
    if (!inUse.empty()) {
        run.log.Failure("in use: " + Joined(inUse) + "; nothing was removed");
        return Abandon(run, target, record, agentWasRunning, ExitFilesInUse);
    }
    if (!CanDeleteUninstallEntry(record.uninstallKey)) {
        removal.Release();
        run.log.Failure("the uninstall entry " + record.uninstallKey + " cannot be removed; nothing was removed");
        return Abandon(run, target, record, agentWasRunning, ExitRegistryFailed);
    }
    std::string refused;
    if (!removal.MarkAll(refused)) {
        removal.Release();
        run.log.Failure("cannot remove " + refused + "; nothing was removed");
        return Abandon(run, target, record, agentWasRunning, ExitFilesInUse);
    }
    if (!DeleteUninstallEntry(record.uninstallKey, error)) {
        removal.Release();
        run.log.Failure(error + "; nothing was removed");
        return Abandon(run, target, record, agentWasRunning, ExitRegistryFailed);
    }
    for (const std::string& name : removal.Finish()) run.log.Line("removed " + name);
    run.log.Line("removed the uninstall entry " + record.uninstallKey);
    // The running uninstaller goes once the process has ended, and with it
    // the folder when the installation made it and nothing else is left.
    if (!WaitForOtherSelfDelete()) run.log.Line("another program's removal batch still runs");
    kv::DeleteSelf(record.createdFolder, false);
    run.log.Line(std::string(kUninstallerName) + (record.createdFolder ? " and " + target : "") +
                 " go once this process has ended");
    run.doneCaption = title + " is removed";
    run.doneStatus = "Every file it installed, its update agent and its uninstall entry are gone.";
    return ExitDone;
}

}  // namespace sampleengine
