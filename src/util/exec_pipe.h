#pragma once
// Running a command with its standard streams redirected into pipes and
// its output captured (unit ExecPipe).
#include <cstdint>
#include <functional>
#include <string>

#include "util/exec_pipe_rules.h"

namespace kv {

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
