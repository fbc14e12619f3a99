/*
 * Holds the running file's package in state global to the process. OpenRunPackage classifies the
 * file and keeps its package only when it is classified as a Package. It also records the path,
 * the damaged flag and the auto-update mark; FreeRunPackage drops only the package. The other
 * functions read this state, so they reflect the last OpenRunPackage call.
 */
#include "package/run_package.h"

#include <memory>

#include "package/agent_names.h"
#include "package/file_source.h"
#include "package/package_file.h"
#include "package/package_reader.h"
#include "util/process/cmdline.h"
#include "util/text/path_text.h"

namespace kv {
namespace {

std::unique_ptr<TGFileInfo> g_runPackage;
std::string g_runPackagePath;
bool g_isAutoUpdateProg = false;
bool g_runPackageDamaged = false;

}  // namespace

void OpenRunPackage(const std::string& programPath) {
    const std::unique_ptr<ByteSource> src = OpenFileSource(programPath);
    const PackageFileKind kind = src ? ClassifyPackageFile(*src) : PackageFileKind::Damaged;
    // Any other kind gets the TGFileInfo built from an empty string, so none of the file's bytes
    // reach the settings.
    g_runPackage = kind == PackageFileKind::Package ? std::make_unique<TGFileInfo>(*src)
                                                    : std::make_unique<TGFileInfo>(std::string());
    // A file that could not be opened counts as damaged too.
    g_runPackageDamaged = kind == PackageFileKind::Damaged;
    g_runPackagePath = programPath;
    // Read once here, so ThisIs_AutoUpdateProg still answers after FreeRunPackage.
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

bool RunPackageDamaged() { return g_runPackageDamaged; }

bool ThisIs_AutoUpdateProg() { return g_isAutoUpdateProg; }

bool ThisIs_Plain_AutoUpdate_Exe() {
    // Goes through RunPackage, so after FreeRunPackage the agent name comes from the empty
    // package.
    return IsPlainAgentName(g_isAutoUpdateProg, ExtractFileName(CommandLineProgramPath()), RunPackage().AgentExeName());
}

bool ThisIs_X_AutoUpdate_Exe() {
    return IsXAgentName(g_isAutoUpdateProg, ExtractFileName(CommandLineProgramPath()), RunPackage().AgentExeName());
}

}  // namespace kv
