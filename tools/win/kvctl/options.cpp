/*
 * Turns kvctl's command line into an Options value and holds the --help text. ParseOptions walks
 * the arguments once. Options that take a value may stand anywhere, and every other word is
 * gathered as a positional whose first member is the command. The command then checks its operand
 * count, and get, set and stop parse their numbers through ParseUnsigned and ParseArgument, which
 * accept plain decimal digits only. The first problem found returns false with one message in
 * error, while --help, once reached, returns true at once with only help set.
 */
#include "options.h"

#include <cstdlib>

namespace kvctl {
namespace {

// HelpText returns this text as it stands. The codes it lists are not checked here: get and set
// accept any CODE from 0 to 4294967295.
const char kHelp[] =
    "kvctl - steer a running auto-update agent and watch what it does\n"
    "\n"
    "Usage: kvctl [--agent NAME.exe] [--timeout MS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands\n"
    "  list               print the running agents: window handle, process id,\n"
    "                     window class\n"
    "  find               print the agent's window handle and process id\n"
    "  get CODE...        ask the agent for values (wm_AgentMsg); prints each\n"
    "                     answer on a line of its own\n"
    "  set CODE VALUE...  give the agent values or requests (wm_AgentMsg), in\n"
    "                     order; prints each answer (0) on a line of its own\n"
    "  stop [N]           ask the agent to end after N ticks of its one-second\n"
    "                     timer (wm_ShutDown; default 0: at the next tick)\n"
    "  stats              print what the agent's process holds: open handles,\n"
    "                     GDI objects, USER objects, private bytes, windows\n"
    "                     and working set, as handles=N gdi=N user=N\n"
    "                     private=N windows=N workingset=N (a system that\n"
    "                     does not count one says 0)\n"
    "  schedule           print when the agent probes next and why, and what\n"
    "                     that rests on, as next=TIME reason=WORD interval=N\n"
    "                     last=TIME failures=N offset=N notbefore=TIME|none\n"
    "                     (TIME as dd-MON-yyyy hh:mm:ss, the agent's local time;\n"
    "                     next=none when no timed probe comes)\n"
    "  watch              register as the agent's listener (wm_LocalMsg) and\n"
    "                     print each notification as it arrives, one line each:\n"
    "                     the notification, its value and what it means. The\n"
    "                     agent has one listener: this replaces any other, and\n"
    "                     when watch stops while the agent runs it leaves the\n"
    "                     agent without one\n"
    "    --seconds S      stop watching after S seconds (default: until the\n"
    "                     agent ends)\n"
    "    --count N        stop watching after N notifications\n"
    "\n"
    "Options\n"
    "  --agent NAME.exe   the agent program as installed with the product; its\n"
    "                     running copy X_NAME.exe is found by its window class\n"
    "                     \".AutoUpdate.X_NAME\". Without it, the only running\n"
    "                     agent is used\n"
    "  --timeout MS       how long the agent may take to answer (default 10000)\n"
    "  --help             this text\n"
    "\n"
    "Codes of get\n"
    "  4 VersionOriginal (installed settings)   5 VersionNew (update information)\n"
    "  7 activity: 0 idle, 1 checking, 2 downloading, 3 updating\n"
    "  8 ProbeSecondsInterval   9 ReAskSecondsInterval\n"
    " 10 ProbeSecondsLast      11 ReAskSecondsLast   (seconds since 30-DEC-1899)\n"
    " 19 RolloutBucket (installed settings): the machine's staged-rollout\n"
    "    bucket, 0..99, offered a release while below its RolloutPercent;\n"
    "    -1: none drawn yet (the first probe that meets a staged rollout draws it)\n"
    "Codes of set\n"
    " 12 ProbeSecondsInterval  13 ReAskSecondsInterval\n"
    " 14 ProbeSecondsLast      15 ReAskSecondsLast   (with their readable twins)\n"
    " 20..25 override entries 0..5 for this run of the agent (255: no override,\n"
    "        1: on, other: off): 20 ask before each check, 21 confirm before\n"
    "        download, 22 confirm before install, 23 background update,\n"
    "        24 inform when finished, 25 restart the product\n"
    " 30 ticks until the agent ends (-1: never)\n"
    " 31 check for an update now (2: as a requested check)\n"
    " 32 fetch the update information file once\n"
    "Codes of get: the probe schedule\n"
    " 35 the next timed probe (a time; 0: none)\n"
    " 36 why then: 0 none, 1 interval, 2 interval and spread, 3 back-off after\n"
    "    failures, 4 the server's Retry-After, 5 the agent's drawn offset,\n"
    "    6 once per start, 7 test mode\n"
    " 37 failed probes in a row   38 the offset (millionths of the interval)\n"
    " 39 no timed probe before (a time; 0: none)\n"
    "Every other code does nothing and answers 0.\n"
    "\n"
    "Notifications printed by watch\n"
    " 40 1|2  before | after fetching the update information file\n"
    " 41 1|2  before | after fetching the update setup or the inform file\n"
    " 42 1|2  before | after running the update setup\n"
    " 43 0    the agent has ended (watch ends too)\n"
    " 50 H    registered; H is the agent's window handle\n"
    " 51 1125 the number of the agent's command message\n"
    "\n"
    "Exit codes: 0 done, 1 no agent runs (or it ended without saying so),\n"
    "2 usage error or several agents run, 3 the agent did not answer.\n";

// Accepts 1 to 10 ASCII digits with no sign, space or '+'. Ten digits at most (9999999999) always
// fit in 64 bits, so strtoull cannot overflow and the test against max is exact. When the number
// is above max, value is still written and false is returned.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return value <= max;
}

// A message argument travels as 32 bits: -2147483648 .. 4294967295.
bool ParseArgument(const std::string& text, int32_t& value) {
    // A leading '-' is stripped and the rest must be plain digits, so "--5" and "-" alone both
    // fail.
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    // The magnitude limit is 2147483648 for negatives and 4294967295 otherwise, which are the two
    // ends of what 32 bits can carry.
    if (!ParseUnsigned(negative ? text.substr(1) : text, negative ? 2147483648ull : 4294967295ull, magnitude))
        return false;
    // The magnitude is negated in 64-bit unsigned arithmetic and the low 32 bits are kept. "-1"
    // gives 0xFFFFFFFF and so -1, just as "4294967295" does. "-2147483648" gives 0x80000000, the
    // smallest int32.
    value = int32_t(uint32_t(negative ? 0 - magnitude : magnitude));
    return true;
}

}  // namespace

