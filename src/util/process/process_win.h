#pragma once
// The parts of finding another program's process that hand out or take
// the system's window types (util/process/process.h has the rest).
#include <windows.h>

#include <string>

#include "util/process/process.h"

namespace kv {

// The main window of the process: among its top-level windows the one
// that owns most of the others, then a titled one, then a visible one;
// null when the process or a window is not found.
HWND FindProcessMainWindow(const std::string& path, bool fullPathOnly, bool firstMatch);
// Posts the message to the process's main window; false when none.
bool PostProcessMessage(const std::string& path, bool fullPathOnly, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv
