#pragma once
// One run of the engine: what it was asked, where it runs from, its log
// and its window, and the three things it can do.
#include <string>

#include "engine_log.h"
#include "engine_options.h"
#include "progress_window.h"

namespace sampleengine {

struct EngineRun {
    EngineOptions options;
    std::string enginePath;    // this program
    std::string engineFolder;  // where the stub extracted the package
    EngineLog log;
    ProgressWindow window;
    // What the window says at a successful end.
    std::string doneCaption;
    std::string doneStatus;
    // The program started when the window has gone.
    std::string launchAfter;
};

// The first installation of install.ini's release (or one over an
// installation of the same product); returns the exit code.
int Install(EngineRun& run);
// The agent's update of an installed product to install.ini's release.
int Update(EngineRun& run);
// The removal of the product whose folder holds this program.
int Uninstall(EngineRun& run);

}  // namespace sampleengine
