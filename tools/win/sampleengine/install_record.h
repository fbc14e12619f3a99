#pragma once
// Uninstall.ini: what an installation put into the product's folder, kept
// beside the uninstaller so that an update knows what it replaces and the
// uninstall removes exactly that. It lives in the product's folder, which
// only administrators can change.
#include <string>
#include <vector>

#include "install_ini.h"

namespace sampleengine {

struct InstallRecord {
    std::string productName;
    std::string version;
    std::string publisher;
    std::string program;
    std::string shutDownMethod;
    std::string uninstallKey;
    std::string agent;     // the agent program's name; empty without an agent
    std::string infoFile;  // the agent's update information file name
    bool createdFolder = false;  // the installation made the folder itself
    // Every file the installation wrote into the folder, the record and
    // the uninstaller among them (the agent's working files are not
    // listed: AgentWorkFiles names them).
    std::vector<std::string> files;
};

// The record of an installation of `ini` into a folder: its files, the
// agent, the uninstaller, the record itself and the engine's log.
InstallRecord RecordFor(const InstallIni& ini, const std::string& agent, const std::string& infoFile,
                        bool createdFolder);

// The file's text (INI, CR LF).
std::string RecordText(const InstallRecord& record);

// Reads folder\Uninstall.ini; false with `error` when it is missing or
// names a file that is not a plain name.
bool ReadRecord(const std::string& folder, InstallRecord& record, std::string& error);

}  // namespace sampleengine
