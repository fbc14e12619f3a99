// The status line, restyled for the package's language.
#include <windows.h>

#include "util/ui/window_helpers_win.h"
#include "window/main_status.h"
#include "window/main_window_layout.h"
#include "window/main_window_proc_win.h"

namespace kv {

void SetMainStatus(const std::string& text, const std::string& fontName, int charset, int pointSize) {
    MainWindowState& s = MainState();
    const HWND status = s.statusLine;
    if (ReadsRightToLeft(charset)) {
        SetWindowLongA(status, GWL_EXSTYLE, WS_EX_RTLREADING);
        SetWindowLongA(status, GWL_STYLE, WS_CHILD | WS_VISIBLE | SS_RIGHT);
    } else {
        SetWindowLongA(status, GWL_EXSTYLE, 0);
        SetWindowLongA(status, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    }
    FontHandle font(CreateFontA(-PointsToPixels(pointSize), 0, 0, 0, 0, 0, 0, 0, DWORD(charset), 0, 0, 0, 0,
                                fontName.c_str()));
    SendMessageA(status, WM_SETFONT, WPARAM(font.get()), FALSE);
    // The previous font goes only once the control no longer uses it.
    s.statusFont = std::move(font);
    SetWindowTextA(status, text.c_str());
}
}  // namespace kv
