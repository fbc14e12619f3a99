#pragma once
// The process behind a window.
#include <windows.h>

#include <string>

namespace kv {

// The executable name of the process that owns the window, from a fresh
// tool-help snapshot; empty when none.
std::string ProcessExeName(HWND window);

}  // namespace kv
