// The inform dialog under Wine: opened on a worker thread (it runs its own
// loop in its thread) and driven from the test thread as a user would.
// Addresses are observed through a stand-in web handler registered for
// the http and https schemes (harness/web_handler.h), and programs that
// must not start through a process snapshot.
#include <gtest/gtest.h>

#include <richedit.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/inform_dialog_win.h"
#include "harness/harness.h"
#include "harness/inform_layout.h"
#include "harness/product_record.h"
#include "harness/web_handler.h"
#include "util/trace/trace_channel.h"
#include "util/ui/window_helpers_win.h"
#include "util/win/owners_win.h"

namespace {

using namespace kv::test;

// Limits in milliseconds: the dialog must appear and finish setting up within kOpenMs, and its
// thread must return within kCloseMs once the dialog is asked to close.
constexpr unsigned kOpenMs = 20000;
constexpr unsigned kCloseMs = 20000;
// kRunMs bounds how long HandlerStarts waits for the handler's records, and in InformRefused it is
// also the life span written into the copied program's arguments file.
constexpr unsigned kRunMs = 60000;  // a process start under emulation is slow
// Window class of the dialog; tests look for top-level windows of this class only in the current
// process, and the first test checks that the class is unregistered once the dialog has ended.
const char kDialogClass[] = "KRichEditBox";

// Arguments handed unchanged to kv::ShowInformDialog. The defaults give a page, one button and an
// http address, so each test sets only the field it is about.
struct InformArgs {
    std::string title = "New Version";
    std::string button = "Download";
    std::string page = "Version 2.0 is out.\r\nIt is faster.";
    std::string address = "http://127.0.0.1:9/download";
    int width = 360;
    int height = 360;
    bool rightToLeft = false;
    std::string face = "Tahoma";
    int points = 8;
    int charset = DEFAULT_CHARSET;
};

// Shows the dialog with no owner and returns only when it has ended, so tests call it on a worker
// thread unless they expect no window at all.
bool Show(const InformArgs& a) {
    return kv::ShowInformDialog(nullptr, a.title, a.button, a.page, a.address, a.width, a.height, a.rightToLeft,
                                a.face, a.points, a.charset);
}

// Fixes the harness's wait to kRunMs, because a process start can be slow; callers pass the number
// of starts they expect and check the size of what comes back.
std::vector<std::string> HandlerStarts(const std::string& record, size_t count) {
    return kv::test::HandlerStarts(record, count, kRunMs);
}

// Fixes the harness's wait to kCloseMs; InformRefused uses it to end leftover copies of its
// program before and after each test.
void EndProcesses(const std::vector<DWORD>& pids) { kv::test::EndProcesses(pids, kCloseMs); }

// Reads the face name through GetObjectA into a LOGFONTA; a null handle or a failed read gives
// "<no font>", so a missing font fails the comparison with a readable value.
std::string FaceOf(HFONT font) {
    LOGFONTA lf{};
    return font != nullptr && GetObjectA(font, sizeof lf, &lf) ? std::string(lf.lfFaceName) : "<no font>";
}

// Each test runs at most one dialog thread at a time in worker_, and result_ carries that thread's
// answer back to the test thread.
class InformDialog : public ::testing::Test {
protected:
    // Tracing is started before every test of this fixture and of its subclasses, including the
    // refused-address tests, which wait for a trace line.
    void SetUp() override { kv::TraceStartup(); }

