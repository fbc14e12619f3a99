#pragma once
// The command line of kvpack, turned into a PackageSpec.
#include <string>
#include <vector>

#include "kvpack/kvpack.h"

namespace kv::pack {

// Build: write a package; TokenText: write a token text (--token-text).
enum class CliResult { Build, TokenText, Help, Error };

// Parses the arguments (without the program name). Options take their
// value as the next argument or after '='; flags accept "=0".."=255".
// With --token-text only the options of that mode are accepted.
CliResult ParseArguments(const std::vector<std::string>& args, PackageSpec& spec, std::string& error);

// The --help text: every option and the layouts of segmented and
// spanned packages.
std::string HelpText();

}  // namespace kv::pack
