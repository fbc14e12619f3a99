#pragma once
// Variables in settings texts expanded with this machine's facts and
// folders (the rules are in folder_vars.h).
#include <string>

#include "vars/variable_source.h"

namespace kv {

// The machine's answers: the system's names, folders, registry (the
// 64-bit view on 64-bit Windows), the shell's special folders, the local
// time and locale, and the full-path resolution against the current
// folder. Looked up anew at every question, except the origin executable.
VariableSource& SystemVariables();

// ExpandVariablesFrom(SystemVariables(), ...): the update cycle expands
// with separator "\", folder variables and relative parts on.
std::string ExpandVariables(const std::string& text, const std::string& separator, bool folderVariables,
                            bool resolveRelative);

// The origin executable: the value of "/OriginExe=" on the command line,
// else the running program's path; remembered after the first call.
std::string OriginExe();

// The 16-bit system folder, the fonts folder and the origin executable's
// folder (see common_folders.h); with `trailing` ending in a backslash.
std::string System16Folder(bool trailing);
std::string FontFolder(bool trailing);
std::string OriginFolder(bool trailing);

}  // namespace kv
