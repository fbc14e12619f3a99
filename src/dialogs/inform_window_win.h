#pragma once
// Inside the inform dialog: the state of the open dialog, shared by the
// code that opens it and its window procedure, which finds it through
// GWLP_USERDATA.
#include <windows.h>

#include <string>

#include "util/win/owners_win.h"

namespace kv {

struct InformState {
    std::string address;  // trimmed; empty: no button, no band
    HWND dialog = nullptr;
    HWND page = nullptr;
    HWND button = nullptr;
    FontHandle buttonFont;
    FontHandle pageFont;
    bool done = false;
};

LRESULT CALLBACK InformWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Places the page and the button for the dialog's current client area.
void LayOutInformControls(const InformState& state);

}  // namespace kv
