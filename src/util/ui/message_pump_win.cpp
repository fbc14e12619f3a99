/*
 * Win32 pumping: drains this thread's queue, sleeps, and for WaitMs repeats against the
 * millisecond clock until the deadline.
 */
#include "util/ui/message_pump.h"

#include <windows.h>

#include "util/system/clock.h"

namespace kv {
namespace {

void DispatchWaiting() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT && msg.hwnd == nullptr) {
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

void DispatchMessages() { DispatchWaiting(); }

void ProcessMessages(int64_t sleepMs) {
    DispatchMessages();
    // Sleep takes a 32-bit DWORD, so waits above 0x7FFFFFFF ms are clamped to it.
    Sleep(sleepMs <= 0 ? 0 : DWORD(sleepMs > 0x7FFFFFFF ? 0x7FFFFFFF : sleepMs));
}

void WaitMs(int64_t stepMs, int64_t durationMs) {
    RunTimedWait(stepMs, durationMs, [] { return MillisecondsNow(); }, [](int64_t step) { ProcessMessages(step); });
}

}  // namespace kv
