/*
 * Shows the inform page in a window of its own class or, when the page is empty, hands the address
 * straight to the shell. ShowInformDialog trims the address into an InformState on its stack.
 * ShowDialog makes the fonts, registers the class and creates the window with that state as its
 * creation parameter, so the window procedure can find it. It then adds the page and, with an
 * address, the button, and pumps messages until WM_DESTROY sets state.done. Once registration has
 * succeeded, the class is unregistered whether or not the window appeared.
 */
#include "dialogs/inform_dialog_win.h"

#include <richedit.h>

#include "dialogs/box_parts_win.h"
#include "dialogs/inform_layout.h"
#include "dialogs/inform_window_win.h"
#include "dialogs/modal_loop_win.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/ui/window_helpers_win.h"
#include "util/win/system_library_win.h"

namespace kv {
namespace {

// The read-only page; a plain edit control when Rich Edit is missing, so
// that the announcement is still shown (as plain text).
void CreatePage(InformState& state, const std::string& page, bool rightToLeft, HINSTANCE instance) {
    const DWORD exStyle = rightToLeft ? WS_EX_RTLREADING : 0;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_WANTRETURN |
                        (rightToLeft ? ES_RIGHT : 0);
    RECT client{};
    GetClientRect(state.dialog, &client);
    // hasButton must match what LayOutInformControls passes, so that the page is placed the same
    // way here as on every later WM_SIZE.
    const BoxRect r = LayOutInformDialog(client.right, client.bottom, !state.address.empty()).page;
    // As given: Rich Edit itself reads a text that begins with an RTF
    // header as RTF.
    CreateReadOnlyText(state.dialog, exStyle, style, r, state.pageFont.get(), page.c_str(), instance, state.page);
}

HWND CreateButton(InformState& state, const std::string& caption, HINSTANCE instance) {
    RECT client{};
    GetClientRect(state.dialog, &client);
    // Passing true matches the layout WM_SIZE computes, because this is only called when the
    // address is non-empty.
    const BoxRect r = LayOutInformDialog(client.right, client.bottom, true).button;
    // The window procedure recognises the click by this handle, not by the control ID 1.
    const HWND button = CreateBoxButton(state.dialog, caption.c_str(), r, state.buttonFont.get(), 1, instance);
    if (button == nullptr) return nullptr;
    SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // Stored only after creation succeeded; WM_COMMAND tests state.button for null before opening
    // anything.
    state.button = button;
    SetActiveWindow(state.dialog);
    SetFocus(button);
    return button;
}

// Runs until the dialog is destroyed.
void DialogLoop(InformState& state) {
    RunModalLoop(state.dialog, state.done, nullptr, nullptr);
}

// True when the dialog was shown (and has been closed again).
bool ShowDialog(HWND owner, const std::string& title, const std::string& buttonCaption, const std::string& page,
                int width, int height, bool rightToLeft, const std::string& fontFace, int pointSize,
                int charset, InformState& state) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    // The local lives until this function returns, so it spans the whole modal loop.
    const ModuleHandle richEdit = LoadSystemLibrary(kRichEditLibrary);
    state.buttonFont = CreateBoxFont(-PointsToPixels(pointSize), fontFace.c_str(), charset);
    // The page height is fixed at 15 pixels whatever pointSize is; only the face and the character
    // set follow the caller.
    state.pageFont = CreateBoxFont(kInformPageFontHeight, InformPageFontFace(fontFace).c_str(), charset);
    if (!RegisterBoxClass(instance, InformWindowProc, kInformDialogClassName)) {
        TraceLine("ShowInformDialog: the window class cannot be registered");
        return false;
    }
    // The size is not clamped: a 2400-wide dialog on a 1920-wide screen gets left (1920 - 2400) /
    // 2 = -240.
    const BoxRect r = InformDialogRect(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
    // &state becomes lpCreateParams, which InformWindowProc attaches at WM_NCCREATE; the state
    // must outlive the window, and it does because the loop runs inside this call.
    const bool shown = CreateWindowExA(WS_EX_DLGMODALFRAME, kInformDialogClassName, title.c_str(),
                                       WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, r.left, r.top,
                                       r.width, r.height, owner, nullptr, instance, &state) != nullptr;
    if (shown) {
        // Page and button are created after the window because their rectangles come from its
        // client area.
        CreatePage(state, page, rightToLeft, instance);
        if (!state.address.empty()) CreateButton(state, buttonCaption, instance);
        DialogLoop(state);
        // The loop normally ends because WM_DESTROY set done, so the window is usually already
        // gone; this covers leaving the loop on a GetMessage error.
        if (IsWindow(state.dialog)) DestroyWindow(state.dialog);
    } else {
        TraceLine("ShowInformDialog: the window cannot be created");
    }
    UnregisterClassA(kInformDialogClassName, instance);
    return shown;
}

}  // namespace

bool OpenInformAddress(const std::string& address) {
    if (!IsWebAddress(address)) {
        TraceLine(std::string("Inform: address refused, not an http or https address >").append(address).append("<"));
        return false;
    }
    // IsWebAddress trims for its own check, so the shell is given the same trimmed text that was
    // checked.
    return ShellOpen(Trim(address), std::string(), SW_SHOWNORMAL);
}

bool ShowInformDialog(HWND owner, const std::string& title, const std::string& buttonCaption,
                      const std::string& page, const std::string& address, int width, int height,
                      bool rightToLeft, const std::string& fontFace, int pointSize, int charset) {
    const std::string trimmed = Trim(address);
    // An empty page needs no window; any address goes straight to the shell.
    if (page.empty()) {
        if (trimmed.empty()) return false;
        // The shell's answer does not count, but a refused address showed
        // nothing.
        OpenInformAddress(trimmed);
        return IsWebAddress(trimmed);
    }
    // The window procedure only holds a pointer to this state, and clears it at WM_NCDESTROY,
    // before this frame ends.
    InformState state;
    state.address = trimmed;
    return ShowDialog(owner, title, buttonCaption, page, width, height, rightToLeft, fontFace, pointSize, charset,
                      state);
}

}  // namespace kv
