#pragma once
// A program that removes its own file once it has exited: a running
// program's file cannot be deleted, so a batch script keeps trying until
// the process is gone, then deletes itself.
#include <string>

namespace kv {

// The script's file name inside the temporary folder.
constexpr const char* SelfDeleteBatchName = "_DEL_ME_.BAT";

// The script's lines, each ending with CR LF. `quote` encloses every path
// (empty when the paths are short names without spaces); with
// `removeFolder` the program's (then empty) folder is removed as well.
std::string SelfDeleteScript(const std::string& programPath, const std::string& programFolder,
                             const std::string& batchPath, const std::string& quote,
                             bool removeFolder);

// Removes the running program's file after the process has ended, through
// a batch file that retries until the file is free; with removeFolder the
// program's folder goes too. With shortNames the script uses 8.3 paths
// without quotes. The command interpreter reads the script in the OEM
// code page: a path with letters that code page lacks is named by its
// short form; a path without one (a volume that keeps no short names)
// cannot be named, and then no batch is written (one trace line says so).
// The batch is written afresh (whatever held its name is removed first, a
// link as a link) and started only when it was written in full. Reports
// nothing else.
void DeleteSelf(bool removeFolder, bool shortNames);

}  // namespace kv
