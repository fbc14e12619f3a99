#pragma once
// Finding the running X_ agents by their window class.
#include <windows.h>

#include <string>
#include <vector>

namespace kvctl {

struct AgentWindow {
    HWND window = nullptr;
    DWORD pid = 0;
    std::string className;
};

// Every top-level window of an X_ agent (class ".AutoUpdate.X_...").
std::vector<AgentWindow> RunningAgents();

// The agent of that program name (as installed, e.g. "Agent.exe"; a
// folder in front is ignored), or, for an empty name, the only running
// agent. False with `error` set when none or, without a name, several run.
bool FindAgent(const std::string& agentExeName, AgentWindow& agent, std::string& error, bool& several);

}  // namespace kvctl