const char* HelpText() { return kHelp; }

// Options and positionals can be mixed, as in "get 4 --timeout 500 5". A repeated option
// overwrites the earlier value, and fields not given keep their defaults from Options.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option at the end of the list has no value, and the option that needs one then
        // reports a usage error.
        const bool hasValue = i + 1 < args.size();
        uint64_t n = 0;
        // Help wins over everything after it, but an error in an earlier argument has already
        // returned false.
        if (a == "--help" || a == "-h" || a == "/?") {
            o.help = true;
            return true;
        } else if (a == "--agent") {
            // The next word is taken verbatim, even one that starts with "--".
            if (!hasValue || args[i + 1].empty()) return error = "--agent needs the agent's program name", false;
            o.agent = args[++i];
        } else if (a == "--timeout") {
            // Zero is rejected, so the agent always gets at least one millisecond to answer.
            if (!hasValue || !ParseUnsigned(args[i + 1], 600000, n) || n == 0)
                return error = "--timeout needs milliseconds (1 to 600000)", false;
            o.timeoutMs = unsigned(n);
            ++i;
        } else if (a == "--seconds") {
            // Zero is allowed here and means watch runs until the agent ends.
            if (!hasValue || !ParseUnsigned(args[i + 1], 86400, n))
                return error = "--seconds needs a number of seconds (0 to 86400)", false;
            o.seconds = unsigned(n);
            ++i;
        } else if (a == "--count") {
            // Zero is allowed and means no limit on notifications.
            if (!hasValue || !ParseUnsigned(args[i + 1], 1000000, n))
                return error = "--count needs a number of notifications", false;
            o.count = unsigned(n);
            ++i;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return error = "unknown option " + a, false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty()) return error = "no command given", false;

    const std::string& command = positional[0];
    const size_t operands = positional.size() - 1;
    // Checks the operand count against lo..hi and builds the message. For example, "stop 1 2"
    // gives "stop takes 0 or 1 argument", and "list x" gives "list takes 0 arguments".
    auto want = [&](size_t lo, size_t hi) {
        if (operands >= lo && operands <= hi) return true;
        error = command + " takes " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " or " + std::to_string(hi)) +
                " argument" + (hi == 1 ? "" : "s");
        return false;
    };
    uint64_t code = 0;
    if (command == "list") {
        o.command = Command::List;
        return want(0, 0);
    }
    if (command == "find") {
        o.command = Command::Find;
        return want(0, 0);
    }
    if (command == "stats") {
        o.command = Command::Stats;
        return want(0, 0);
    }
    if (command == "schedule") {
        o.command = Command::Schedule;
        return want(0, 0);
    }
    if (command == "watch") {
        o.command = Command::Watch;
        return want(0, 0);
    }
    if (command == "stop") {
        o.command = Command::Stop;
        // With no operand ticks stays 0. The operand goes through ParseArgument, so "-1" and
        // anything up to 4294967295 are accepted.
        if (!want(0, 1)) return false;
        if (operands == 1 && !ParseArgument(positional[1], o.ticks))
            return error = "stop takes a number of ticks", false;
        return true;
    }
    if (command == "get" || command == "set") {
        o.command = command == "get" ? Command::Get : Command::Set;
        // get reads single codes and set reads CODE VALUE pairs, so the operand count must be a
        // nonzero multiple of step. For example, "set 12 3600 13" has 3 operands and fails.
        const size_t step = command == "get" ? 1 : 2;
        if (operands == 0 || operands % step != 0)
            return error = command + (step == 1 ? " takes one or more codes" : " takes pairs of CODE VALUE"), false;
        for (size_t i = 1; i < positional.size(); i += step) {
            int32_t value = 0;
            if (!ParseUnsigned(positional[i], 4294967295ull, code))
                return error = "CODE must be a number, not " + positional[i], false;
            if (step == 2 && !ParseArgument(positional[i + 1], value))
                return error = "VALUE must be a number from -2147483648 to 4294967295, not " + positional[i + 1], false;
            // Entries keep command-line order. For get the value half stays 0.
            o.commands.emplace_back(uint32_t(code), value);
        }
        return true;
    }
    // Reached for any first positional that matches no command, including a bare "--".
    return error = "unknown command " + command, false;
}

}  // namespace kvctl
