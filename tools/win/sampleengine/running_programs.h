#pragma once
// The programs an installation touches while they run: the product, which
// must be gone before its files are replaced or removed, and the agent,
// which is started after an installation and stopped before an uninstall
// the documented way (its plain program with "/STOP=0"). Programs start by
// their full path as the application name (util/process_start.h).
#include <string>

#include "engine_log.h"

namespace sampleengine {

// How long a program is given to end once asked: a close under emulation
// and a shut-down at the agent's next tick take seconds.
constexpr unsigned kProgramEndMs = 30000;

// Whether a program of that file runs.
bool ProgramRunning(const std::string& path);
// Waits (serving messages) until it has ended, at most `ms`; true when it has.
bool WaitProgramGone(const std::string& path, unsigned ms);
// Asks the running product to end by the shut-down method of its ".info"
// ("Issue a Message Box" asks the user, unless `quiet`; "Don't Shut Down"
// asks nothing) and waits for it; true when it no longer runs.
bool CloseProduct(const std::string& path, const std::string& method, const std::string& productName, bool quiet,
                  EngineLog& log);
// Starts a program of the product's folder with a normal window.
bool StartProgram(const std::string& path, EngineLog& log);

// The agent's running copy ("X_" + its program) in the folder.
std::string AgentCopyPath(const std::string& folder, const std::string& agent);
// Stops the agent's running copy through its plain program and waits for
// the copy to end; true when no copy runs any more. `wasRunning` tells
// whether one ran.
bool StopAgent(const std::string& folder, const std::string& agent, bool& wasRunning, EngineLog& log);

}  // namespace sampleengine
