// Program entry of the stub.
#include <windows.h>

#include <string>

#include "stub/stub_entry.h"
#include "util/process/cmdline.h"
#include "util/system/system_folders.h"
#include "util/trace/trace_channel.h"
#include "util/win/wide_path_win.h"
#include "util/win/system_library_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything can load a library: nothing may come from the
    // folder the setup was started from.
    kv::RestrictDllSearch();
    // Module start-up: the trace channel comes first so that every later
    // line reaches the viewer.
    kv::TraceStartup();
    kv::LoadStartupLibraries();
    // Wide, as the system holds it: the paths and arguments on it may hold
    // any letter.
    kv::SetCommandLineSource(kv::Utf8FromWide(GetCommandLineW()), kv::ModulePath());
    const unsigned code = kv::RunStubEntry();
    ExitProcess(code);
}
