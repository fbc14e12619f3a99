/*
 * Holds one process-wide code, 0 until set; each set overwrites it.
 */
#include "setup/exit_code.h"

namespace kv {
namespace {

uint32_t g_exitCode = 0;

}  // namespace

uint32_t RunExitCode() { return g_exitCode; }
void SetRunExitCode(uint32_t code) { g_exitCode = code; }

}  // namespace kv
