#pragma once
// The names that tell the agent's programs apart: the plain agent, its X_
// copy, and the window classes by which running copies find each other.
// Pure rules, no system calls.
#include <string>

namespace kv {

// The running file is the plain agent: an agent package whose file name
// equals AgentExeName (trimmed, case ignored).
bool IsPlainAgentName(bool isAgentPackage, const std::string& fileName, const std::string& agentExeName);
// The running file is the X_ agent: the name equals "X_" + AgentExeName.
bool IsXAgentName(bool isAgentPackage, const std::string& fileName, const std::string& agentExeName);

// Main window class: ".AutoUpdate." + file name without its last
// extension for an agent package, else the program's full path.
std::string WindowClassNameFor(bool isAgentPackage, const std::string& programPath);
// Class of a running X_ agent of this package.
std::string XAgentWindowClass(const std::string& agentExeName);

}  // namespace kv
