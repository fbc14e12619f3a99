/*
 * Builds, writes out and reads back the Uninstall.ini record of what an installation put into the
 * product folder. RecordFor derives the record from install.ini and the agent's names. RecordText
 * writes it in the [Product]/[Files] layout that ReadRecord parses, so the two must stay in step
 * key by key. ReadRecord checks every name it returns before an update or an uninstall acts on
 * them.
 */
#include "install_record.h"

#include "engine_log.h"
#include "package/unpack.h"
#include "util/files/file_exists.h"
#include "util/files/ini.h"
#include "util/files/links.h"

namespace sampleengine {

InstallRecord RecordFor(const InstallIni& ini, const std::string& agent, const std::string& infoFile,
                        bool createdFolder) {
    InstallRecord r;
    r.productName = ini.productName;
    r.version = ini.version;
    r.publisher = ini.publisher;
    r.program = ini.program;
    r.shutDownMethod = ini.shutDownMethod;
    r.uninstallKey = ini.uninstallKey;
    r.agent = agent;
    // The information file is kept only with an agent, so a record without an agent stores an
    // empty InfoFile.
    r.infoFile = agent.empty() ? std::string() : infoFile;
    r.createdFolder = createdFolder;
    // The release's files come first, then the agent, then the engine's three own names, so the
    // uninstall removes those too; three files with an agent give seven entries.
    r.files = ini.files;
    if (!agent.empty()) r.files.push_back(agent);
    r.files.push_back(kUninstallerName);
    r.files.push_back(kRecordName);
    r.files.push_back(kLogFileName);
    return r;
}

std::string RecordText(const InstallRecord& r) {
    std::string text = "; What the installation of " + r.productName + " put into this folder; the uninstall\r\n"
                       "; removes exactly this (and the agent's working files).\r\n[Product]\r\n";
    // Each key is written as "name=value" ended by CRLF, with the value exactly as given.
    const auto key = [&text](const char* name, const std::string& value) { text += std::string(name) + "=" + value + "\r\n"; };
    key("Name", r.productName);
    key("Version", r.version);
    key("Publisher", r.publisher);
    key("Program", r.program);
    key("ShutDownMethod", r.shutDownMethod);
    key("UninstallKey", r.uninstallKey);
    key("Agent", r.agent);
    key("InfoFile", r.infoFile);
    key("CreatedFolder", r.createdFolder ? "1" : "0");
    text += "[Files]\r\n";
    // Files are numbered from 1; ReadRecord ignores these keys and keeps the values in order.
    for (size_t i = 0; i < r.files.size(); ++i) key(std::to_string(i + 1).c_str(), r.files[i]);
    return text;
}

bool ReadRecord(const std::string& folder, InstallRecord& r, std::string& error) {
    const std::string path = folder + "\\" + kRecordName;
    // A record that is a link is treated as if there were no record.
    if (!kv::FileExists(path) || kv::IsLink(path)) {
        error = "no installation record (" + path + ")";
        return false;
    }
    r.productName = kv::ReadIniString(path, "Product", "Name", "");
    r.version = kv::ReadIniString(path, "Product", "Version", "");
    r.publisher = kv::ReadIniString(path, "Product", "Publisher", "");
    r.program = kv::ReadIniString(path, "Product", "Program", "");
    // The default matches install.ini's ShutDownMethod default.
    r.shutDownMethod = kv::ReadIniString(path, "Product", "ShutDownMethod", "Using WM_CLOSE");
    r.uninstallKey = kv::ReadIniString(path, "Product", "UninstallKey", "");
    r.agent = kv::ReadIniString(path, "Product", "Agent", "");
    r.infoFile = kv::ReadIniString(path, "Product", "InfoFile", "");
    // Only exactly "1" counts as a created folder; any other value, or a missing key, reads as
    // false.
    r.createdFolder = kv::ReadIniString(path, "Product", "CreatedFolder", "0") == "1";
    r.files.clear();
    for (const auto& line : SectionLines(path, "Files")) r.files.push_back(line.second);
    // The program, agent and information file are stored as separate keys but get the same
    // plain-name check as the files.
    std::vector<std::string> names = r.files;
    names.push_back(r.program);
    if (!r.agent.empty()) {
        names.push_back(r.agent);
        names.push_back(r.infoFile);
    }
    for (const std::string& name : names) {
        if (!kv::IsPlainFileName(name)) {
            error = path + " names \"" + name + "\", which is not a plain file name";
            return false;
        }
    }
    // Name must not be empty, and UninstallKey must pass the same plain-name check that
    // install.ini's key passes.
    if (r.productName.empty() || !kv::IsPlainFileName(r.uninstallKey)) {
        error = path + " names no product";
        return false;
    }
    return true;
}

}  // namespace sampleengine
