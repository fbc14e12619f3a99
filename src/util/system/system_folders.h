#pragma once
// Where the program and the system's folders are. All through
// TrailingBackslashRule: with `trailing` the path ends in '\'; without, it
// does not, unless it is a drive root such as "C:\". Empty on failure.
#include <string>

namespace kv {

// The running program's file as the system reports it, whatever its
// length; empty on failure.
std::string ModulePath();
// The running program's full path from the system; with `nameOnly` its
// file name without the last extension. (The path the command line was
// read with is CommandLineProgramPath, util/process/cmdline.h.)
std::string ModuleProgramPath(bool nameOnly);
std::string ProgramFolder(bool trailing);
std::string WindowsFolder(bool trailing);
std::string SystemFolder(bool trailing);
std::string TempFolder(bool trailing);

}  // namespace kv
