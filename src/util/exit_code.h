#pragma once
// The exit code the process ends with, set by whatever ran last.
#include <cstdint>

namespace kv {

// 0 unless an engine ran (then its exit code) or a setup could not run.
uint32_t RunExitCode();
void SetRunExitCode(uint32_t code);

}  // namespace kv
