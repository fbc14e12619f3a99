// testproduct: a stand-in for the installed product that an update shuts
// down and restarts. It is a small windowed program (the agent finds a
// running product by its top-level window) that records each start and
// what it was asked to do, and can be told to resist each way of being
// shut down. One source, built as version 1.0.0.0 (testproduct.exe) and
// 2.0.0.0 (testproduct2.exe), so that a test sees which one runs after an
// update. kUsage lists the switches; README.md says more.
#include <windows.h>

#include <cstring>
#include <string>

#include "../testengine/record.h"
#include "../testengine/switches.h"
#include "../testengine/wide.h"
#include "product_record.h"
#include "util/win/owners_win.h"

namespace {

using kv::testproduct::RecordLine;

const char kUsage[] =
    "testproduct: stand-in product for update tests (switches: /name=value)\n"
    "  /TP_RECORD=path   append a line per start and event to the file\n"
    "  /TP_NOCLOSE       ignore WM_CLOSE (the window stays)\n"
    "  /TP_NOQUIT        ignore WM_QUIT (the message loop goes on)\n"
    "  /TP_CLOSEMS=n     accept WM_CLOSE but end only n ms later (a\n"
    "                    product that asks its user to save first)\n"
    "  /TP_BOXES=n       watch for another program's message box (class\n"
    "                    KMsgBox) with one OK button: stay while it is\n"
    "                    answered n times, exit when it shows the next time\n"
    "  /TP_LIFEMS=n      end by itself after n ms\n"
    "  /TP_HELP, --help  this text on standard output\n"
    "Switches missing from the command line are read from testproduct.args\n"
    "beside the program (a restarted product gets no arguments).\n";

constexpr char kWindowClass[] = "KvTestProduct";
constexpr char kArgsFileName[] = "testproduct.args";
constexpr char kBoxClass[] = "KMsgBox";
constexpr UINT_PTR kBoxTimer = 1;
constexpr UINT kBoxPollMs = 20;
constexpr UINT_PTR kLifeTimer = 2;
constexpr UINT_PTR kCloseTimer = 3;

struct Product {
    std::string record;
    std::string version;
    bool ignoreClose = false;
    bool ignoreQuit = false;
    uint32_t closeDelayMs = 0;
    bool watchBoxes = false;
    uint32_t boxesToStay = 0;
    uint32_t boxesSeen = 0;
    HWND lastBox = nullptr;
    HWND window = nullptr;
    bool windowGone = false;
};

Product g_product;

void Record(const std::string& event, const kv::testproduct::Fields& fields) {
    if (!g_product.record.empty()) kv::testengine::AppendToFile(g_product.record, RecordLine(event, fields));
}

std::string ModulePath() {
    wchar_t buf[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buf, 32768);
    return n == 0 || n >= 32768 ? std::string() : kv::testengine::Utf8Of(buf, int(n));
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The args file beside the program, its line breaks turned into blanks;
// empty when there is none.
std::string ArgsFileText(const std::string& exePath) {
    const std::string path = FolderOf(exePath) + "\\" + kArgsFileName;
    const kv::FileHandle file(CreateFileW(kv::testengine::WideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::string();
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return text;
}

std::string Trimmed(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string StartShow() {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    return (si.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(si.wShowWindow) : std::string("none");
}

void WriteStdOut(const std::string& text) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE) WriteFile(out, text.data(), DWORD(text.size()), &written, nullptr);
}

// The product ends at once, its window with it: under emulation the
// window's own destruction can take seconds, and the end a test asks for
// is the one it scripted (/TP_CLOSEMS), not the system's pace.
void EndBy(const char* reason) {
    Record("End", {{"by", reason}});
    TerminateProcess(GetCurrentProcess(), 0);
}

// True when the box's buttons are its one OK button. A box shows before
// its buttons are made, one after the other: a question on its way to
// Yes and No has its Yes alone for a moment.
bool HasOnlyAnOkButton(HWND box) {
    const HWND first = FindWindowExA(box, nullptr, "Button", nullptr);
    if (first == nullptr || FindWindowExA(box, first, "Button", nullptr) != nullptr) return false;
    char caption[16] = {};
    GetWindowTextA(first, caption, sizeof caption);
    return std::strcmp(caption, "&OK") == 0;
}

// A message box of another process that this product has not seen yet:
// a box with its one OK button (the request to close the product; the
// update's questions before it have Yes and No, and a box still being
// built has no button yet). A box is new when its handle differs from the
// last one seen, so that a box closed and the next opened between two
// looks still count as two.
void LookForBox() {
    HWND box = nullptr;
    while ((box = FindWindowExA(nullptr, box, kBoxClass, nullptr)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(box, &pid);
        if (pid != GetCurrentProcessId() && IsWindowVisible(box) && HasOnlyAnOkButton(box)) break;
    }
    if (box != nullptr && box != g_product.lastBox) {
        ++g_product.boxesSeen;
        Record("Box", {{"seen", std::to_string(g_product.boxesSeen)}});
        // Answered boxesToStay times already: the user closes the product
        // now, while this box is still up.
        if (g_product.boxesSeen > g_product.boxesToStay) EndBy("box");
    }
    g_product.lastBox = box;
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    const std::string text = "Test product " + g_product.version;
    DrawTextA(dc, text.c_str(), int(text.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(window, &ps);
}

LRESULT CALLBACK ProductProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_TIMER:
        if (wp == kBoxTimer) LookForBox();
        if (wp == kLifeTimer) EndBy("lifetime");
        if (wp == kCloseTimer) EndBy("close");
        return 0;
    case WM_CLOSE:
        Record("Close", {{"wparam", std::to_string(wp)}, {"lparam", std::to_string(lp)},
                         {"action", g_product.ignoreClose ? "ignored" : "accepted"}});
        if (g_product.ignoreClose) return 0;
        // Still running meanwhile: a product that saves its work first.
        if (g_product.closeDelayMs > 0 && SetTimer(window, kCloseTimer, g_product.closeDelayMs, nullptr)) return 0;
        EndBy("close");
        return 0;
    case WM_DESTROY:
        g_product.windowGone = true;
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, msg, wp, lp);
    }
}

HWND CreateProductWindow() {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ProductProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassA(&wc)) return nullptr;
    const std::string title = "Test product " + g_product.version;
    const HWND w = CreateWindowExA(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                   360, 160, nullptr, nullptr, wc.hInstance, nullptr);
    // SW_SHOWDEFAULT takes the show state the starter gave.
    if (w != nullptr) ShowWindow(w, SW_SHOWDEFAULT);
    return w;
}

// The message loop. A quit message posted to the thread ends it unless
// the product ignores quits; the quit that follows the window's own end
// always ends it.
void RunLoop() {
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1) return;
        if (got == 0) {
            if (g_product.windowGone) return;
            Record("Quit", {{"wparam", std::to_string(msg.wParam)},
                            {"action", g_product.ignoreQuit ? "ignored" : "accepted"}});
            if (g_product.ignoreQuit) continue;
            EndBy("quit");
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string commandLine = kv::testengine::Utf8Of(GetCommandLineW());
    const std::string exePath = ModulePath();
    const std::string arguments = kv::testengine::ArgumentsOf(commandLine, exePath);
    const std::string argsFile = Trimmed(ArgsFileText(exePath));
    // The command line's switches come first, so they win over the file's.
    const kv::testengine::Switches sw(arguments + " " + argsFile);
    if (sw.Has("TP_HELP") || arguments == "--help" || arguments == "/?") {
        WriteStdOut(kUsage);
        return 0;
    }
    g_product.record = sw.Value("TP_RECORD");
    g_product.version = kv::testproduct::OwnVersion();
    g_product.ignoreClose = sw.Has("TP_NOCLOSE");
    g_product.ignoreQuit = sw.Has("TP_NOQUIT");
    g_product.closeDelayMs = sw.Number("TP_CLOSEMS", 0);
    g_product.watchBoxes = sw.Has("TP_BOXES");
    g_product.boxesToStay = sw.Number("TP_BOXES", 0);

    Record("Start", {{"version", g_product.version},
                     {"time", kv::testproduct::LocalTimeText()},
                     {"show", StartShow()},
                     {"exe", exePath},
                     {"argsfile", argsFile},
                     {"cmdline", commandLine}});

    g_product.window = CreateProductWindow();
    if (g_product.window == nullptr) {
        Record("End", {{"by", "nowindow"}});
        return 2;
    }
    if (g_product.watchBoxes) SetTimer(g_product.window, kBoxTimer, kBoxPollMs, nullptr);
    if (sw.Has("TP_LIFEMS")) SetTimer(g_product.window, kLifeTimer, sw.Number("TP_LIFEMS", 0), nullptr);
    RunLoop();
    Record("End", {{"by", "destroyed"}});
    return 0;
}
