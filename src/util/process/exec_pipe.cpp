/*
 * Text helpers for running a command with captured output: its command line, its start-failure
 * message and its polling interval.
 */
#include "util/process/exec_pipe.h"

#include "util/text/text_utils.h"

namespace kv {

std::string CapturedCommandLine(const std::string& command, const std::string& parameters) {
    // A command with a space is quoted only when it holds no quote yet.
    const bool quote = command.find(' ') != std::string::npos && command.find('"') == std::string::npos;
    std::string line = quote ? Quote(command) : command;
    if (!parameters.empty()) line += " " + parameters;
    return line;
}

std::string CaptureStartFailureText(const std::string& commandLine, const std::string& errorText) {
    if (commandLine.size() > kMaxCommandLine) return "Command line is too long";
    return commandLine.substr(0, 256) + " --- " + errorText;
}

uint32_t NextPollInterval(uint32_t intervalMs, bool haveOutput) {
    // With output the interval drops by 10 ms while above 10: 50 gives 40, 10 stays 10.
    return haveOutput && intervalMs > 10 ? intervalMs - 10 : intervalMs;
}

}  // namespace kv
