/*
 * The pump shared by the modal boxes: it loops on GetMessageA until the caller's done flag turns
 * true, offering each message to an optional filter before dispatch.
 */
#include "dialogs/modal_loop_win.h"

namespace kv {

void RunModalLoop(HWND window, const bool& done, ModalMessageFilter take, void* context) {
    bool quit = false;
    WPARAM quitCode = 0;
    MSG message;
    while (!done) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            quit = true;
            quitCode = message.wParam;
            // Sent rather than posted, so the close is handled before the next test of done; the
            // quit code is kept to be reposted after the loop.
            SendMessageA(window, WM_CLOSE, 0, 0);
            continue;
        }
        if (take != nullptr && take(context, message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (quit) PostQuitMessage(int(quitCode));
}

}  // namespace kv