    // Runs the dialog on a worker thread and waits until it is set up: the
    // page there and, with an address, the button focused.
    HWND Open(const InformArgs& args) {
        // args is captured by value, so the worker thread never reads the caller's object; the
        // result is stored as 1 or 0 so that -1 can still mean "no answer".
        worker_ = std::make_unique<WorkerThread>([this, args] { result_ = Show(args) ? 1 : 0; });
        if (!worker_->Started()) return nullptr;
        // Restricting the search to this process keeps a dialog of another process from being
        // picked up.
        const HWND dialog = WaitForTopLevelWindow(kDialogClass, kOpenMs, GetCurrentProcessId());
        if (dialog == nullptr) return nullptr;
        // A button is expected only when the address has a character other than a space: both "
        // " and an empty string give npos here.
        const bool withButton = args.address.find_first_not_of(' ') != std::string::npos;
        // The top-level window appears before its children exist, so Open polls until the page and
        // the button are in place; otherwise the checks that follow would race with the dialog's
        // setup.
        const bool ready = WaitUntil(kOpenMs, [&] {
            if (FindChildOfClass(dialog, "RICHEDIT") == nullptr) return false;
            const std::vector<ButtonInfo> buttons = ListButtons(dialog);
            if (!withButton) return buttons.empty();
            // With an address there must be exactly one button, and it must hold the focus.
            return buttons.size() == 1 && FocusOf(dialog) == buttons[0].window;
        });
        return ready ? dialog : nullptr;
    }

    // 1 for true, 0 for false, -1 when the dialog's thread did not return.
    int Result() { return worker_ && worker_->Wait(kCloseMs) ? result_.load() : -1; }

    // Closes any dialog that a failed assertion left open, so that its thread can return before
    // worker_ is released.
    void TearDown() override {
        EXPECT_TRUE(CloseTopLevelWindows(kDialogClass, GetCurrentProcessId(), kCloseMs));
        worker_.reset();
    }

    std::unique_ptr<WorkerThread> worker_;
    // Atomic because the worker thread writes it and the test thread reads it.
    std::atomic<int> result_{-1};
};

TEST_F(InformDialog, WindowPageAndButtonAsOpened) {
    InformArgs args;
    // A size other than the default, so the centring and size checks below show that the size
    // passed in is the one used.
    args.width = 480;
    args.height = 300;
    const HWND dialog = Open(args);
    ASSERT_NE(dialog, nullptr);

    const WindowFacts f = ReadWindowFacts(dialog);
    EXPECT_EQ(ControlText(dialog), "New Version");
    // Masking keeps the comparison to these four bits: all of them must be set, and any other
    // style bit is ignored.
    EXPECT_EQ(f.style & (WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME),
              WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    EXPECT_TRUE(f.exStyle & WS_EX_DLGMODALFRAME);
    // Unlike the message box, this dialog is not topmost.
    EXPECT_FALSE(f.exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(f.owner, nullptr);
    // Centred on the screen (not the work area), at the size asked for.
    EXPECT_EQ(f.window.left, (GetSystemMetrics(SM_CXSCREEN) - 480) / 2);
    // For example, on a 1024 by 768 screen the window is at left (1024-480)/2 = 272 and top
    // (768-300)/2 = 234.
    EXPECT_EQ(f.window.top, (GetSystemMetrics(SM_CYSCREEN) - 300) / 2);
    EXPECT_EQ(Width(f.window), 480);
    EXPECT_EQ(Height(f.window), 300);
    // With true, the layout is checked with the button row present.
    ExpectInformLayout(dialog, true);

    const HWND page = FindChildOfClass(dialog, "RICHEDIT");
    EXPECT_EQ(ControlText(page), args.page);
    const WindowFacts pf = ReadWindowFacts(page);
    EXPECT_EQ(pf.style & (ES_MULTILINE | ES_READONLY), ES_MULTILINE | ES_READONLY);
    // Default arguments are left to right, so the page has neither right alignment nor
    // right-to-left reading.
    EXPECT_FALSE(pf.style & ES_RIGHT);
    EXPECT_FALSE(pf.exStyle & WS_EX_RTLREADING);

    const std::vector<ButtonInfo> buttons = ListButtons(dialog);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].caption, "Download");
    EXPECT_TRUE(buttons[0].isDefault);
    EXPECT_EQ(GetWindowLongPtrA(buttons[0].window, GWLP_USERDATA), 1);
    EXPECT_EQ(FocusOf(dialog), buttons[0].window);

    // The system menu's Close command, the same as the caption's close box; Result 1 shows that
    // closing without the button still returns true.
    ASSERT_TRUE(PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_TRUE(WaitForWindowGone(dialog, kCloseMs));
    EXPECT_EQ(Result(), 1);
    // The class goes with the dialog.
    WNDCLASSA wc{};
    // GetClassInfoA fails once the class is no longer registered for this module.
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), kDialogClass, &wc));
}

