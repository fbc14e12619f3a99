#include "util/ui/message_pump.h"

#include <windows.h>

#include <exception>

#include "util/system/clock.h"
#include "util/trace/trace_lines.h"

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

void ProcessMessages(int64_t sleepMs) {
    try {
        DispatchWaiting();
    } catch (...) {
        TraceCaught("YieldX", "");
    }
    Sleep(sleepMs <= 0 ? 0 : DWORD(sleepMs > 0x7FFFFFFF ? 0x7FFFFFFF : sleepMs));
}

void WaitMs(int64_t stepMs, int64_t durationMs) {
    RunTimedWait(stepMs, durationMs, [] { return MillisecondsNow(); }, [](int64_t step) { ProcessMessages(step); });
}

}  // namespace kv
