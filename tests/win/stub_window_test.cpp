// The stub main window in this process, made by the same code as the
// stub's: its size, children and fonts in both layouts, the progress
// callback, the status line, closing, and one whole run of the loop.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "dialogs/msgbox_font.h"
#include "fresh_process.h"
#include "harness/harness.h"
#include "harness/ui_automation.h"
#include "import_hook.h"
#include "inet/download_abort.h"
#include "package/languages.h"
#include "stub/main_window_role.h"
#include "util/process/cmdline.h"
#include "util/ui/autoplay.h"
#include "util/ui/progress.h"
#include "util/ui/window_helpers_win.h"
#include "util/win/last_error_win.h"
#include "util/win/owners_win.h"
#include "window/agent_state.h"
#include "window/main_progress.h"
#include "window/main_status.h"
#include "window/main_window.h"
#include "window/main_window_win.h"
#include "window/private_messages.h"

namespace kv::test {
namespace {

// Longest a whole loop may run before EndStuckLoop ends it. It is also the fresh child process's
// limit.
constexpr unsigned kRunDeadlineMs = 60000;

// Removes every quit message this thread has queued: destroying the main
// window posts one, and a stray one would end the next test's loop.
void DrainQuit() {
    MSG msg;
    // WM_QUIT as both filter bounds takes only quit messages and leaves every other message
    // queued.
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Reads the font a control was given through WM_GETFONT. When none was set, the LOGFONTA stays
// zeroed, so a face-name check fails instead of reading garbage.
LOGFONTA FontOf(HWND window) {
    LOGFONTA lf{};
    const auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    if (font != nullptr) GetObjectA(font, sizeof(lf), &lf);
    return lf;
}

// A child's place in its parent's client area.
RECT ClientPlace(HWND child) {
    // ReadWindowFacts gives the rectangle in screen coordinates. MapWindowPoints over its two
    // corners turns it into the parent's client coordinates.
    const WindowFacts facts = ReadWindowFacts(child);
    RECT r = facts.window;
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Reads a progress bar's range and position. A failed read marks the test failed and returns the
// state as default-built.
ProgressState Progress(HWND bar) {
    ProgressState state;
    EXPECT_TRUE(ReadProgress(bar, state));
    return state;
}

// The main window made through CreateMainWindow, destroyed at the end.
class MainWindowTest : public ::testing::Test {
protected:
    // The hooks the stub's roles run with.
    void SetUp() override { InstallMainWindowHooks(); }
    // Destroying the window posts a quit, so DrainQuit follows it. The abort flag is cleared
    // because closing and destroying set it, and the next test must start with it clear.
    void TearDown() override {
        if (const HWND window = MainWindowHandle()) DestroyWindow(window);
        DrainQuit();
        ClearDownloadAbortFlag();
    }

    // Also checks that MainWindowHandle reports the new window, since TearDown and later steps
    // find the window through it.
    HWND Create(const MainWindowLook& look) {
        const HWND window = CreateMainWindow("KvStubWindowTest", look);
        EXPECT_NE(window, nullptr);
        EXPECT_EQ(window, MainWindowHandle());
        return window;
    }
};

// Expected left edges of the status line and the activity bar for one character set. In 177 and
// 178 the two swap sides (status at 122, bar at 70); elsewhere the status sits at 70 and the bar
// at 416.
struct LayoutCase {
    int charset;
    int statusX;
    int activityX;
};

TEST_F(MainWindowTest, WindowAndChildrenAsLaidOutForEachCharacterSet) {
    const LayoutCase cases[] = {{0, 70, 416}, {1, 70, 416}, {177, 122, 70}, {178, 122, 70}, {204, 70, 416}};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE("charset " + std::to_string(c.charset));
        MainWindowLook look;
        look.caption = "Caption " + std::to_string(c.charset);
        look.charset = c.charset;
        const HWND window = Create(look);
        ASSERT_NE(window, nullptr);

        const WindowFacts facts = ReadWindowFacts(window);
        // The outer size, frame and caption included, is 492 by 110 whatever the character set.
        EXPECT_EQ(Width(facts.window), 492);
        EXPECT_EQ(Height(facts.window), 110);
        // CenterInWorkArea with the same size must give the window's origin, which puts it in the
        // middle of the work area.
        const WindowOrigin centred = CenterInWorkArea(492, 110);
        EXPECT_EQ(facts.window.left, centred.left);
        EXPECT_EQ(facts.window.top, centred.top);
        EXPECT_EQ(facts.style & (WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN),
                  LONG(WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN));
        // Created hidden and of fixed size, with no minimize or maximize box.
        EXPECT_FALSE(facts.style & (WS_VISIBLE | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
        EXPECT_EQ(facts.owner, nullptr);
        EXPECT_EQ(ControlText(window), look.caption);

        struct Child {
            HWND window;
            const char* className;
            RECT place;
            bool visible;
        };
        // The status line is 340 by 18 and the main bar spans 70 to 462 below it. The activity
        // bar, 46 by 13, starts hidden at the status line's height.
        const Child children[] = {
            {StatusLineHandle(), "Static", {c.statusX, 20, c.statusX + 340, 38}, true},
            {MainProgressBarHandle(), "msctls_progress32", {70, 38, 462, 51}, true},
            {ActivityBarHandle(), "msctls_progress32", {c.activityX, 20, c.activityX + 46, 33}, false},
        };
        for (const Child& child : children) {
            SCOPED_TRACE(child.className);
            ASSERT_NE(child.window, nullptr);
            EXPECT_EQ(GetParent(child.window), window);
            EXPECT_EQ(ClassNameOf(child.window), child.className);
            const RECT r = ClientPlace(child.window);
            EXPECT_EQ(r.left, child.place.left);
            EXPECT_EQ(r.top, child.place.top);
            EXPECT_EQ(r.right, child.place.right);
            EXPECT_EQ(r.bottom, child.place.bottom);
            const LONG style = ReadWindowFacts(child.window).style;
            EXPECT_TRUE(style & WS_CHILD);
            EXPECT_EQ((style & WS_VISIBLE) != 0, child.visible);
        }
        // Before any status is set, the line is empty, left-aligned and in an 11-pixel Tahoma of
        // charset 0, whatever the look's charset.
        EXPECT_EQ(ControlText(StatusLineHandle()), "");
        const LONG statusStyle = ReadWindowFacts(StatusLineHandle()).style;
        EXPECT_EQ(statusStyle & SS_TYPEMASK, SS_LEFT);
        const LOGFONTA font = FontOf(StatusLineHandle());
        EXPECT_STREQ(font.lfFaceName, "Tahoma");
        EXPECT_EQ(font.lfHeight, -11);
        EXPECT_EQ(font.lfWeight, 0);
        EXPECT_EQ(font.lfCharSet, 0);

        // Timer 1 runs from the creation on.
        EXPECT_TRUE(KillTimer(window, MainTimerId));
        // DestroyWindow must clear MainWindowHandle. The quit it posts is drained before the next
        // case builds a new window on this thread.
        ASSERT_TRUE(DestroyWindow(window));
        EXPECT_EQ(MainWindowHandle(), nullptr);
        DrainQuit();
    }
}

TEST_F(MainWindowTest, ClassHasTheArrowCursorNoBackgroundAndDoubleClicks) {
    const HWND window = Create(MainWindowLook());
    ASSERT_NE(window, nullptr);
    // The class style is exactly CS_DBLCLKS. With no background brush, the client area is filled
    // by the window's own painting, as the painting test checks.
    EXPECT_EQ(GetClassLongPtrA(window, GCL_STYLE), ULONG_PTR(CS_DBLCLKS));
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HBRBACKGROUND), ULONG_PTR(0));
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HCURSOR), ULONG_PTR(LoadCursorA(nullptr, IDC_ARROW)));
    EXPECT_EQ(GetMenu(window), nullptr);
}

TEST_F(MainWindowTest, SetUpGivesTheBarsTheirRangesAndStepsMoveTheMainBar) {
    ASSERT_NE(Create(MainWindowLook()), nullptr);
    const TProgBarShowProc progress = MainProgress;
    // As this call passes them, 50 is not used as the low end, 200 becomes the main bar's high, 10
    // its position and 3 its step.
    progress(ProgressSetUp, 50, 200, 10, 3, "not shown");
    ProgressState main = Progress(MainProgressBarHandle());
    EXPECT_EQ(main.low, 0);  // the range low argument is not used
    EXPECT_EQ(main.high, 200);
    EXPECT_EQ(main.position, 10);
    ProgressState activity = Progress(ActivityBarHandle());
    EXPECT_EQ(activity.low, 0);
    // The activity bar gets 0 to 5 whatever is passed. The fresh-process test shows it wrapping to
    // 0 after 5.
    EXPECT_EQ(activity.high, 5);
    EXPECT_EQ(activity.position, 0);

    progress(ProgressStep, 0, 0, 0, 0, "");
    progress(ProgressStep, 0, 0, 0, 0, "");
    // Two steps of 3 from 10 give 16, while the activity bar keeps its own step of 1.
    EXPECT_EQ(Progress(MainProgressBarHandle()).position, 16);
    EXPECT_EQ(SendMessageA(ActivityBarHandle(), PBM_GETSTEP, 0, 0), 1);

    // Any other kind leaves both bars alone.
    const int before = Progress(ActivityBarHandle()).position;
    progress(2, 0, 100, 1, 1, "");
    progress(-1, 0, 100, 1, 1, "");
    main = Progress(MainProgressBarHandle());
    EXPECT_EQ(main.high, 200);
    EXPECT_EQ(main.position, 16);
    EXPECT_EQ(Progress(ActivityBarHandle()).position, before);
    // The text is not shown anywhere.
    EXPECT_EQ(ControlText(StatusLineHandle()), "");
}

TEST_F(MainWindowTest, RangeHighIsCutToItsLow16Bits) {
    ASSERT_NE(Create(MainWindowLook()), nullptr);
    // Only the low 16 bits of high reach the bar: 70000 - 65536 = 4464, 65536 becomes 0, and
    // 131077 - 2 × 65536 = 5. 65535 and 10 pass as they are.
    const struct {
        int32_t high;
        int expected;
    } cases[] = {{70000, 4464}, {65535, 65535}, {65536, 0}, {131077, 5}, {10, 10}};
    for (const auto& c : cases) {
        MainProgress(ProgressSetUp, 0, c.high, 0, 1, "");
        const ProgressState main = Progress(MainProgressBarHandle());
        EXPECT_EQ(main.low, 0) << c.high;
        EXPECT_EQ(main.high, c.expected) << c.high;
    }
}

struct StatusCase {
    int charset;
    bool rightToLeft;
};

// Text, face, charset and points are set in one call. For 177 and 178 the line gets
// WS_EX_RTLREADING and SS_RIGHT; for the others it gets SS_LEFT and no extended style at all.
TEST_F(MainWindowTest, SetStatusRestylesForRightToLeftAndSetsFontAndText) {
    ASSERT_NE(Create(MainWindowLook()), nullptr);
    const HWND status = StatusLineHandle();
    // 177 first, then back: the left-to-right style must be put back too.
    const StatusCase cases[] = {{177, true}, {0, false}, {178, true}, {204, false}};
    for (const StatusCase& c : cases) {
        SCOPED_TRACE("charset " + std::to_string(c.charset));
        const std::string text = "Extracting " + std::to_string(c.charset);
        SetMainStatus(text, "Arial", c.charset, 10);
        const WindowFacts facts = ReadWindowFacts(status);
        EXPECT_EQ(facts.exStyle & WS_EX_RTLREADING, c.rightToLeft ? LONG(WS_EX_RTLREADING) : 0);
        // No extended style bit other than RTL reading may be set, in either direction of the
        // switch.
        EXPECT_EQ(facts.exStyle & ~LONG(WS_EX_RTLREADING), 0);
        EXPECT_EQ(facts.style & SS_TYPEMASK, c.rightToLeft ? SS_RIGHT : SS_LEFT);
        EXPECT_TRUE(facts.style & WS_VISIBLE);
        EXPECT_EQ(ControlText(status), text);
        const LOGFONTA font = FontOf(status);
        EXPECT_STREQ(font.lfFaceName, "Arial");
        EXPECT_EQ(font.lfCharSet, c.charset);
        // A negative lfHeight asks for a character height, here the pixels PointsToPixels gives
        // for 10 points.
        EXPECT_EQ(font.lfHeight, -PointsToPixels(10));
        EXPECT_EQ(font.lfWeight, 0);
        EXPECT_EQ(font.lfItalic, 0);
    }
}

TEST_F(MainWindowTest, ShowAndHideTheWindowAndShowTheActivityBar) {
    const HWND window = Create(MainWindowLook());
    ASSERT_NE(window, nullptr);
    ShowMainWindow();
    EXPECT_TRUE(IsWindowVisible(window));
    // IsWindowVisible on a child is true only while its parent is visible too, so this check comes
    // before HideMainWindow.
    ShowActivityBar();
    EXPECT_TRUE(IsWindowVisible(ActivityBarHandle()));
    HideMainWindow();
    EXPECT_FALSE(IsWindowVisible(window));
}

// The setup's folder belongs to the flow that made it: a window closed
// meanwhile leaves it to its owner.
TEST_F(MainWindowTest, FirstCloseOnlyAsksTransfersToStopSecondDestroysAndLeavesFoldersAlone) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    // A folder with a file in it, to show that neither close removes anything.
    const std::string temp = dir.File("SETUP_12345");
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(temp + "\\engine.exe", "x"));

    const HWND window = Create(MainWindowLook());
    ASSERT_NE(window, nullptr);
    ClearDownloadAbortFlag();
    // First close with the abort flag clear is answered 0. The window stays, the flag is set and
    // no quit is queued.
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(DownloadAbortFlag());
    EXPECT_TRUE(FileExists(temp + "\\engine.exe"));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));

    // Second close finds the flag set and destroys the window. That clears the global handle and
    // posts a quit with code 0.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(MainWindowHandle(), nullptr);
    EXPECT_TRUE(FileExists(temp + "\\engine.exe"));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(MainWindowTest, CloseWithTheAbortFlagAlreadySetDestroysAtOnce) {
    const HWND window = Create(MainWindowLook());
    ASSERT_NE(window, nullptr);
    // With the flag already set, a single close goes straight to destroying and quitting.
    SetDownloadAbortFlag();
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(MainWindowTest, DestroyingTheWindowSetsTheAbortFlag) {
    const HWND window = Create(MainWindowLook());
    ASSERT_NE(window, nullptr);
    ClearDownloadAbortFlag();
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(DownloadAbortFlag());
}

TEST_F(MainWindowTest, AnswersQueryCancelAutoPlayOnlyWhileSwitchedOn) {
    const HWND window = Create(MainWindowLook());
    ASSERT_NE(window, nullptr);
    // The shell sends this registered message, and an answer of 1 cancels AutoPlay while 0 lets it
    // go ahead.
    const UINT query = RegisterWindowMessageA("QueryCancelAutoPlay");
    ASSERT_NE(query, 0u);
    // The switch is process-wide; an unpacking test may have left it on.
    SetAutoPlayCancel(false);
    EXPECT_EQ(SendMessageA(window, query, 0, 0), 0);
    SetAutoPlayCancel(true);
    EXPECT_EQ(SendMessageA(window, query, 0, 0), 1);
    SetAutoPlayCancel(false);
    EXPECT_EQ(SendMessageA(window, query, 0, 0), 0);
}

TEST_F(MainWindowTest, AQuitReachingTheProcedureEndsTheLoop) {
    const HWND window = Create(MainWindowLook());
    ASSERT_NE(window, nullptr);
    ClearDownloadAbortFlag();
    // A WM_QUIT sent straight to the procedure, not posted, sets the abort flag and posts a real
    // quit to the queue. That posted quit is what ends the loop.
    SendMessageA(window, WM_QUIT, 0, 0);
    EXPECT_TRUE(DownloadAbortFlag());
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // The window itself stays; the loop ends on the quit message.
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(MainWindowTest, PaintingFillsTheClientAreaWithTheButtonFace) {
    const HWND window = Create(MainWindowLook());
    ASSERT_NE(window, nullptr);
    ShowMainWindow();
    UpdateWindow(window);
    const WindowFacts facts = ReadWindowFacts(window);
    // Corners and the gaps between the children; not the icon's place.
    const POINT probes[] = {{2, 2}, {facts.client.right - 3, 2}, {2, facts.client.bottom - 3},
                            {facts.client.right - 3, facts.client.bottom - 3}, {66, 30}, {240, 60}};
    const ScreenDC dc(window);
    ASSERT_TRUE(dc);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (const POINT& p : probes) {
        COLORREF seen = CLR_INVALID;
        // Polls for up to 5 seconds, since the painting may reach the screen late. seen keeps the
        // last colour read for the failure message.
        EXPECT_TRUE(WaitUntil(5000, [&] { return (seen = GetPixel(dc.get(), p.x, p.y)) == face; }))
            << p.x << "," << p.y << " is " << std::hex << seen;
    }
}

// Restores the process-wide state that a whole run of the window touches.
class ProcessStateGuard {
public:
    // Saves the command line source, agent timer count and message box font. The destructor
    // restores those and sets the listener, chosen language and abort flag back to their cleared
    // states, not to saved ones.
    ProcessStateGuard()
        : raw_(RawCommandLine()), path_(CommandLineProgramPath()), timerCount_(AgentTimerCount()), font_(MessageBoxFont()) {}
    ~ProcessStateGuard() {
        SetCommandLineSource(raw_, path_);
        SetAgentTimerCount(timerCount_);
        SetMessageBoxFont(font_.name, font_.points, font_.charset);
        SetNotifyListener(0, 0);
        ResetChosenLanguageRecordForTests();
        ClearDownloadAbortFlag();
    }

private:
    std::string raw_, path_;
    int32_t timerCount_;
    MsgBoxFontSettings font_;
};

std::string ThisExePath() {
    char path[MAX_PATH] = {};
    // GetModuleFileNameA returns the characters copied, and the string is cut there. On failure n
    // is 0 and the path is empty.
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n);
}

// The count becomes minus the /SleepX value. The switch is found in any case and with blanks
// around "=". A negative or non-numeric value, or no switch, leaves InitialAgentTimerCount.
TEST(MainWindowSleepSwitch, SetsTheAgentTimerCountToMinusItsValue) {
    const ProcessStateGuard guard;
    const struct {
        const char* args;
        int32_t expected;
    } cases[] = {{"/SleepX=0", 0}, {"/SleepX=7", -7}, {"/Q /sleepx = 12 /X", -12},
                 {"/SleepX=-2", InitialAgentTimerCount}, {"/SleepX=abc", InitialAgentTimerCount},
                 {"", InitialAgentTimerCount}};
    const std::string exe = ThisExePath();
    for (const auto& c : cases) {
        // Reset before each case, so a value left by the case before cannot make this one pass.
        SetAgentTimerCount(InitialAgentTimerCount);
        SetCommandLineSource("\"" + exe + "\" " + c.args, exe);
        ApplySleepSwitch();
        EXPECT_EQ(AgentTimerCount(), c.expected) << c.args;
    }
}

// A message-only window that collects what is posted to it.
class Listener {
public:
    // HWND_MESSAGE makes a message-only window that is never shown and only receives messages.
    // RegisterClassA fails for an already registered class and its result is ignored, so a later
    // Listener reuses the class.
    Listener() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KvStubWindowListener";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                  nullptr);
    }
    ~Listener() {
        if (window_) DestroyWindow(window_);
    }
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

TEST_F(MainWindowTest, PrivateMessagesReachTheAgentControl) {
    const HWND window = Create(MainWindowLook());
    ASSERT_NE(window, nullptr);
    // Reset at both ends so that the countdown and activity set here reach no other test.
    ResetAgentControlState();
    // wm_AgentMsg answers with the command's result: none, a write, a read.
    EXPECT_EQ(SendMessageA(window, wm_AgentMsg, 6, 9), 0);
    EXPECT_EQ(SendMessageA(window, wm_AgentMsg, 30, 4), 0);
    EXPECT_EQ(AgentShutdownCountdown(), 4);
    SetAgentActivity(AgentDownloading);
    EXPECT_EQ(SendMessageA(window, wm_AgentMsg, 7, 0), 2);
    EXPECT_EQ(SendMessageA(window, wm_ShutDown, 5, 0), 0);
    EXPECT_EQ(AgentShutdownCountdown(), 5);

    // A listener hears of its registration: the window, then the number
    // of the command message.
    const Listener listener;
    ASSERT_NE(listener.get(), nullptr);
    constexpr UINT kListenerMessage = WM_APP + 9;
    // wParam carries the listener window and lParam the message number to post to it. Registering
    // posts exactly two notices, 50 with the main window and 51 with 1125.
    SendMessageA(window, wm_LocalMsg, WPARAM(listener.get()), kListenerMessage);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, listener.get(), kListenerMessage, kListenerMessage, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 50u);
    EXPECT_EQ(msg.lParam, LPARAM(window));
    ASSERT_TRUE(PeekMessageA(&msg, listener.get(), kListenerMessage, kListenerMessage, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 51u);
    EXPECT_EQ(msg.lParam, 1125);
    EXPECT_FALSE(PeekMessageA(&msg, listener.get(), kListenerMessage, kListenerMessage, PM_REMOVE));
    // 0:0 silences it.
    SendMessageA(window, wm_LocalMsg, 0, 0);
    // After 0:0, NotifyWindow reads 0 and nothing more is posted to the old listener.
    EXPECT_EQ(NotifyWindow(), 0u);
    EXPECT_FALSE(PeekMessageA(&msg, listener.get(), kListenerMessage, kListenerMessage, PM_REMOVE));
    EXPECT_TRUE(IsWindow(window));
    ResetAgentControlState();
}

// If the first tick never came, this ends the loop so that the test fails
// instead of hanging.
bool g_guardFired = false;
void CALLBACK EndStuckLoop(HWND, UINT, UINT_PTR, DWORD) {
    g_guardFired = true;
    // Code 99 keeps a quit from this guard apart from the loop's own.
    PostQuitMessage(99);
}

// /SleepX=4 is applied at the start of the run. The first tick finds no package in this program
// and ends the loop. Teardown sets the abort flag and posts 43 with 0 to the listener.
TEST(MainWindowRun, FirstTickEndsTheLoopAndTheTeardownNotifiesTheListener) {
    const ProcessStateGuard guard;
    const std::string exe = ThisExePath();
    // The first tick runs the setup flow over this program, which carries
    // no package; /hide keeps the window hidden through it.
    SetCommandLineSource("\"" + exe + "\" /SleepX=4 /hide", exe);
    SetAgentTimerCount(InitialAgentTimerCount);
    ClearDownloadAbortFlag();
    const Listener listener;
    ASSERT_NE(listener.get(), nullptr);
    constexpr UINT kListenerMessage = WM_APP + 7;
    SetNotifyListener(reinterpret_cast<uintptr_t>(listener.get()), kListenerMessage);

    g_guardFired = false;
    // A thread timer with no window reaches EndStuckLoop only through the loop's own message
    // dispatch.
    const UINT_PTR guardTimer = SetTimer(nullptr, 0, kRunDeadlineMs, EndStuckLoop);
    RunStubMainWindow();
    KillTimer(nullptr, guardTimer);
    ASSERT_FALSE(g_guardFired) << "the first tick did not end the loop";

    EXPECT_EQ(AgentTimerCount(), -4);
    EXPECT_TRUE(DownloadAbortFlag());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, listener.get(), kListenerMessage, kListenerMessage, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 43u);
    EXPECT_EQ(msg.lParam, 0);

    // The window is left to the process's end: hidden, of the class named
    // after the program, with the default caption, its timer stopped.
    const HWND window = MainWindowHandle();
    ASSERT_NE(window, nullptr);
    // The class is named after the full path of this program.
    EXPECT_EQ(ClassNameOf(window), exe);
    EXPECT_EQ(ControlText(window), DefaultMainCaption);
    EXPECT_FALSE(IsWindowVisible(window));
    // KillTimer fails because the run already stopped the main timer.
    EXPECT_FALSE(KillTimer(window, MainTimerId));
    DestroyWindow(window);
    DrainQuit();
}

