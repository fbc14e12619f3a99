#pragma once
// The sample engine's exit codes. The stub passes the engine's code on as
// its own, so whoever ran the setup (a user's script, the agent's log)
// reads them; README.md lists them. The hand-over atom is deleted only at
// a successful end: for every other code the stub (and the agent) learn
// that the setup did not complete.
namespace sampleengine {

enum ExitCode : int {
    ExitDone = 0,            // installed, updated or uninstalled
    ExitBadPackage = 1,      // install.ini missing or wrong, a file of it missing, no hand-over token
    ExitNoTarget = 2,        // the target folder could not be made, or is not a plain folder
    ExitFilesFailed = 3,     // a file could not be written or replaced: everything was put back
    ExitProductRunning = 4,  // the product still runs and would not close: nothing was changed
    ExitNotInstalled = 5,    // an update or uninstall found no installation of this product
    ExitFilesInUse = 6,      // uninstall: a file is in use; nothing was removed
    ExitRegistryFailed = 7,  // the uninstall entry could not be written or removed: files put back
    ExitWrongUpdate = 8,     // the update information announces another version, or another product
};

}  // namespace sampleengine
