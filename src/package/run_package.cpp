#include "package/run_package.h"

#include <memory>

#include "package/agent_names.h"
#include "package/packx.h"
#include "util/cmdline.h"
#include "util/path_text.h"

namespace kv {
namespace {

std::unique_ptr<TGFileInfo> g_runPackage;
std::string g_runPackagePath;
bool g_isAutoUpdateProg = false;

}  // namespace

void OpenRunPackage(const std::string& programPath) {
    g_runPackage = std::make_unique<TGFileInfo>(programPath);
    g_runPackagePath = programPath;
    g_isAutoUpdateProg = g_runPackage->IsAutoUpdateProgram();
}

void FreeRunPackage() { g_runPackage.reset(); }

const TGFileInfo& RunPackage() {
    // Readers outside the entry sequence get an empty package rather than
    // a crash.
    static const TGFileInfo empty{std::string()};
    return g_runPackage ? *g_runPackage : empty;
}

const std::string& RunPackagePath() { return g_runPackagePath; }
std::string RunPackageFolder() { return ExtractFilePath(g_runPackagePath); }

bool ThisIs_AutoUpdateProg() { return g_isAutoUpdateProg; }

bool ThisIs_Plain_AutoUpdate_Exe() {
    return IsPlainAgentName(g_isAutoUpdateProg, ExtractFileName(ProgramPath()), RunPackage().AgentExeName());
}

bool ThisIs_X_AutoUpdate_Exe() {
    return IsXAgentName(g_isAutoUpdateProg, ExtractFileName(ProgramPath()), RunPackage().AgentExeName());
}

}  // namespace kv
