#pragma once
// The package of the running file and what it says about this start,
// fixed during start-up by the entry sequence.
#include <string>

namespace kv {

class TGFileInfo;

// The run's package info: opened on the running file at start, freed at
// the end of the entry sequence. A file that carries no valid package
// (the bare stub, or one cut short) gives the empty package: nothing its
// last bytes happen to decode to may choose the role or a setting.
void OpenRunPackage(const std::string& programPath);
void FreeRunPackage();
// Valid between OpenRunPackage and FreeRunPackage.
const TGFileInfo& RunPackage();
// The file the run's package was opened on (the running program), and its
// folder with a trailing backslash: the agent's folder.
const std::string& RunPackagePath();
std::string RunPackageFolder();

// The running file carries bytes after its program image but no valid
// package: the setup reports it as damaged instead of running as a stub
// with nothing to do.
bool RunPackageDamaged();

// The running package is marked as the auto-update program.
bool ThisIs_AutoUpdateProg();
// The running file is the plain agent / the X_ agent of its package.
bool ThisIs_Plain_AutoUpdate_Exe();
bool ThisIs_X_AutoUpdate_Exe();

}  // namespace kv
