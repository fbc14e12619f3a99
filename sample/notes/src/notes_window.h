#pragma once
// The one window of Sample Notes: the version in large type, where the
// program runs from, and a note pad. Like an editor whose notes are never
// kept, it answers WM_CLOSE by ending at once: nothing to save, nothing
// to ask.
#include <windows.h>

#include <string>
#include <utility>

#include "util/win/owners_win.h"

namespace notes {

// The class an update's agent and the tests find the running product by.
constexpr char kWindowClass[] = "SampleNotes";

struct WindowFacts {
    std::string version;      // "2.0.0.0", from the program's own resource
    std::string programPath;  // where it runs from
};

// The window and what it draws with. The object outlives its window:
// the caller keeps it until the thread's message loop has ended, which
// happens when the window closes.
class NotesWindow {
public:
    explicit NotesWindow(WindowFacts facts) : facts_(std::move(facts)) {}
    NotesWindow(const NotesWindow&) = delete;
    NotesWindow& operator=(const NotesWindow&) = delete;

    // Registers the class and creates the window, shown as `show` asks;
    // false when it cannot.
    bool Create(HINSTANCE instance, int show);

private:
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
    bool OnCreate(HWND w);
    void OnPaint(HWND w);
    void OnSize(HWND w);

    WindowFacts facts_;
    kv::FontHandle title_;
    kv::FontHandle small_;
    kv::BrushHandle band_;
    HWND edit_ = nullptr;
};

// "2.0" of "2.0.0.0": what the window shows in large type.
std::string ShortVersion(const std::string& version);

}  // namespace notes
