#pragma once
// The setup flow: temporary folder, space check, extraction, engine
// launch and hand-over.
#include <string>

#include "setup/temp_folder.h"

namespace kv {

class TGFileInfo;

// Runs once per process, from the main window's first timer tick (a
// package that is not an agent package), inside a SetupFlowScope.
void RunSetupFlow();

// The setup flow's run, from its first step to its end on every path, an
// exception included. Made first, it stops timer 1 (the flow cannot be
// entered twice) and makes the setup's temporary folder; when it goes, it
// deletes the folder (nothing writes into it any more: a window closed
// meanwhile leaves it to the flow) and ends the main window's message
// loop, which nothing else would end once the timer is stopped.
class SetupFlowScope {
public:
    SetupFlowScope();
    ~SetupFlowScope();
    SetupFlowScope(const SetupFlowScope&) = delete;
    SetupFlowScope& operator=(const SetupFlowScope&) = delete;

    // The setup's temporary folder; empty when something else held its
    // name (nothing may be extracted then).
    const std::string& TempFolder() const { return tempFolder_.Path(); }

private:
    ScopedTempFolder tempFolder_;
};

// Extracts the package into the temp folder (or an alternative one on a
// roomier drive) and runs its engine. An empty temp folder (none could be
// made) is a setup that cannot run: nothing is extracted. `agentName`: the agent copy to
// write beside the files, empty for none. `foreground` shows the main
// window, asks about space and shows the engine; `extraArguments` go onto
// the engine's command line. True only when the engine was started and
// had removed the hand-over atom by the time the stub looked. A setup that
// could not run (damaged package, an entry that does not inflate, an
// engine that could not be started, no temp folder) sets the exit code
// kExitSetupFailed; an engine that ran sets its own.
bool ExtractAndRunEngine(const std::string& tempFolder, const std::string& packagePath, const std::string& agentName,
                         bool foreground, const std::string& extraArguments);

// A setup that cannot run: sets the exit code kExitSetupFailed and shows
// the package's damaged-setup box ("s7", with `detail` below it when
// given).
void ReportSetupFailed(const TGFileInfo& package, const std::string& detail);
// A setup that cannot go on for a reason of its own: sets the exit code
// kExitSetupFailed and shows `text` in the error box, with the package's
// caption, character set and button texts.
void ReportSetupError(const TGFileInfo& package, const std::string& text);

// Asks the user before extracting when the package wants it or the
// folder's drive is short of room. True when nothing needed asking or the
// user said Yes.
bool ConfirmTempSpace(const std::string& tempFolder, const TGFileInfo& package);

// Asks the question in a Yes/No box in the package's language (its
// "Confirm" caption and its buttons); true for Yes.
bool AskPackageQuestion(const TGFileInfo& package, const std::string& question);

// The package's text for `key` in the chosen language; `def` when it has
// none.
std::string PackageText(const TGFileInfo& package, const char* key, const char* def);

// The main window's status line shows the package's text for `key` (`def`
// when it has none) in the language's font.
void ShowPackageStatus(const TGFileInfo& package, const char* key, const char* def);

}  // namespace kv