TEST_F(InformDialog, ResizingKeepsButtonCentredAndPageFilling) {
    const HWND dialog = Open(InformArgs());
    ASSERT_NE(dialog, nullptr);
    ExpectInformLayout(dialog, true);
    // Resizes the dialog and checks the layout again, waiting up to kOpenMs for it to settle.
    ResizeAndCheckInformLayout(dialog, true, kOpenMs);
}

TEST_F(InformDialog, WithoutAddressNoButtonAndThePageFillsAll) {
    InformArgs args;
    args.address = "   ";  // blanks only: trimmed away
    const HWND dialog = Open(args);
    ASSERT_NE(dialog, nullptr);
    ExpectInformLayout(dialog, false);
    ResizeAndCheckInformLayout(dialog, false, kOpenMs);
    // WM_CLOSE is a second way to close, next to the SC_CLOSE that the other tests use; the result
    // is 1 here too.
    ASSERT_TRUE(PostMessageA(dialog, WM_CLOSE, 0, 0));
    EXPECT_TRUE(WaitForWindowGone(dialog, kCloseMs));
    EXPECT_EQ(Result(), 1);
}

TEST_F(InformDialog, PaintsPageBackgroundLineAndBand) {
    // One pass with a button and one without; each pass opens its own dialog and replaces the
    // previous pass's worker_.
    for (bool withButton : {true, false}) {
        SCOPED_TRACE(withButton);
        InformArgs args;
        // An empty address means that no button is created.
        if (!withButton) args.address.clear();
        const HWND dialog = Open(args);
        ASSERT_NE(dialog, nullptr);
        // The client rectangle starts at 0, so its bottom is the client height.
        const int h = ReadWindowFacts(dialog).client.bottom;
        struct Probe {
            int x, y;
            COLORREF colour;
        };
        // x 0..2 is the dialog's own, left of the page.
        const std::vector<Probe> probes =
            withButton ? std::vector<Probe>{{1, 10, GetSysColor(COLOR_WINDOW)},
                                            {1, h - 44, GetSysColor(COLOR_WINDOW)},
                                            {1, h - 43, GetSysColor(COLOR_3DDKSHADOW)},
                                            {1, h - 42, GetSysColor(COLOR_BTNFACE)},
                                            {5, h - 2, GetSysColor(COLOR_BTNFACE)}}
                       : std::vector<Probe>{{1, 10, GetSysColor(COLOR_WINDOW)}, {1, h - 43, GetSysColor(COLOR_WINDOW)},
                                            {1, h - 2, GetSysColor(COLOR_WINDOW)}};
        // GetPixel reads what is on the screen, so every probe polls until the dialog has painted
        // that pixel; seen keeps the last value read for the failure message.
        const kv::ScreenDC dc(dialog);
        ASSERT_TRUE(dc);
        for (const Probe& p : probes) {
            COLORREF seen = CLR_INVALID;
            EXPECT_TRUE(WaitUntil(kOpenMs, [&] { return (seen = GetPixel(dc.get(), p.x, p.y)) == p.colour; }))
                << p.x << "," << p.y << " is " << std::hex << seen << " not " << p.colour;
        }
        // No WaitForWindowGone here: Result waits for the thread to return, which covers the
        // dialog ending before the next pass opens another one.
        ASSERT_TRUE(PostMessageA(dialog, WM_CLOSE, 0, 0));
        EXPECT_EQ(Result(), 1);
    }
}

// Each case gives the face, charset and direction passed to the dialog, and pageFace, the face the
// page is expected to use; the button is always expected to keep the face as given.
struct FontCase {
    const char* name;
    const char* face;
    int charset;
    bool rightToLeft;
    const char* pageFace;
};
// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class InformFonts : public InformDialog, public ::testing::WithParamInterface<FontCase> {};

TEST_P(InformFonts, PageAndButtonFaces) {
    const FontCase& c = GetParam();
    InformArgs args;
    args.face = c.face;
    args.charset = c.charset;
    args.rightToLeft = c.rightToLeft;
    // Ten points, so the button's font height can be checked against kv::PointsToPixels(10).
    args.points = 10;
    const HWND dialog = Open(args);
    ASSERT_NE(dialog, nullptr);

    const HWND page = FindChildOfClass(dialog, "RICHEDIT");
    CHARFORMATA format{};
    // The format is read over the first five characters of the page.
    ASSERT_TRUE(RichEditCharFormat(page, 0, 5, format));
    ASSERT_TRUE(format.dwMask & CFM_FACE);
    EXPECT_STREQ(format.szFaceName, c.pageFace);
    EXPECT_EQ(format.bCharSet, c.charset);

    const std::vector<ButtonInfo> buttons = ListButtons(dialog);
    ASSERT_EQ(buttons.size(), 1u);
    // WM_GETFONT returns the font handle the button draws with.
    const HFONT font = reinterpret_cast<HFONT>(SendMessageA(buttons[0].window, WM_GETFONT, 0, 0));
    EXPECT_EQ(FaceOf(font), c.face);
    LOGFONTA lf{};
    ASSERT_TRUE(GetObjectA(font, sizeof lf, &lf));
    // A negative lfHeight is a character height in pixels, not a cell height, so ten points must
    // map to exactly -PointsToPixels(10).
    EXPECT_EQ(lf.lfHeight, -kv::PointsToPixels(10));
    EXPECT_EQ(lf.lfCharSet, c.charset);

    const WindowFacts pf = ReadWindowFacts(page);
    EXPECT_EQ((pf.style & ES_RIGHT) != 0, c.rightToLeft);
    EXPECT_EQ((pf.exStyle & WS_EX_RTLREADING) != 0, c.rightToLeft);

    ASSERT_TRUE(PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_EQ(Result(), 1);
}

// Only the exact face "Tahoma" and an empty face give a Verdana page. "tahoma" in lower case is
// kept as given, so the comparison is case-sensitive.
const FontCase kFonts[] = {
    {"tahoma_gives_verdana_page", "Tahoma", ANSI_CHARSET, false, "Verdana"},
    {"other_face_for_both", "Arial", EASTEUROPE_CHARSET, false, "Arial"},
    {"empty_face_gives_verdana_page", "", ANSI_CHARSET, false, "Verdana"},
    {"only_exact_tahoma_is_replaced", "tahoma", ANSI_CHARSET, false, "tahoma"},
    {"right_to_left", "Tahoma", HEBREW_CHARSET, true, "Verdana"},
};

// The case names become test names, so each of them must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, InformFonts, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<FontCase>& p) { return p.param.name; });

TEST_F(InformDialog, PageTextIsNotMarkupButRtfIsRead) {
    InformArgs args;
    // Unlike RichMessageBox, the dialog does not read the tags, and the page shows them unchanged.
    args.page = "<B>not bold</B><P>";
    HWND dialog = Open(args);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ControlText(FindChildOfClass(dialog, "RICHEDIT")), "<B>not bold</B><P>");
    ASSERT_TRUE(PostMessageA(dialog, WM_CLOSE, 0, 0));
    EXPECT_EQ(Result(), 1);

    // An RTF string, on the other hand, is parsed by the rich edit control.
    args.page = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Version \\b 2.0\\b0  is out.\\par}";
    dialog = Open(args);
    ASSERT_NE(dialog, nullptr);
    const HWND page = FindChildOfClass(dialog, "RICHEDIT");
    const std::string text = ControlText(page);
    // Only the first 18 characters are compared, because the \par puts a paragraph end after them.
    EXPECT_EQ(text.substr(0, 18), "Version 2.0 is out") << text;
    CHARFORMATA format{};
    // Characters 8 to 10 are "2.0", which the RTF sets bold; characters 0 to 6 are "Version",
    // which are plain. The mask check makes sure that the whole range agrees.
    ASSERT_TRUE(RichEditCharFormat(page, 8, 11, format));
    EXPECT_TRUE((format.dwMask & CFM_BOLD) && (format.dwEffects & CFE_BOLD));
    ASSERT_TRUE(RichEditCharFormat(page, 0, 7, format));
    EXPECT_TRUE((format.dwMask & CFM_BOLD) && !(format.dwEffects & CFE_BOLD));
    ASSERT_TRUE(PostMessageA(dialog, WM_CLOSE, 0, 0));
    EXPECT_EQ(Result(), 1);
}

