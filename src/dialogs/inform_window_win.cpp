/*
 * The inform dialog's window procedure and the layout it reapplies on resize. At WM_NCCREATE the
 * state pointer given to CreateWindowExA is stored in GWLP_USERDATA. Every later message reaches
 * Dispatch through it until WM_NCDESTROY clears it; after that, messages fall through to
 * DefWindowProcA. Dispatch relays WM_SIZE to the shared layout, paints the background and button
 * band, opens the address on a button click and marks the loop done on WM_DESTROY.
 */
#include "dialogs/box_parts_win.h"
#include "dialogs/inform_dialog_win.h"
#include "dialogs/inform_layout.h"
#include "dialogs/inform_window_win.h"

namespace kv {

const char kInformDialogClassName[] = "KRichEditBox";

namespace {

InformState* StateOf(HWND window) {
    return reinterpret_cast<InformState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void Place(HWND control, const BoxRect& r) {
    // The button stays null without an address or when its creation failed, and the page is null
    // during sizes sent before CreatePage.
    if (control == nullptr) return;
    MoveWindow(control, r.left, r.top, r.width, r.height, TRUE);
    ShowWindow(control, SW_SHOW);
}

void Paint(const InformState& state, HWND window) {
    const PaintScope paint(window);
    const HDC dc = paint.dc();
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    // Without an address there is no band; the page reaches the bottom instead.
    if (state.address.empty()) return;
    const int w = client.right;
    const int h = client.bottom;
    // The line lies on the first row below the page (the page ends at h - 43), and the button-face
    // band fills the rest.
    HorizontalLine(dc, h - kInformBandHeight, w, GetSysColor(COLOR_3DDKSHADOW));
    const RECT band{0, h - kInformBandHeight + 1, w, h};
    FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Dispatch(InformState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        LayOutInformControls(state);
        return 0;
    case WM_PAINT:
        Paint(state, window);
        return 0;
    case WM_COMMAND:
        if (state.button != nullptr && reinterpret_cast<HWND>(lParam) == state.button) {
            // The shell's failure is not reported; the dialog closes anyway.
            OpenInformAddress(state.address);
            // Posted rather than sent, so the close runs after this WM_COMMAND has returned.
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
        break;
    case WM_DESTROY:
        // RunModalLoop sees this at its next test of done and returns.
        state.done = true;
        return 1;
    case WM_NCDESTROY:
        // The state lives only as long as the dialog's loop.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void LayOutInformControls(const InformState& state) {
    if (state.dialog == nullptr) return;
    RECT client{};
    GetClientRect(state.dialog, &client);
    const InformLayout layout = LayOutInformDialog(client.right, client.bottom, !state.address.empty());
    Place(state.page, layout.page);
    Place(state.button, layout.button);
}

LRESULT CALLBACK InformWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // WM_NCCREATE brings the creation parameters; messages arriving before it find no state
        // and go straight to DefWindowProcA.
        auto* state = static_cast<InformState*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        state->dialog = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    if (InformState* state = StateOf(window)) return Dispatch(*state, window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace kv
