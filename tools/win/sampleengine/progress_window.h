#pragma once
// The engine's window: a caption, a status line and a progress bar. It is
// of the class the stub waits for (".SDialog_Class_Name." + the hand-over
// token), so the stub keeps waiting while it is up; with "/Q" or "/hide"
// it exists all the same but is never shown. The work runs on the same
// thread and serves the window's messages between its steps.
#include <windows.h>

#include <string>

#include "util/win/owners_win.h"

namespace sampleengine {

class ProgressWindow {
public:
    ProgressWindow() = default;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow();

    // Registers `className` and creates the window titled `title`, shown
    // when `visible`; false when it cannot be made.
    bool Create(const std::string& className, const std::string& title, bool visible);
    void SetTitle(const std::string& text);
    // The large line ("Installing Sample Notes 1.0") and the status line.
    void SetCaption(const std::string& text);
    void SetStatus(const std::string& text);
    // The bar at done / total.
    void SetProgress(size_t done, size_t total);
    // Marks the end: the bar full or red, the caption saying how it ended.
    void Finish(bool ok, const std::string& caption, const std::string& status);
    // Keeps a shown window up for `ms` (closing it ends the wait sooner),
    // so that the user can read how it ended; returns at once when hidden.
    void Linger(unsigned ms);
    // Takes the window away.
    void Destroy();
    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
    void OnPaint(HWND w);
    void Refresh();

    HWND window_ = nullptr;
    std::string className_;
    bool visible_ = false;
    bool finished_ = false;
    bool ok_ = true;
    bool closed_ = false;
    std::string caption_;
    std::string status_;
    size_t done_ = 0;
    size_t total_ = 1;
    kv::FontHandle captionFont_;
    kv::FontHandle statusFont_;
};

}  // namespace sampleengine
