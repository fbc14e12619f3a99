#pragma once
// The stub main window's handles: the window itself, created for a run or
// a test, and its children.
#include <windows.h>

#include <string>

#include "window/main_window.h"

namespace kv {

// Registers the window class of that name (kept registered for the
// process) and creates the hidden window with its children, timer 1 and
// the status font. Null when it cannot be created. RunMainWindow does
// this and then runs the loop; tests call it to look at the window.
HWND CreateMainWindow(const std::string& className, const MainWindowLook& look);

// Null until the window is created and after it is gone.
HWND MainWindowHandle();
HWND StatusLineHandle();
HWND MainProgressBarHandle();
HWND ActivityBarHandle();

}  // namespace kv
