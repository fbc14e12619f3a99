#pragma once
// Forwards the start, the steps and the end of a transfer to a progress
// callback (the stub main window's bars), keeping the user interface alive
// around every event: transfers run on the main thread.
#include <cstdint>
#include <string>

#include "util/ui/progress.h"

namespace kv {

class TProgBar {
public:
    // Dispatches the window messages waiting in this thread's queue, once.
    using PumpProc = void (*)();

    // Every event goes to `show`, with `pump` called just before and just
    // after it; either may be null (a null `show` leaves only the pumping).
    TProgBar(TProgBarShowProc show, PumpProc pump);
    // Sends Finish.
    ~TProgBar();
    TProgBar(const TProgBar&) = delete;
    TProgBar& operator=(const TProgBar&) = delete;

    // A transfer of `maximum` steps of which `position` are reached:
    // (set up, 0, maximum, position, 1, "").
    void Start(int32_t position, int32_t maximum);
    // One more step, with the progress line: (step, 0, 0, 0, 0, text).
    void StepIt(const std::string& text);
    // The end, after which the show side resets its bars:
    // (set up, 0, 0, 0, 1, "").
    void Finish();
    // The callback has no caption: this only dispatches the waiting
    // messages once.
    void SetCaption(const std::string& text);

private:
    void Send(int32_t kind, int32_t rangeHigh, int32_t position, int32_t step, const std::string& text);
    void Pump() const;

    TProgBarShowProc show_;
    PumpProc pump_;
};

// The process's one bar for downloads: the first call creates it with
// `show` (the stub main window's progress callback) and the thread's
// message pump; every later call returns the same bar and ignores its
// argument. It lives until the process ends and is never destroyed, so no
// Finish reaches a main window that is already gone.
TProgBar& SharedProgBar(TProgBarShowProc show);

}  // namespace kv
