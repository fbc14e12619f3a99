#pragma once
// The developer switch: an environment variable on a developer's machine
// that makes a few boxes tell more and place themselves for the developer.
#include <string>

namespace kv {

// The environment variable and the one value of it that switches the
// developer mode on.
constexpr const char* DeveloperModeVariable = "DVX";
constexpr const char* DeveloperModeCode = "731";

// True for exactly the developer code.
bool IsDeveloperModeValue(const std::string& value);
// True when the environment variable holds the code; read once and kept.
bool DeveloperMode();

}  // namespace kv
