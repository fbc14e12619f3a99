/*
 * Watches the agent by giving it a hidden message-only window of kvctl's own to post to. Watch
 * creates that window and registers it with the agent by sending wm_LocalMsg with the window
 * handle and the message number to post. It then pumps messages in 100 ms slices until the agent
 * says it ended, the count or time runs out, or the agent's window disappears. ListenerProc prints
 * each posted notification and updates g_watch, the only state shared with the loop. Before
 * destroying its window, Watch unregisters from a still-running agent by registering a null
 * window.
 */
#include "watch.h"

#include <cstdio>
#include <string>

#include "window/private_messages.h"

namespace kvctl {
namespace {

// The message number the agent is told to post. Both wParam and lParam carry 32-bit values.
constexpr UINT kListenerMessage = WM_APP + 0x4B;
constexpr DWORD kPollMs = 100;

// Written by ListenerProc and read by the Watch loop on the same thread, between pumps.
struct WatchState {
    unsigned received = 0;
    bool agentEnded = false;
};
WatchState g_watch;

// For 40 to 42, value 1 means before and 2 means after; any other value gets "(?) ". For 50 the
// value is printed as eight hex digits.
std::string Meaning(int32_t notification, int32_t value) {
    auto phase = [value](const char* what) {
        return std::string(value == 1 ? "before " : value == 2 ? "after " : "(?) ") + what;
    };
    switch (notification) {
        case kv::NotifyInfoDownload: return phase("fetching the update information file");
        case kv::NotifyFileDownload: return phase("fetching the update setup or the inform file");
        case kv::NotifyUpdateRun: return phase("running the update setup");
        case kv::NotifyLoopEnded: return "the agent has ended";
        case kv::NotifyRegistered: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08X", unsigned(value));
            return std::string("registered with the agent's window ") + hex;
        }
        case kv::NotifyCommandMessage: return "the agent's command message";
        default: return "unknown notification";
    }
}

// Prints "notification value<TAB>meaning" and flushes so a pipe reader sees each line at once.
// Every notification counts toward --count, including 50 and 51.
LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kListenerMessage) return DefWindowProcA(window, message, wParam, lParam);
    const int32_t notification = int32_t(wParam);
    const int32_t value = int32_t(lParam);
    std::printf("%ld %ld\t%s\n", long(notification), long(value), Meaning(notification, value).c_str());
    std::fflush(stdout);
    ++g_watch.received;
    if (notification == kv::NotifyLoopEnded) g_watch.agentEnded = true;
    return 0;
}

// Returns null if the class cannot be registered or the window cannot be created. Watch then exits
// with 3.
HWND CreateListener() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ListenerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "kvctl.Listener";
    if (!RegisterClassA(&wc)) return nullptr;
    // Message-only: it takes posted messages and is never shown.
    return CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

// SMTO_ABORTIFHUNG and the timeout keep a hung agent from blocking kvctl. It is false on timeout
// or when the agent window is gone, and the agent's answer is ignored.
bool Register(HWND agent, HWND listener, UINT message, unsigned timeoutMs) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(agent, kv::wm_LocalMsg, WPARAM(listener), LPARAM(message), SMTO_ABORTIFHUNG,
                               timeoutMs, &result) != 0;
}

// Waits up to ms for any message in this thread's queue, then drains all of them, so notifications
// are handled in batches at least every 100 ms.
void PumpFor(DWORD ms) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int Watch(const AgentWindow& agent, const Options& o) {
    const HWND listener = CreateListener();
    if (listener == nullptr) {
        std::fprintf(stderr, "kvctl: cannot create the listener window\n");
        return 3;
    }
    if (!Register(agent.window, listener, kListenerMessage, o.timeoutMs)) {
        const bool gone = !IsWindow(agent.window);
        std::fprintf(stderr, gone ? "kvctl: the agent ended before it could be watched\n"
                                  : "kvctl: the agent did not take the registration\n");
        DestroyWindow(listener);
        return gone ? 1 : 3;
    }
    std::fprintf(stderr, "kvctl: watching %s (process %lu)\n", agent.className.c_str(), agent.pid);

    // An end of 0 means no time limit. For example, --seconds 30 gives the current tick count plus
    // 30000 ms.
    const ULONGLONG end = o.seconds > 0 ? GetTickCount64() + ULONGLONG(o.seconds) * 1000 : 0;
    int code = 0;
    for (;;) {
        PumpFor(kPollMs);
        if (g_watch.agentEnded) break;
        if (o.count > 0 && g_watch.received >= o.count) break;
        if (!IsWindow(agent.window)) {
            // Its last notification may still be on the way.
            PumpFor(kPollMs);
            if (g_watch.agentEnded) break;
            std::fprintf(stderr, "kvctl: the agent's window is gone without notice\n");
            code = 1;
            break;
        }
        // The time limit is checked after the other conditions, so a notification that arrives in
        // the last slice is still printed and counted.
        if (end != 0 && GetTickCount64() >= end) break;
    }
    // Leaving a running agent: it stops posting to a window about to go.
    if (!g_watch.agentEnded && IsWindow(agent.window)) Register(agent.window, nullptr, 0, o.timeoutMs);
    DestroyWindow(listener);
    return code;
}

}  // namespace kvctl
