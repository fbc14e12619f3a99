#pragma once
// Running a command with its standard streams redirected into pipes and
// its output captured: the command line, the text of a failed start and
// the poll interval are portable rules; the run itself is Win32.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

// The exit code RunCaptured reports when the command could not be started.
inline constexpr uint32_t kCaptureStartFailed = 21;
// The longest command line the system starts.
inline constexpr size_t kMaxCommandLine = 32766;

// The command (in double quotes when it has a blank and no quote of its
// own), then one blank and the parameters when there are any.
std::string CapturedCommandLine(const std::string& command, const std::string& parameters);
// The error output of a failed start: the first 256 characters of the
// command line, " --- " and the system's error text; for a command line
// the system cannot take, "Command line is too long".
std::string CaptureStartFailureText(const std::string& commandLine, const std::string& errorText);
// The next poll interval: while output is coming, it shrinks by 10 ms down
// to no less than 10 ms.
uint32_t NextPollInterval(uint32_t intervalMs, bool haveOutput);

// Receives each piece of output as it is read (already in the ANSI code
// page); setting `cancel` ends the command with exit code 255.
using CaptureEvent = std::function<void(const std::string& text, bool& cancel)>;

// Starts `command` with `parameters` at idle priority and collects its
// standard output and error output, converted from the OEM to the ANSI
// code page, until it has ended and the pipes are drained; then pumps
// messages for `waitAfterMs` and reads once more. The command is the
// program's full path (quoted or not) or a bare name, which is taken from
// the system folder and never searched for; the command line the program
// reads is the command (quoted when it has a blank) and the parameters.
// Its standard input is empty (the first read meets the end). Pumping
// happens only at the end: the caller's windows wait while the command
// runs. A start that fails gives exit code kCaptureStartFailed (21) and
// the reason in `errorOutput`. True when the exit code is 0.
bool RunCaptured(const std::string& command, const std::string& parameters, int showState, uint32_t& exitCode,
                 std::string& output, std::string& errorOutput, uint32_t waitAfterMs,
                 const CaptureEvent& onOutput = CaptureEvent());

}  // namespace kv
