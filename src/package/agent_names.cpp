/*
 * Naming rules for agent packages: the running file name is matched against the agent name or its
 * X_ form, and window classes are built from names without their extension.
 */
#include "package/agent_names.h"

#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace kv {

bool IsPlainAgentName(bool isAgentPackage, const std::string& fileName, const std::string& agentExeName) {
    return isAgentPackage && SameTextTrimmed(fileName, agentExeName);
}

bool IsXAgentName(bool isAgentPackage, const std::string& fileName, const std::string& agentExeName) {
    return isAgentPackage && SameTextTrimmed(fileName, "X_" + Trim(agentExeName));
}

std::string WindowClassNameFor(bool isAgentPackage, const std::string& programPath) {
    if (!isAgentPackage) return programPath;
    // Example: C:\App\agent.exe gives ".AutoUpdate.agent".
    return ".AutoUpdate." + ChangeFileExt(ExtractFileName(programPath), "");
}

std::string XAgentWindowClass(const std::string& agentExeName) {
    return ".AutoUpdate.X_" + ChangeFileExt(agentExeName, "");
}

}  // namespace kv
