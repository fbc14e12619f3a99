// Sample Notes: the small product the sample setup installs and its agent
// keeps up to date. Its window shows which release runs and from where;
// its starts and ends go to the trace channel (out/tools/kvtrace.exe shows
// them), so that whoever watches an update sees the old release go and the
// new one come. It keeps no files and no settings of its own.
#include <windows.h>

#include <string>

#include "notes_window.h"
#include "util/files/exe_version.h"
#include "util/system/system_folders.h"
#include "util/trace/trace_channel.h"

namespace {

void Trace(const std::string& text) { kv::TraceLine(std::to_string(GetCurrentProcessId()) + " " + text); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    kv::TraceStartup();
    notes::WindowFacts facts;
    facts.version = kv::GetExeVersion(std::string());
    facts.programPath = kv::ModulePath();
    notes::NotesWindow window(facts);
    if (!window.Create(instance, show)) {
        Trace("Sample Notes " + facts.version + " could not open its window");
        return 1;
    }
    Trace("Sample Notes " + facts.version + " started: " + facts.programPath);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Trace("Sample Notes " + facts.version + " closed");
    // The window goes with the process (see NotesWindow's WM_CLOSE).
    return 0;
}
