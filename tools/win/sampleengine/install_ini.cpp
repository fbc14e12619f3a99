/*
 * Reads install.ini with INI lookups into InstallIni, then checks the result in a fixed order and
 * stops at the first problem, leaving a message in error. SectionLines parses whole sections, used
 * for [MsgBox], [AutoUpdate] and [Files]. ListedName tests membership with case ignored.
 * OriginalNameOf and AgentWorkFiles work out the names the agent's files take in the product
 * folder.
 */
#include "install_ini.h"

#include <windows.h>

#include "engine_log.h"
#include "kvpack/release_version.h"
#include "kvpack/update_info.h"
#include "package/unpack.h"
#include "util/files/file_exists.h"
#include "util/files/ini.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace sampleengine {
bool ListedName(const std::vector<std::string>& names, const std::string& name) {
    // A linear scan that compares with kv::SameText, so "App.exe" matches "app.exe".
    for (const std::string& n : names)
        if (kv::SameText(n, name)) return true;
    return false;
}

IniLines SectionLines(const std::string& path, const char* section) {
    std::string buffer(32768, '\0');
    // The call returns the number of characters copied, with each line ended by a NUL; a section
    // larger than the 32768-byte buffer is cut short.
    const DWORD n = GetPrivateProfileSectionA(section, &buffer[0], DWORD(buffer.size()), path.c_str());
    IniLines lines;
    size_t at = 0;
    while (at < n) {
        const std::string line(buffer.c_str() + at);
        // at moves past the line and its NUL to the next line; for "a=1\0b=2\0" the lines start at
        // 0 and 4.
        at += line.size() + 1;
        const size_t eq = line.find('=');
        // Empty lines, ";" comments and lines without "=" are skipped. The split is at the first
        // "=" and both sides are trimmed, so "k = a=b" gives ("k", "a=b").
        if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
        lines.emplace_back(kv::Trim(line.substr(0, eq)), kv::Trim(line.substr(eq + 1)));
    }
    return lines;
}

bool ReadInstallIni(const std::string& folder, InstallIni& ini, std::string& error) {
    const std::string path = folder + "\\" + kInstallIniName;
    if (!kv::FileExists(path)) {
        error = std::string(kInstallIniName) + " is missing from the package";
        return false;
    }
    ini.productName = kv::ReadIniString(path, "Product", "Name", "");
    ini.version = kv::ReadIniString(path, "Product", "Version", "");
    ini.publisher = kv::ReadIniString(path, "Product", "Publisher", "");
    ini.targetDir = kv::ReadIniString(path, "Product", "TargetDir", "");
    ini.program = kv::ReadIniString(path, "Product", "Program", "");
    // UninstallKey defaults to the product name read just above, so Name has to be read first.
    ini.uninstallKey = kv::ReadIniString(path, "Product", "UninstallKey", ini.productName);
    ini.shutDownMethod = kv::ReadIniString(path, "Agent", "ShutDownMethod", "Using WM_CLOSE");
    ini.probeInterval = kv::ReadIniInt64(path, "Agent", "ProbeSecondsInterval", 0);
    ini.reAskInterval = kv::ReadIniInt64(path, "Agent", "ReAskSecondsInterval", 0);
    ini.msgBox = SectionLines(path, "MsgBox");
    ini.autoUpdate = SectionLines(path, "AutoUpdate");
    // Only the values of [Files] are kept, in section order; the keys are ignored, so "1=a.exe"
    // and "x=a.exe" both list a.exe.
    for (const auto& line : SectionLines(path, "Files")) ini.files.push_back(line.second);

    if (ini.productName.empty() || ini.targetDir.empty() || ini.program.empty()) {
        error = std::string(kInstallIniName) + ": [Product] needs Name, TargetDir and Program";
        return false;
    }
    // The product name is checked only for slashes, while UninstallKey must pass the stricter
    // plain-file-name check.
    if (ini.productName.find_first_of("\\/") != std::string::npos || !kv::IsPlainFileName(ini.uninstallKey)) {
        error = std::string(kInstallIniName) + ": the product name and UninstallKey cannot hold a folder part";
        return false;
    }
    // A version that parses also sets versionNumber, which the agent uses to compare releases.
    if (!kv::pack::ParseReleaseVersion(ini.version, ini.versionNumber)) {
        error = std::string(kInstallIniName) + ": Version \"" + ini.version + "\" is not a version (a.b.c.d)";
        return false;
    }
    if (!kv::pack::IsShutDownMethod(ini.shutDownMethod)) {
        error = std::string(kInstallIniName) + ": ShutDownMethod \"" + ini.shutDownMethod + "\" is no method";
        return false;
    }
    if (ini.files.empty()) {
        error = std::string(kInstallIniName) + ": [Files] lists no file";
        return false;
    }
    // seen holds the names accepted so far, so a repeat that differs only in case is caught:
    // "App.exe" after "app.exe" fails.
    std::vector<std::string> seen;
    for (const std::string& name : ini.files) {
        if (!kv::IsPlainFileName(name)) {
            error = std::string(kInstallIniName) + ": \"" + name + "\" is not a plain file name";
            return false;
        }
        // The uninstaller, the record and the log are written by the installation itself, so the
        // package may not list them.
        if (ListedName(seen, name) || kv::SameText(name, kUninstallerName) || kv::SameText(name, kRecordName) ||
            kv::SameText(name, kLogFileName)) {
            error = std::string(kInstallIniName) + ": \"" + name + "\" is listed twice or is a name the engine writes";
            return false;
        }
        if (!kv::FileExists(folder + "\\" + name)) {
            error = "the package lacks " + name;
            return false;
        }
        seen.push_back(name);
    }
    // Checked after the loop, with case ignored, so Program "APP.EXE" matches a listed "app.exe".
    if (!ListedName(ini.files, ini.program)) {
        error = std::string(kInstallIniName) + ": the program " + ini.program + " is not among the files";
        return false;
    }
    return true;
}

std::string OriginalNameOf(const std::string& infoFile) { return kv::FileNameWithoutExt(infoFile, true) + ".original"; }

std::vector<std::string> AgentWorkFiles(const std::string& agent, const std::string& infoFile) {
    if (agent.empty()) return {};
    // Five names: the ".original", the information file itself, its ".sig", and two names prefixed
    // "X_" built from the agent's name, the second ending in ".log".
    return {OriginalNameOf(infoFile), infoFile, infoFile + ".sig", "X_" + agent,
            "X_" + kv::FileNameWithoutExt(agent, false) + ".log"};
}

}  // namespace sampleengine
