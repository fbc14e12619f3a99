#pragma once
// What the engine was asked to do, read from its command line with the
// stub's own reader (util/cmdline.h): the stub's arguments, the package's
// fixed ones after them, and the hand-over switches the stub adds.
#include <string>

namespace sampleengine {

enum class Mode {
    Install,    // the first installation (or one over an installation of the same product)
    Update,     // "/OriginalInfoFile=" given: the agent runs an update
    Uninstall,  // "/uninstall": the installed copy removes the product
};

struct EngineOptions {
    Mode mode = Mode::Install;
    bool quiet = false;         // "/Q" or "/hide": no window, the product is not started
    std::string token;          // "/TH_ID=": names the hand-over atom and the window class
    std::string originExe;      // "/OriginExe=": the setup (or agent) that started the engine
    std::string infoFile;       // "/OriginalInfoFile=": the agent's update information
};

// The options of this process's command line.
EngineOptions ReadEngineOptions();

}  // namespace sampleengine