// Timer 1 refused to the main window; every other timer is set as asked.
void* g_realSetTimer = nullptr;
// Fails as SetTimer would, with ERROR_NOT_ENOUGH_QUOTA as the last error and 0 returned. Every
// other call, the test's own guard timer with its null window included, passes to the saved
// original.
UINT_PTR WINAPI SetTimerButTheMainOne(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc) {
    if (window != nullptr && id == MainTimerId) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return 0;
    }
    return reinterpret_cast<decltype(&SetTimer)>(g_realSetTimer)(window, id, ms, proc);
}

// A window without its timer would wait forever: the run ends at once,
// tears down as usual and says why.
TEST(MainWindowRun, AWindowWithoutItsTimerEndsTheRunAndSaysWhy) {
    const ProcessStateGuard guard;
    InstallMainWindowHooks();
    ClearDownloadAbortFlag();
    const Listener listener;
    ASSERT_NE(listener.get(), nullptr);
    constexpr UINT kListenerMessage = WM_APP + 8;
    SetNotifyListener(reinterpret_cast<uintptr_t>(listener.get()), kListenerMessage);
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    // The expected reason is LastErrorText for the same error the hook sets, made before the run
    // so that both read the same text.
    const std::string reason = LastErrorText();
    ASSERT_FALSE(reason.empty());

    g_guardFired = false;
    const UINT_PTR guardTimer = SetTimer(nullptr, 0, kRunDeadlineMs, EndStuckLoop);
    std::string failure = "not run";
    bool ran = true;
    {
        ImportHook hook("user32.dll", "SetTimer", reinterpret_cast<void*>(&SetTimerButTheMainOne));
        ASSERT_TRUE(hook.Installed());
        // Read after the hook is installed, so calls passed through reach the real SetTimer and
        // not the hook.
        g_realSetTimer = hook.Original();
        ran = RunMainWindow("KvStubWindowNoTimer", MainWindowLook(), failure);
    }
    KillTimer(nullptr, guardTimer);
    ASSERT_FALSE(g_guardFired) << "the loop ran without its timer";

    EXPECT_FALSE(ran);
    // The failure text is the fixed message, then "<P><P>", then the system's text for the error.
    EXPECT_EQ(failure, "Unable to start the main window's timer!<P><P>" + reason);
    EXPECT_TRUE(DownloadAbortFlag());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, listener.get(), kListenerMessage, kListenerMessage, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 43u);
    if (const HWND window = MainWindowHandle()) DestroyWindow(window);
    DrainQuit();
}

