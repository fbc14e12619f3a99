#pragma once
// The command-line reader. A switch is a switch character ('/' or '-'),
// a name, optionally '=' and a value that runs up to the next space
// followed by the switch character. Double quotes are ignored.
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Sets the raw command line (program path included, as the system gives
// it) and the running program's full path. The entry calls it once at
// start-up; tests call it to read a given command line.
void SetCommandLineSource(const std::string& rawCommandLine, const std::string& programPath);
const std::string& RawCommandLine();
// The program path given with the command line: the path the whole run
// goes by (asked of the system once, at start-up). ModulePath and
// ModuleProgramPath (util/system/system_folders.h) ask the system anew.
const std::string& CommandLineProgramPath();

// The command line without the program's own path or name, trimmed.
std::string ArgumentText();
// Same rule over explicit inputs.
std::string ArgumentTextOf(const std::string& rawCommandLine, const std::string& programPath);

// The switch list: a field list with `separator`, made from the argument
// text by splitting before every space followed by `switchChar`. Double
// quotes and the separator itself are dropped from the text first.
std::string SwitchList(char switchChar, char separator);

// Trimmed value of a switch (name with or without its switch character
// and trailing '='); "" when present without value; `def` when absent.
// A switch written without '=' is never found here: use HasSwitch. The
// text before the first switch is no switch, whatever it says.
std::string GetSwitch(const std::string& name, const std::string& def = std::string());

// Where GetSwitch sees the switches of an argument text begin: at each
// `switchChar` after a blank or at the very start (what GetSwitch drops
// does not count between them), the double quotes right before it
// included. Each switch runs up to the next start.
std::vector<size_t> SwitchStarts(const std::string& arguments, char switchChar);
// Whether GetSwitch(name) reads the switch `piece` (from one start up to
// the next) as that switch, in any of the spellings it takes.
bool ReadsAsSwitch(const std::string& piece, const std::string& name);
// The value as a 64-bit integer; `def` when absent or not a number.
int64_t GetSwitchInt64(const std::string& name, int64_t def);
// Whether the trimmed text followed by a space occurs in the argument
// text followed by a space, case ignored.
bool HasSwitch(const std::string& text);

// The separator of the switch list used by GetSwitch.
constexpr char SwitchSeparator = '\x01';

}  // namespace kv