TEST_F(InformDialog, LongPageScrolls) {
    InformArgs args;
    args.page.clear();
    for (int i = 1; i <= 100; ++i) args.page += "Line " + std::to_string(i) + "\r\n";
    const HWND dialog = Open(args);
    ASSERT_NE(dialog, nullptr);
    // Rich Edit shows the vertical bar only when the text needs it, and
    // only when the control was made with one.
    const HWND page = FindChildOfClass(dialog, "RICHEDIT");
    // Polled, because the scroll bar appears only after the text has been laid out.
    EXPECT_TRUE(WaitUntil(kOpenMs, [&] { return (ReadWindowFacts(page).style & WS_VSCROLL) != 0; }));
    ASSERT_TRUE(PostMessageA(dialog, WM_CLOSE, 0, 0));
    EXPECT_EQ(Result(), 1);
}

// The loop serves every window of its thread and leaves the owner
// enabled: the agent's main window keeps its timer while the page is up.
// At namespace scope: a failed test's worker may outlive the test body.
std::atomic<int> g_ownerTicks{0};
// The owner window handle, written on the worker thread and read on the test thread.
std::atomic<HWND> g_owner{nullptr};
// The wParam of the WM_QUIT the worker finds after the dialog returns; -1 means none was found.
std::atomic<int> g_quitCode{-1};
// Runs on the worker thread, and only when that thread dispatches messages; while the dialog is
// up, that is its loop.
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ownerTicks; }

