#pragma once
// The main window's state, shared by its source files (creation, window
// procedure, progress, status line), and its window procedure.
#include <windows.h>

#include <string>

#include "util/win/owners_win.h"
#include "window/main_window.h"

namespace kv {

struct MainWindowState {
    HWND window = nullptr;
    HWND statusLine = nullptr;
    HWND mainBar = nullptr;
    HWND activityBar = nullptr;
    // Set by DestroyMainWindow: the loop stops after the dispatch that set it.
    bool loopEnded = false;
    // Whether timer 1 runs; when not, the system's reason (possibly empty).
    bool timerSet = false;
    std::string timerError;
    // The status line's font; replaced by SetMainStatus, freed with the window.
    FontHandle statusFont;
    // What the running role does on the window's events.
    MainWindowHooks hooks;
};

MainWindowState& MainState();

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The close request: the first one only asks a running transfer to stop.
LRESULT CloseMainWindow(HWND window, WPARAM wParam, LPARAM lParam);
// The window goes: stop transfers, remove the temporary folder, end the loop.
void DestroyMainWindow();

}  // namespace kv
