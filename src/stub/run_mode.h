#pragma once
// Which role one start of the stub plays, decided from the package, the
// running file's name and the command line. Pure rules, no system calls.
#include <cstdint>
#include <string>

namespace kv {

enum class RunRole {
    AlreadyRunning,  // a window of this file's own class exists
    PlainAgent,      // the installed agent: starts its X_ copy
    XAgent,          // the running X_ copy: runs the agent
    SpanRelaunch,    // a multi-disk setup copies itself to the temp folder
    MainWindow,      // the main window: setup flow, or agent cycle for an agent package
};

struct RoleInputs {
    bool ownClassExists = false;
    // The running file lost its package's end: only the setup flow can
    // tell the user so.
    bool damagedPackage = false;
    bool isAgentPackage = false;
    std::string fileName;
    std::string agentExeName;
    bool isSpanned = false;
    int64_t spanLevel = 1;  // "/SpanCdLvl=", 1 when absent
};

// The first rule that holds decides. A damaged package always goes to the
// main window, whose setup flow reports it.
RunRole DecideRole(const RoleInputs& in);

const char* RoleName(RunRole role);

}  // namespace kv
