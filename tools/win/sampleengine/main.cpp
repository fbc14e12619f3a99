// sampleengine: the sample setup engine. The stub extracts a package and
// starts the engine it carries; this one installs the product the package
// describes in its install.ini, updates it when the product's agent runs a
// newer package, and, copied into the product's folder as Uninstall.exe,
// removes it again. README.md documents it for publishers: the hand-over
// with the stub, install.ini, the three runs and the exit codes.
#include <windows.h>

#include <string>

#include "engine_run.h"
#include "exit_codes.h"
#include "running_programs.h"
#include "util/system/system_folders.h"
#include "util/text/path_text.h"
#include "util/trace/trace_channel.h"
#include "util/win/last_error_win.h"
#include "util/win/owners_win.h"
#include "util/win/system_library_win.h"

namespace {

using namespace sampleengine;

// The stub's names for the hand-over (see the stub's engine launch).
constexpr char kAtomPrefix[] = "AutoUpdateAtomTokenByKavrix";
constexpr char kDialogClassPrefix[] = ".SDialog_Class_Name.";
// The window class of an uninstall, which no stub waits for.
constexpr char kUninstallClass[] = "SampleEngineUninstall";
// How long a shown window stays once the work has ended.
constexpr unsigned kDoneShowMs = 1500;
constexpr unsigned kFailureShowMs = 8000;

const char* FailedCaption(Mode mode) {
    switch (mode) {
    case Mode::Install:
        return "The installation failed";
    case Mode::Update:
        return "The update failed: the installed version is unchanged";
    case Mode::Uninstall:
        return "The uninstall failed: nothing was removed";
    }
    return "";
}

const char* DoneCaption(Mode mode) {
    switch (mode) {
    case Mode::Install:
        return "The installation is complete";
    case Mode::Update:
        return "The update is installed";
    case Mode::Uninstall:
        return "The product has been removed";
    }
    return "";
}

// The stub learns that the setup completed from the atom's absence: the
// one reference it added is taken away once, at a successful end only.
void DeleteHandOverAtom(const std::string& token, EngineLog& log) {
    const ATOM atom = GlobalFindAtomA((kAtomPrefix + token).c_str());
    if (atom == 0) {
        log.Line("the hand-over atom is missing");
        return;
    }
    kv::GlobalAtom owned(atom);
    log.Line(owned.close() ? "hand-over atom deleted" : "the hand-over atom could not be deleted");
}

int Run(EngineRun& run) {
    switch (run.options.mode) {
    case Mode::Install:
        return Install(run);
    case Mode::Update:
        return Update(run);
    case Mode::Uninstall:
        return Uninstall(run);
    }
    return ExitBadPackage;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    kv::RestrictDllSearch();
    kv::TraceStartup();
    EngineRun run;
    run.options = ReadEngineOptions();
    run.enginePath = kv::ModulePath();
    run.engineFolder = kv::TrailingBackslashRule(kv::ExtractFilePath(run.enginePath), false);
    const Mode mode = run.options.mode;
    const bool handOver = !run.options.token.empty();

    int code = ExitBadPackage;
    const std::string windowClass = handOver ? kDialogClassPrefix + run.options.token : kUninstallClass;
    if (mode != Mode::Uninstall && !handOver) {
        // Started by hand (a double click on Uninstall.exe, say): say what
        // to start instead.
        run.log.Failure("started without a hand-over token: run the setup, not its engine");
        if (!run.options.quiet)
            MessageBoxA(nullptr,
                        "This is the setup engine. Run the product's setup to install it; to remove an installed "
                        "product, use the system's list of programs (or Uninstall.exe /uninstall).",
                        "Setup", MB_OK | MB_ICONINFORMATION);
    } else if (!run.window.Create(windowClass, "Setup", !run.options.quiet)) {
        run.log.Failure("cannot make the engine's window: " + kv::LastErrorText());
    } else {
        code = Run(run);
        if (code == ExitDone)
            run.window.Finish(true, run.doneCaption.empty() ? DoneCaption(mode) : run.doneCaption, run.doneStatus);
        else run.window.Finish(false, FailedCaption(mode), run.log.LastFailure());
        run.window.Linger(code == ExitDone ? kDoneShowMs : kFailureShowMs);
        run.window.Destroy();
        if (code == ExitDone && !run.launchAfter.empty()) StartProgram(run.launchAfter, run.log);
    }
    if (code == ExitDone && handOver) DeleteHandOverAtom(run.options.token, run.log);
    run.log.Line("exit code " + std::to_string(code));
    return code;
}
