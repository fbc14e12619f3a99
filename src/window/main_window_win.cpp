// The main window's life: class, creation, loop and teardown, its
// visibility and its handles.
#include "window/main_window_win.h"

#include <commctrl.h>

#include "dialogs/msgbox_font.h"
#include "inet/download_abort.h"
#include "util/process/cmdline.h"
#include "util/text/text_utils.h"
#include "util/ui/window_helpers_win.h"
#include "util/win/last_error_win.h"
#include "util/win/system_library_win.h"
#include "window/agent_notify.h"
#include "window/agent_state.h"
#include "window/main_window_layout.h"
#include "window/main_window_proc_win.h"

namespace kv {
namespace {

// comctl32 is not a known DLL on every system, so it is loaded from the
// system folder at run time rather than imported. The manifest still
// brings version 6 of the progress bar class: the window class is
// redirected to it when the bars are created.
void InitCommonControlsLibrary() {
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init = reinterpret_cast<InitFn>(
        reinterpret_cast<void*>(LoadProcedure("comctl32.dll", "InitCommonControlsEx")));
    if (init == nullptr) return;
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_PROGRESS_CLASS;
    init(&icc);
}

bool RegisterMainClass(const std::string& className, HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "MainIcon");
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = className.c_str();
    // A second window in the same process (tests) finds the class there.
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

std::string WithReason(const char* what, const std::string& reason) {
    return Concat({what, reason.empty() ? "" : "<P><P>", reason});
}

}  // namespace

void ApplySleepSwitch() {
    const int64_t sleep = GetSwitchInt64("/SleepX=", -1);
    if (sleep >= 0) SetAgentTimerCount(int32_t(-sleep));
}

void SetMainWindowHooks(const MainWindowHooks& hooks) { MainState().hooks = hooks; }

HWND CreateMainWindow(const std::string& className, const MainWindowLook& look) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterMainClass(className, instance)) return nullptr;
    MainState().loopEnded = false;
    const WindowOrigin at = CenterInWorkArea(MainWindowWidth, MainWindowHeight);
    // The creation message builds the children from the look, which it
    // only reads.
    return CreateWindowExA(0, className.c_str(), look.caption.c_str(), WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                           at.left, at.top, MainWindowWidth, MainWindowHeight, nullptr, nullptr, instance,
                           const_cast<MainWindowLook*>(&look));
}

void RunMainLoop() {
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (MainState().loopEnded) break;
    }
}

bool RunMainWindow(const std::string& className, const MainWindowLook& look, std::string& failure) {
    ApplySleepSwitch();
    InitCommonControlsLibrary();
    const HWND window = CreateMainWindow(className, look);
    failure.clear();
    if (window == nullptr)
        failure = WithReason("Unable to create the main window!", LastErrorText());
    else if (!MainState().timerSet)
        failure = WithReason("Unable to start the main window's timer!", MainState().timerError);
    SetMessageBoxFont(look.fontName, look.fontSize, look.charset);
    // Without its timer nothing would ever happen in the loop. The window
    // itself is left to the process's end.
    if (failure.empty()) {
        ShowWindow(window, SW_HIDE);
        RunMainLoop();
        KillTimer(window, MainTimerId);
    }
    SetDownloadAbortFlag();
    if (MainState().hooks.onTeardown != nullptr) MainState().hooks.onTeardown();
    PostNotify(NotifyLoopEnded, 0);
    return failure.empty();
}

void ShowMainWindow() { ShowWindow(MainState().window, SW_SHOW); }
void HideMainWindow() { ShowWindow(MainState().window, SW_HIDE); }
void ShowActivityBar() { ShowWindow(MainState().activityBar, SW_SHOW); }

bool MainWindowEnded() { return MainState().loopEnded; }

HWND MainWindowHandle() { return MainState().window; }
HWND StatusLineHandle() { return MainState().statusLine; }
HWND MainProgressBarHandle() { return MainState().mainBar; }
HWND ActivityBarHandle() { return MainState().activityBar; }

}  // namespace kv