// The activity count lives for the process, so its sequence from the start
// is only seen in a fresh one: the test runs itself again in a child.
TEST(MainWindowFreshProcess, SevenStepsLeaveTheActivityBarAtOneAndASetUpDoesNotResetTheCount) {
    // In the parent process this only runs the suite again in a child and takes its verdict. In
    // the child, InFreshRun is true and the body sees a count that started with the process.
    if (!InFreshRun("MainWindowFreshProcess")) {
        // The child's output is kept apart and its report read, so that
        // its summary lines never stand in this program's output.
        EXPECT_TRUE(RunSuiteInFreshProcess("MainWindowFreshProcess", kRunDeadlineMs))
            << "the test failed in the fresh process";
        return;
    }

    const HWND window = CreateMainWindow("KvStubWindowFresh", MainWindowLook());
    ASSERT_NE(window, nullptr);
    MainProgress(ProgressSetUp, 0, 100, 0, 1, "");
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        MainProgress(ProgressStep, 0, 0, 0, 0, "");
        seen.push_back(Progress(ActivityBarHandle()).position);
    }
    // The positions are the step count modulo 6: steps 1 to 5 show 1 to 5, step 6 shows 0 and step
    // 7 shows 1. The main bar moves by its step of 1 to 7.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(Progress(MainProgressBarHandle()).position, 7);

    // A new set-up puts the bar at 0; the count goes on from 1.
    MainProgress(ProgressSetUp, 0, 100, 0, 1, "");
    EXPECT_EQ(Progress(ActivityBarHandle()).position, 0);
    MainProgress(ProgressStep, 0, 0, 0, 0, "");
    // Step 8 gives 8 modulo 6 = 2, even though the set-up had just put the bar at 0.
    EXPECT_EQ(Progress(ActivityBarHandle()).position, 2);
    DestroyWindow(window);
    DrainQuit();
}

}  // namespace
}  // namespace kv::test
