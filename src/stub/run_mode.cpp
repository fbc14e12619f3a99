/*
 * Maps the facts gathered at start to one role through ordered rules, and names each role for the
 * log.
 */
#include "stub/run_mode.h"

#include "package/agent_names.h"

namespace kv {

RunRole DecideRole(const RoleInputs& in) {
    if (in.ownClassExists) return RunRole::AlreadyRunning;
    if (in.damagedPackage) return RunRole::MainWindow;
    if (IsPlainAgentName(in.isAgentPackage, in.fileName, in.agentExeName)) return RunRole::PlainAgent;
    if (IsXAgentName(in.isAgentPackage, in.fileName, in.agentExeName)) return RunRole::XAgent;
    // Only a first-level start relaunches; the Y_ copy is started with /SpanCdLvl=2, after its own
    // span switches are removed, so it falls through to the main window.
    if (in.isSpanned && in.spanLevel == 1) return RunRole::SpanRelaunch;
    return RunRole::MainWindow;
}

const char* RoleName(RunRole role) {
    switch (role) {
        case RunRole::AlreadyRunning: return "already running";
        case RunRole::PlainAgent: return "plain agent";
        case RunRole::XAgent: return "X_ agent";
        case RunRole::SpanRelaunch: return "span relaunch";
        case RunRole::MainWindow: return "main window";
    }
    return "";
}

}  // namespace kv
