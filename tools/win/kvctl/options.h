#pragma once
// kvctl's command line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvctl {

enum class Command { None, List, Find, Get, Set, Stop, Watch, Stats, Schedule };

struct Options {
    Command command = Command::None;
    std::string agent;          // --agent NAME.exe; empty: the only running agent
    // get: the codes; set: the codes with their values, in order.
    std::vector<std::pair<uint32_t, int32_t>> commands;
    int32_t ticks = 0;          // stop: the countdown
    unsigned timeoutMs = 10000; // --timeout: how long the agent may take to answer
    unsigned seconds = 0;       // watch --seconds: 0 = until the agent ends
    unsigned count = 0;         // watch --count: 0 = no limit
    bool help = false;
};

// Parses the arguments (without the program name); false with `error`
// set on a usage error.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The --help text.
const char* HelpText();

}  // namespace kvctl
