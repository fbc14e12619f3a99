/*
 * Draws the engine's window and keeps it up to date while the work runs on the same thread. Every
 * setter stores its text or progress and calls Refresh, which repaints at once and serves pending
 * messages. Create passes `this` as the creation parameter, and Proc files it in GWLP_USERDATA at
 * WM_NCCREATE so that later messages reach OnMessage. Finish fixes the outcome, Linger holds a
 * shown window until a deadline or a close, and Destroy then takes it away. The destructor
 * unregisters the class only after the window is gone.
 */
#include "progress_window.h"

#include "util/system/clock.h"
#include "util/ui/message_pump.h"

namespace sampleengine {
namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 170;
constexpr int kMargin = 18;

kv::FontHandle MakeFont(int height, int weight) {
    return kv::FontHandle(CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                      DEFAULT_PITCH | FF_SWISS, "Tahoma"));
}

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    const kv::BrushHandle brush(CreateSolidBrush(colour));
    FillRect(dc, &r, brush.get());
}

}  // namespace

ProgressWindow::~ProgressWindow() {
    Destroy();
    // Windows does not unregister a class that still has windows, so Destroy comes first;
    // className_ is empty when Create never registered the class.
    if (!className_.empty()) UnregisterClassA(className_.c_str(), GetModuleHandleA(nullptr));
}

void ProgressWindow::Destroy() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    // Cleared even when WM_NCDESTROY has already cleared it, so a second call does nothing.
    window_ = nullptr;
}

bool ProgressWindow::Create(const std::string& className, const std::string& title, bool visible) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className.c_str();
    // On failure nothing is kept: className_ stays empty and the destructor unregisters nothing.
    if (!RegisterClassA(&wc)) return false;
    className_ = className;
    captionFont_ = MakeFont(18, FW_BOLD);
    statusFont_ = MakeFont(13, FW_NORMAL);
    // Centred across the screen and a third of the way down: on 1920 by 1080, x = (1920 - 460) / 2
    // = 730 and y = (1080 - 170) / 3 = 303.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 3;
    // `this` travels as lpCreateParams and is picked up by Proc at WM_NCCREATE.
    window_ = CreateWindowExA(0, className.c_str(), title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kWidth,
                              kHeight, nullptr, nullptr, wc.hInstance, this);
    if (window_ == nullptr) return false;
    // A hidden window still exists, so the stub still finds its class; only the showing and Linger
    // depend on this flag.
    visible_ = visible;
    if (visible_) {
        ShowWindow(window_, SW_SHOWNORMAL);
        UpdateWindow(window_);
    }
    return true;
}

void ProgressWindow::SetTitle(const std::string& text) {
    if (window_ != nullptr) SetWindowTextA(window_, text.c_str());
}

void ProgressWindow::SetCaption(const std::string& text) {
    caption_ = text;
    Refresh();
}

void ProgressWindow::SetStatus(const std::string& text) {
    status_ = text;
    Refresh();
}

void ProgressWindow::SetProgress(size_t done, size_t total) {
    done_ = done;
    // A zero total becomes 1 so that the bar's division in OnPaint never divides by zero;
    // SetProgress(0, 0) draws an empty bar.
    total_ = total == 0 ? 1 : total;
    Refresh();
}

void ProgressWindow::Finish(bool ok, const std::string& caption, const std::string& status) {
    finished_ = true;
    ok_ = ok;
    // A success fills the bar; a failure leaves it where the work stopped and paints it red.
    if (ok) done_ = total_;
    caption_ = caption;
    status_ = status;
    Refresh();
}

void ProgressWindow::Linger(unsigned ms) {
    // Hidden or already destroyed: it returns at once, so a quiet run does not wait.
    if (!visible_ || window_ == nullptr) return;
    const int64_t deadline = kv::MillisecondsNow() + ms;
    while (!closed_ && kv::MillisecondsNow() < deadline) kv::ProcessMessages(20);
}

// Paints now and serves whatever else waits, so the window keeps up with
// work done on its thread.
void ProgressWindow::Refresh() {
    if (window_ == nullptr) return;
    // TRUE erases the background, so shorter new text leaves none of the old behind.
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    kv::ProcessMessages(0);
}

LRESULT CALLBACK ProgressWindow::Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // WM_NCCREATE is the first message that carries the creation parameter; anything earlier finds
    // no pointer and goes to DefWindowProcA.
    if (msg == WM_NCCREATE)
        SetWindowLongPtrA(w, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    return self != nullptr ? self->OnMessage(w, msg, wp, lp) : DefWindowProcA(w, msg, wp, lp);
}

LRESULT ProgressWindow::OnMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        OnPaint(w);
        return 0;
    case WM_CLOSE:
        // Work in progress is never cut off halfway; once it has ended,
        // closing the window ends the wait for the reader.
        if (finished_) closed_ = true;
        // Returning without DefWindowProcA keeps the close button from destroying the window.
        return 0;
    case WM_NCDESTROY:
        // The pointer and window_ are cleared so that late messages no longer reach this object
        // and Destroy and Refresh skip the dead handle.
        SetWindowLongPtrA(w, GWLP_USERDATA, 0);
        window_ = nullptr;
        // Falls through so that DefWindowProcA still handles WM_NCDESTROY.
        break;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

void ProgressWindow::OnPaint(HWND w) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(w, &ps);
    RECT client;
    GetClientRect(w, &client);
    SetBkMode(dc, TRANSPARENT);
    {
        const kv::SelectedObject font(dc, captionFont_.get());
        // The caption turns red only after a failed Finish.
        SetTextColor(dc, finished_ && !ok_ ? RGB(170, 20, 20) : RGB(20, 20, 20));
        RECT r = {kMargin, 14, client.right - kMargin, 44};
        DrawTextA(dc, caption_.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    {
        const kv::SelectedObject font(dc, statusFont_.get());
        SetTextColor(dc, RGB(60, 60, 60));
        RECT r = {kMargin, 48, client.right - kMargin, 84};
        // The status may wrap within its 36-pixel band; whatever does not fit ends in an ellipsis.
        DrawTextA(dc, status_.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    RECT bar = {kMargin, 94, client.right - kMargin, 114};
    FillColour(dc, bar, RGB(200, 200, 200));
    RECT inner = {bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
    FillColour(dc, inner, RGB(245, 245, 245));
    // done_ is capped at total_, so the fill never passes the frame; for an inner width of 400 and
    // 3 of 8 done, the fill is 400 * 3 / 8 = 150 pixels.
    inner.right = inner.left + LONG((inner.right - inner.left) * (done_ > total_ ? total_ : done_) / total_);
    FillColour(dc, inner, finished_ && !ok_ ? RGB(190, 40, 40) : RGB(38, 120, 200));
    EndPaint(w, &ps);
}

}  // namespace sampleengine
