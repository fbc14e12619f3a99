#pragma once
// install.ini, the release's description that the package carries beside
// the engine (README.md shows every key): the product, where it goes, its
// files, the program to start, and what its agent's ".original" holds.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sampleengine {

constexpr const char* kInstallIniName = "install.ini";
// The engine's own copy in the product's folder and the record beside it.
constexpr const char* kUninstallerName = "Uninstall.exe";
constexpr const char* kRecordName = "Uninstall.ini";

using IniLines = std::vector<std::pair<std::string, std::string>>;

struct InstallIni {
    std::string productName;   // [Product] Name
    std::string version;       // [Product] Version, "a.b.c.d"
    int32_t versionNumber = 0;  // the agent's number for it
    std::string publisher;     // [Product] Publisher
    std::string targetDir;     // [Product] TargetDir, folder variables allowed
    std::string program;       // [Product] Program: one of the files
    std::string uninstallKey;  // [Product] UninstallKey, default the name
    std::string shutDownMethod;  // [Agent] ShutDownMethod, default "Using WM_CLOSE"; also the uninstall's
    std::vector<std::string> files;  // [Files], in order
    // What the agent's ".original" gets: [Agent] ProbeSecondsInterval and
    // ReAskSecondsInterval, and the sections [MsgBox] and [AutoUpdate] as
    // they are.
    int64_t probeInterval = 0;
    int64_t reAskInterval = 0;
    IniLines msgBox;
    IniLines autoUpdate;
};

// Whether `name` is among `names`, case ignored (as the file system compares).
bool ListedName(const std::vector<std::string>& names, const std::string& name);

// The key=value lines of a section of an INI file, in order.
IniLines SectionLines(const std::string& path, const char* section);

// Reads and checks folder\install.ini: every name plain, every file
// present in `folder`, the program among them, the version one the agent
// can compare, no name that the engine writes itself. False with `error`.
bool ReadInstallIni(const std::string& folder, InstallIni& ini, std::string& error);

// The names the installation writes beside the product's files for an
// agent named `agent` with the information file `infoFile`: the agent's
// ".original", its update information and signature, its running copy
// and its run log. Empty without an agent.
std::vector<std::string> AgentWorkFiles(const std::string& agent, const std::string& infoFile);
// The ".original" name of an information file name ("notes.info" -> "notes.original").
std::string OriginalNameOf(const std::string& infoFile);

}  // namespace sampleengine
