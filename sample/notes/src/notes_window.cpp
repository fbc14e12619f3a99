/*
 * Builds and drives Sample Notes' single window. Create registers the class, makes the two fonts
 * and the band brush, then creates the window with `this` as its creation parameter. Proc stores
 * that pointer on WM_NCCREATE and passes each later message to OnMessage. OnMessage hands
 * WM_CREATE to OnCreate (the edit child), WM_SIZE to OnSize (fits the edit below the banner) and
 * WM_PAINT to OnPaint (band, title, version and path). The fonts and brush are made before
 * CreateWindowExA because OnCreate and the first paint already use them.
 */
#include "notes_window.h"

namespace notes {
namespace {

constexpr int kBannerHeight = 112;
constexpr int kMargin = 16;
constexpr int kEditId = 100;
constexpr char kPadText[] =
    "Write your notes here.\r\n\r\nSample Notes keeps nothing: close it and the notes are gone.";

// Each release has a colour of its own, so a picture tells them apart.
COLORREF BandColour(const std::string& version) {
    return version.compare(0, 2, "1.") == 0 ? RGB(32, 84, 150) : RGB(24, 120, 72);
}

kv::FontHandle MakeFont(int height, int weight) {
    // A negative height asks GDI for that character height rather than that cell height.
    return kv::FontHandle(CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                      DEFAULT_PITCH | FF_SWISS, "Tahoma"));
}

}  // namespace

std::string ShortVersion(const std::string& version) {
    const size_t first = version.find('.');
    if (first == std::string::npos) return version;
    return version.substr(0, version.find('.', first + 1));
}

bool NotesWindow::Create(HINSTANCE instance, int show) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    // Fails when the class is already registered, so a second Create in the same process returns
    // false here.
    if (!RegisterClassA(&wc)) return false;
    title_ = MakeFont(44, FW_BOLD);
    small_ = MakeFont(14, FW_NORMAL);
    band_ = kv::BrushHandle(CreateSolidBrush(BandColour(facts_.version)));
    const std::string title = "Sample Notes " + ShortVersion(facts_.version);
    const HWND w = CreateWindowExA(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                   520, 340, nullptr, nullptr, instance, this);
    if (w == nullptr) return false;
    ShowWindow(w, show);
    UpdateWindow(w);
    return true;
}

LRESULT CALLBACK NotesWindow::Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // WM_NCCREATE is the first message that carries lpCreateParams; any message before it finds no
    // pointer and goes to DefWindowProcA.
    if (msg == WM_NCCREATE)
        SetWindowLongPtrA(w, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<NotesWindow*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    return self != nullptr ? self->OnMessage(w, msg, wp, lp) : DefWindowProcA(w, msg, wp, lp);
}

LRESULT NotesWindow::OnMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        return OnCreate(w) ? 0 : -1;
    case WM_SIZE:
        OnSize(w);
        return 0;
    case WM_PAINT:
        OnPaint(w);
        return 0;
    case WM_CLOSE:
        // An editor asks here whether to save changed notes; these are
        // never kept, so there is nothing to ask: the program ends now,
        // and its window with it. (Destroying the window first only makes
        // the end slower, seconds under emulation, while whoever closed it
        // waits for the process to go.)
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // Clears the pointer so that no message after the window's end reaches the object.
        SetWindowLongPtrA(w, GWLP_USERDATA, 0);
        break;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

bool NotesWindow::OnCreate(HWND w) {
    edit_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", kPadText,
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0,
                            0, 0, w, reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
    if (edit_ == nullptr) return false;
    // FALSE asks for no redraw now; the first paint comes later and uses the new font.
    SendMessageA(edit_, WM_SETFONT, WPARAM(small_.get()), FALSE);
    return true;
}

void NotesWindow::OnSize(HWND w) {
    // Nothing to move when the edit child was never made.
    if (edit_ == nullptr) return;
    RECT client;
    GetClientRect(w, &client);
    // The edit sits below the banner with a 16-pixel margin on each side: a 488x280 client area
    // puts it at (16,128) with size 456x136.
    MoveWindow(edit_, kMargin, kBannerHeight + kMargin, client.right - 2 * kMargin,
               client.bottom - kBannerHeight - 2 * kMargin, TRUE);
}

void NotesWindow::OnPaint(HWND w) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(w, &ps);
    RECT client;
    GetClientRect(w, &client);
    RECT band = {0, 0, client.right, kBannerHeight};
    FillRect(dc, &band, band_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    {
        const kv::SelectedObject font(dc, title_.get());
        // The title fills y 6 to 76 and the detail line fills y 76 to 104, both inside the
        // 112-pixel band.
        RECT text = {kMargin, 6, client.right - kMargin, 76};
        const std::string title = "Sample Notes " + ShortVersion(facts_.version);
        DrawTextA(dc, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    {
        const kv::SelectedObject font(dc, small_.get());
        RECT text = {kMargin, 76, client.right - kMargin, kBannerHeight - 8};
        const std::string where = "Version " + facts_.version + " - " + facts_.programPath;
        // DT_PATH_ELLIPSIS replaces the middle of a long path with an ellipsis so the line fits
        // the width.
        DrawTextA(dc, where.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    }
    EndPaint(w, &ps);
}

}  // namespace notes