TEST_F(InformDialog, OwnerStaysEnabledAndItsTimerTicks) {
    worker_ = std::make_unique<WorkerThread>([this] {
        // The owner is created on the worker thread, so its timer messages go to the same queue as
        // the dialog's.
        const HWND w = CreateWindowExA(0, "STATIC", "Agent", WS_OVERLAPPED, 0, 0, 100, 50, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
        g_owner = w;
        // Ticks every 20 ms through CountTick.
        SetTimer(w, 1, 20, CountTick);
        InformArgs a;
        result_ = kv::ShowInformDialog(w, a.title, a.button, a.page, a.address, a.width, a.height, false, a.face,
                                       a.points, a.charset)
                      ? 1
                      : 0;
        // Runs only after the dialog has returned, so the owner outlives the dialog.
        KillTimer(w, 1);
        DestroyWindow(w);
    });
    ASSERT_TRUE(worker_->Started());
    const HWND dialog = WaitForTopLevelWindow(kDialogClass, kOpenMs, GetCurrentProcessId());
    ASSERT_NE(dialog, nullptr);
    const WindowFacts f = ReadWindowFacts(dialog);
    EXPECT_EQ(f.owner, g_owner.load());
    EXPECT_TRUE(IsWindowEnabled(g_owner.load()));
    const int ticks = g_ownerTicks;
    // At least three more ticks while the dialog is still open show that the dialog's loop
    // dispatches the owner's timer.
    EXPECT_TRUE(WaitUntil(kOpenMs, [&] { return g_ownerTicks >= ticks + 3; }));
    EXPECT_TRUE(IsWindow(dialog));
    ASSERT_TRUE(PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_EQ(Result(), 1);
}

// A quit message for the thread closes the dialog and is posted again for
// the loop it was meant for.
TEST_F(InformDialog, QuitClosesTheDialogAndIsPassedOn) {
    // Reset because the global outlives each test.
    g_quitCode = -1;
    worker_ = std::make_unique<WorkerThread>([this] {
        result_ = Show(InformArgs()) ? 1 : 0;
        MSG m;
        // After Show returns, the reposted WM_QUIT is still in the thread's queue; filtering on
        // WM_QUIT with PM_REMOVE takes it out and keeps its exit code.
        if (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) g_quitCode = int(m.wParam);
    });
    ASSERT_TRUE(worker_->Started());
    const HWND dialog = WaitForTopLevelWindow(kDialogClass, kOpenMs, GetCurrentProcessId());
    ASSERT_NE(dialog, nullptr);
    // Posted to the thread rather than to a window, as a thread's quit request is.
    ASSERT_TRUE(PostThreadMessageA(worker_->Id(), WM_QUIT, 42, 0));
    EXPECT_TRUE(WaitForWindowGone(dialog, kCloseMs));
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(g_quitCode.load(), 42);
}

TEST_F(InformDialog, EmptyPageWithoutAddressShowsNothing) {
    InformArgs args;
    args.page.clear();
    args.address = " ";
    // An empty page with a blank address shows no window and returns false, so it is called
    // straight on the test thread.
    EXPECT_FALSE(Show(args));
    EXPECT_TRUE(TopLevelWindows(kDialogClass, GetCurrentProcessId()).empty());
}

// The button and the empty page hand web addresses to the shell.
class InformAddresses : public InformDialog {
protected:
    void SetUp() override {
        InformDialog::SetUp();
        ASSERT_TRUE(dir_.Valid());
        // The web handler writes the starts it receives to this file in a fresh temporary
        // directory.
        record_ = dir_.File("handler.txt");
        handler_ = std::make_unique<WebHandler>(record_);
        ASSERT_TRUE(handler_->Ok());
    }
    void TearDown() override {
        // The base class closes any dialog that is still open before the handler is released.
        InformDialog::TearDown();
        handler_.reset();
    }
    TempDir dir_;
    std::string record_;
    std::unique_ptr<WebHandler> handler_;
};

TEST_F(InformAddresses, ButtonOpensTheAddressAndCloses) {
    InformArgs args;
    // The blanks on both sides must be trimmed before the address is handed on.
    args.address = "  https://127.0.0.1:9/new?v=2  ";
    const HWND dialog = Open(args);
    ASSERT_NE(dialog, nullptr);
    const std::vector<ButtonInfo> buttons = ListButtons(dialog);
    ASSERT_EQ(buttons.size(), 1u);
    // The click both opens the address and closes the dialog, and the result is 1.
    ASSERT_TRUE(ClickButton(buttons[0].window));
    EXPECT_TRUE(WaitForWindowGone(dialog, kCloseMs));
    EXPECT_EQ(Result(), 1);
    const std::vector<std::string> starts = HandlerStarts(record_, 1);
    ASSERT_EQ(starts.size(), 1u);
    // Trimmed, and whole.
    EXPECT_NE(starts[0].find("/TP_URL=\"https://127.0.0.1:9/new?v=2\""), std::string::npos) << starts[0];
}

TEST_F(InformAddresses, EmptyPageOpensTheAddressWithoutAWindow) {
    InformArgs args;
    args.page.clear();
    // A scheme in upper case is still accepted and is handed on as written.
    args.address = "HTTP://127.0.0.1:9/announce";
    // An empty page with a web address opens the address directly and returns true without a
    // window, so it is called on the test thread.
    EXPECT_TRUE(Show(args));
    EXPECT_TRUE(TopLevelWindows(kDialogClass, GetCurrentProcessId()).empty());
    const std::vector<std::string> starts = HandlerStarts(record_, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find("/TP_URL=\"HTTP://127.0.0.1:9/announce\""), std::string::npos) << starts[0];
}

// Addresses that are not web addresses are refused: a program beside a
// would-be record shows that the shell would have started it.
class InformRefused : public InformAddresses {
protected:
    void SetUp() override {
        InformAddresses::SetUp();
        // A copy of the test program under its own name, so that its processes can be counted by
        // that name.
        program_ = dir_.File("kvrefused.exe");
        ASSERT_TRUE(CopyFileTo(ToolPath("testproduct"), program_));
        // The arguments file beside the copy gives it a life of kRunMs and its own record file.
        ASSERT_TRUE(WriteWholeFile(dir_.File("testproduct.args"),
                                   "/TP_LIFEMS=" + std::to_string(kRunMs) + " /TP_RECORD=" + dir_.File("program.txt")));
        // Ends copies left over from earlier runs, so that the counts below start at zero.
        EndProcesses(ProcessesNamed("kvrefused.exe"));
    }
    void TearDown() override {
        EndProcesses(ProcessesNamed("kvrefused.exe"));
        InformAddresses::TearDown();
    }

    std::vector<std::string> Refused() const {
        std::string fileUrl = "file:///" + program_;
        for (char& c : fileUrl)
            if (c == '\\') c = '/';
        return {program_, "\"" + program_ + "\"", fileUrl, "FILE:" + program_};
    }
    std::string program_;
};

TEST_F(InformRefused, ShellWouldStartTheProgram) {
    // The observation works: the shell starts the program, at once.
    ASSERT_TRUE(kv::ShellOpen(program_, std::string(), SW_SHOWNORMAL));
    // Exactly one copy is running as soon as ShellOpen returns, which is what the later empty
    // checks rely on.
    EXPECT_EQ(ProcessesNamed("kvrefused.exe").size(), 1u);
}

TEST_F(InformRefused, EmptyPageWithAProgramOpensNothing) {
    // Receives trace lines, so that each refusal can be seen directly and not only as a missing
    // process.
    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());
    for (const std::string& address : Refused()) {
        SCOPED_TRACE(address);
        // Cleared on every pass, so that each wait sees the refusal line for its own address.
        viewer.Clear();
        InformArgs args;
        args.page.clear();
        args.address = address;
        EXPECT_FALSE(Show(args));
        // The shell starts a program before it returns; none was.
        EXPECT_TRUE(ProcessesNamed("kvrefused.exe").empty());
        EXPECT_TRUE(viewer.WaitFor("Inform: address refused", kOpenMs)) << viewer.Text();
        EXPECT_TRUE(TopLevelWindows(kDialogClass, GetCurrentProcessId()).empty());
    }
    // The web handler did not receive any of the refused addresses either.
    EXPECT_TRUE(ReadProductEvents(record_).empty());
}

TEST_F(InformRefused, ButtonWithAProgramOnlyCloses) {
    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());
    for (const std::string& address : Refused()) {
        SCOPED_TRACE(address);
        viewer.Clear();
        InformArgs args;
        args.address = address;
        const HWND dialog = Open(args);
        ASSERT_NE(dialog, nullptr);
        const std::vector<ButtonInfo> buttons = ListButtons(dialog);
        ASSERT_EQ(buttons.size(), 1u);
        ASSERT_TRUE(ClickButton(buttons[0].window));
        EXPECT_TRUE(WaitForWindowGone(dialog, kCloseMs));
        // The result is still 1 even though the address was refused.
        EXPECT_EQ(Result(), 1);
        EXPECT_TRUE(viewer.WaitFor("Inform: address refused", kOpenMs)) << viewer.Text();
        EXPECT_TRUE(ProcessesNamed("kvrefused.exe").empty());
    }
    EXPECT_TRUE(ReadProductEvents(record_).empty());
}

}  // namespace
