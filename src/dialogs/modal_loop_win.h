#pragma once
// The message loop of a box or dialog that runs until its window is gone.
#include <windows.h>

namespace kv {

// Pumps the thread's messages until `done` is set (by the window's
// destruction). A quit message closes `window` and is posted again once
// the loop has ended, for the loop it was meant for. `take(message)`
// returning true keeps a message from being dispatched.
template <typename Take>
void RunModalLoop(HWND window, const bool& done, Take take) {
    bool quit = false;
    WPARAM quitCode = 0;
    MSG message;
    while (!done) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            quit = true;
            quitCode = message.wParam;
            SendMessageA(window, WM_CLOSE, 0, 0);
            continue;
        }
        if (take(message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (quit) PostQuitMessage(int(quitCode));
}

}  // namespace kv
