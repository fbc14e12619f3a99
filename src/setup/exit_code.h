#pragma once
// The exit code the process ends with: the engine's own, passed on
// unchanged, or one of the stub's codes below, set by whatever ran last.
#include <cstdint>

namespace kv {

// Nothing ran, or the user said No or Cancel.
constexpr uint32_t kExitNothingRun = 0;
// The setup could not run: damaged package, a compressed entry that does
// not inflate, no plain temp folder of its own to extract into, or an
// engine that could not be started. The value installer
// callers already read as "installation failed" (ERROR_INSTALL_FAILURE).
constexpr uint32_t kExitSetupFailed = 1603;

// 0 unless an engine ran (then its exit code) or a setup could not run.
uint32_t RunExitCode();
void SetRunExitCode(uint32_t code);

}  // namespace kv
