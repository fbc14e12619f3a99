#pragma once
// "kvpack update-info": writes a ".info" (update_info.h) or, with --check,
// reads one back (update_info_check.h). See UpdateInfoHelp.
#include <string>
#include <vector>

namespace kv::pack {

// Whether `first` (the first argument) is the command.
bool IsUpdateInfoCommand(const std::string& first);
// The command's own --help text.
std::string UpdateInfoHelp();
// Runs the command in `args` (its name first). Exit status: 0 written (a
// check: the agent goes ahead), 1 refused or not offered, 2 usage error;
// `out` gets the lines for standard output, `err` the message for
// standard error.
int RunUpdateInfoCommand(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace kv::pack
