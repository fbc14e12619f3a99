#pragma once
// Everything the expansion of variables asks the machine: names, folders,
// registry values, the local date and time and the full-path resolution.
// The system's answers come from SystemVariables() (folder_vars_win.h);
// the rules take any source, so they run the same on given answers.
#include <string>

#include "util/text/text_dates.h"
#include "vars/date_variable.h"
#include "vars/shell_dir.h"

namespace kv {

class VariableSource : public ShellFolderSource {
public:
    // The logged-on user's name, trimmed; empty when unknown.
    virtual std::string UserName() = 0;
    virtual std::string RegisteredOrganization() = 0;
    virtual std::string ComputerName() = 0;
    // The domain of the logged-on user.
    virtual std::string UserDomain() = 0;

    // Folders without a trailing backslash (drive roots keep theirs).
    virtual std::string SystemFolder() = 0;
    // The folder of the running program.
    virtual std::string ProgramFolder() = 0;
    virtual std::string TempFolder() = 0;
    // The program this run stands for: the origin executable named on the
    // command line, else the running program itself.
    virtual std::string OriginExe() = 0;

    // A registry value that names a folder, as a path in UTF-8 (empty when
    // missing); `keyPath` starts with the root's name, e.g.
    // "HKEY_LOCAL_MACHINE\SOFTWARE\...".
    virtual std::string RegistryValue(const std::string& keyPath, const std::string& valueName) = 0;

    // The local date and time now.
    virtual DateTimeParts LocalNow() = 0;
    // The user's month names and date and time separators.
    virtual DateLocale DateFormats() = 0;

    // The full path of `path` resolved against the current folder; empty
    // when it cannot be resolved.
    virtual std::string FullPath(const std::string& path) = 0;
};

}  // namespace kv
