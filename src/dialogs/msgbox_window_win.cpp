/*
 * Runs the window of one message box. MsgBoxWindowProc ties the MsgBoxState given at creation to
 * the window through GWLP_USERDATA and hands every later message to Dispatch, which paints the
 * box, takes button clicks, resize requests and the time-out, and answers the AutoPlay query. A
 * click or the timer sets state.result and posts WM_CLOSE. The close path gives the previously
 * active window its input back before default processing destroys the box, and WM_DESTROY then
 * sets state.done for the modal loop.
 */
#include <richedit.h>

#include "dialogs/box_parts_win.h"
#include "dialogs/msgbox_window_win.h"
#include "util/ui/autoplay.h"

namespace kv {

const char kMsgBoxClassName[] = "KMsgBox";

namespace {

const COLORREF kStripeColour = RGB(0, 78, 152);

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it; such
// messages go straight to DefWindowProcA.
MsgBoxState* StateOf(HWND window) {
    return reinterpret_cast<MsgBoxState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Layout from the bottom: a 35-pixel button band, two 1-pixel lines above it, and the stripe from
// the top down to the lines; with h = 200 the band fills rows 165..199, the lines are rows 163 and
// 164, the stripe rows 0..162.
void Paint(const MsgBoxState& state, HWND window) {
    const PaintScope paint(window);
    const HDC dc = paint.dc();
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right;
    const int h = client.bottom;

    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HorizontalLine(dc, h - 37, w, GetSysColor(COLOR_3DDKSHADOW));
    HorizontalLine(dc, h - 36, w, RGB(255, 255, 255));
    const RECT buttonArea{0, h - 35, w, h};
    FillRect(dc, &buttonArea, GetSysColorBrush(COLOR_BTNFACE));
    const BrushHandle stripeBrush(CreateSolidBrush(kStripeColour));
    const RECT stripe{0, 0, kMsgBoxStripeWidth, h - 37};
    FillRect(dc, &stripe, stripeBrush.get());
    if (state.icon != nullptr) DrawIcon(dc, 11, 20, state.icon);
}

// Only the three buttons this box created count, so commands from any other control, the text
// control included, are ignored; a null sender returns before empty slots could match it.
bool IsOwnButton(const MsgBoxState& state, HWND control) {
    if (control == nullptr) return false;
    for (HWND slot : state.slots)
        if (slot == control) return true;
    return false;
}

LRESULT Dispatch(MsgBoxState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The timer exists only with a time-out, and WM_CLOSE kills it under the same condition.
        if (state.timeoutMs > 0) SetTimer(window, kMsgBoxTimeoutTimer, state.timeoutMs, nullptr);
        break;
    case WM_PAINT:
        Paint(state, window);
        return 0;
    case WM_COMMAND:
        if (IsOwnButton(state, reinterpret_cast<HWND>(lParam)))
            ChooseMsgBoxButton(state, reinterpret_cast<HWND>(lParam));
        break;
    case WM_TIMER:
        if (wParam == kMsgBoxTimeoutTimer) {
            // A time-out counts as choosing the first button, whose result code is kept in its
            // GWLP_USERDATA; without a first button the result stays kMsgBoxNone.
            state.result = state.slots[0] ? int(GetWindowLongPtrA(state.slots[0], GWLP_USERDATA)) : kMsgBoxNone;
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Only the box's own text control is heeded; its requested rectangle is kept as a size, so
        // rc {10, 5, 310, 85} gives 300 by 80.
        if (header != nullptr && header->hwndFrom == state.text && header->code == EN_REQUESTRESIZE) {
            const RECT& rc = reinterpret_cast<const REQRESIZE*>(lParam)->rc;
            state.requested = BoxExtent{rc.right - rc.left, rc.bottom - rc.top};
            return 0;
        }
        break;
    }
    case WM_CLOSE:
        // Re-enabling the previous window before default processing destroys the box lets
        // activation pass back to it.
        RestorePreviousWindow(state);
        if (state.timeoutMs > 0) KillTimer(window, kMsgBoxTimeoutTimer);
        break;  // default processing destroys the box
    case WM_DESTROY:
        state.done = true;
        // Sets done for the modal loop; DefWindowProcA is not called for this message.
        return 1;
    case WM_NCDESTROY:
        // The state lives only as long as the box's modal loop.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    default:
        // Inserting the next disk while a box is open must not start
        // AutoPlay over the setup.
        if (message != 0 && message == AutoPlayCancelMessage()) return 1;
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Posting WM_CLOSE, as the timer does, lets the close path run after the current message has
// returned.
void ChooseMsgBoxButton(MsgBoxState& state, HWND button) {
    state.result = int(GetWindowLongPtrA(button, GWLP_USERDATA));
    PostMessageA(state.box, WM_CLOSE, 0, 0);
}

// The flag makes a second call do nothing, and it is set even when the previous window is null or
// already destroyed.
void RestorePreviousWindow(MsgBoxState& state) {
    if (state.previousReenabled) return;
    state.previousReenabled = true;
    const HWND previous = state.previousActive;
    if (previous == nullptr || !IsWindow(previous)) return;
    EnableWindow(previous, TRUE);
    SetActiveWindow(previous);
    SetFocus(previous);
}

LRESULT CALLBACK MsgBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is stored at WM_NCCREATE, so Dispatch sees WM_NCCREATE itself and every later
    // message.
    if (message == WM_NCCREATE) {
        auto* state = static_cast<MsgBoxState*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        state->box = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    if (MsgBoxState* state = StateOf(window)) return Dispatch(*state, window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace kv
