/*
 * Finds running agents by scanning top-level windows for a class name that starts with
 * ".AutoUpdate.X_". Given an agent program name, it instead looks up the exact class that
 * XAgentWindowClass builds from that name. FindAgent uses one FindWindowA lookup for a named
 * agent; without a name, it needs exactly one running agent.
 */
#include "agent_find.h"

#include "package/agent_names.h"
#include "util/text/path_text.h"
#include "util/ui/window_helpers_win.h"

namespace kvctl {
namespace {

constexpr const char kAgentClassPrefix[] = ".AutoUpdate.X_";

BOOL CALLBACK CollectAgent(HWND window, LPARAM param) {
    const std::string cls = kv::WindowClassName(window);
    // Subtracting one from sizeof drops the prefix's terminating null, so only the prefix
    // characters are compared.
    if (cls.compare(0, sizeof kAgentClassPrefix - 1, kAgentClassPrefix) == 0) {
        AgentWindow a;
        a.window = window;
        a.className = cls;
        GetWindowThreadProcessId(window, &a.pid);
        reinterpret_cast<std::vector<AgentWindow>*>(param)->push_back(a);
    }
    // Returning TRUE keeps the enumeration going over every window.
    return TRUE;
}

}  // namespace

std::vector<AgentWindow> RunningAgents() {
    std::vector<AgentWindow> agents;
    EnumWindows(CollectAgent, reinterpret_cast<LPARAM>(&agents));
    return agents;
}

bool FindAgent(const std::string& agentExeName, AgentWindow& agent, std::string& error, bool& several) {
    several = false;
    if (!agentExeName.empty()) {
        // The folder part is dropped first, so "C:\x\Agent.exe" and "Agent.exe" look for the same
        // class.
        const std::string cls = kv::XAgentWindowClass(kv::ExtractFileName(agentExeName));
        agent.window = FindWindowA(cls.c_str(), nullptr);
        if (agent.window == nullptr) {
            error = "no agent runs: no window of the class \"" + cls + "\" (is X_" +
                    kv::ExtractFileName(agentExeName) + " running?)";
            return false;
        }
        agent.className = cls;
        GetWindowThreadProcessId(agent.window, &agent.pid);
        return true;
    }
    const std::vector<AgentWindow> agents = RunningAgents();
    if (agents.empty()) {
        error = "no agent runs: no window of a class \".AutoUpdate.X_...\"";
        return false;
    }
    // `several` lets the caller tell an ambiguous choice from no agent at all.
    if (agents.size() > 1) {
        several = true;
        error = "several agents run; choose one with --agent NAME.exe:";
        for (const AgentWindow& a : agents) error += "\n  " + a.className;
        return false;
    }
    agent = agents[0];
    return true;
}

}  // namespace kvctl
