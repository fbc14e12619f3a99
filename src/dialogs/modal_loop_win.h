#pragma once
// The message loop of a box or dialog that runs until its window is gone.
#include <windows.h>

namespace kv {

// Takes a message before it is dispatched: true keeps it from being
// dispatched.
using ModalMessageFilter = bool (*)(void* context, const MSG& message);

// Pumps the thread's messages until `done` is set (by the window's
// destruction). A quit message closes `window` and is posted again once
// the loop has ended, for the loop it was meant for. Each message goes to
// `take` (when given) first.
void RunModalLoop(HWND window, const bool& done, ModalMessageFilter take, void* context);

}  // namespace kv
