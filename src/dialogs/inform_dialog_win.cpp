#include "dialogs/inform_dialog_win.h"

#include <richedit.h>

#include "dialogs/inform_layout.h"
#include "dialogs/inform_window_win.h"
#include "dialogs/modal_loop_win.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/ui/window_helpers_win.h"
#include "util/win/system_library_win.h"

namespace kv {
namespace {

const char kRichEditLibrary[] = "RICHED32.DLL";
const char kRichEditClass[] = "RICHEDIT";  // Rich Edit 1.0

FontHandle CreateInformFont(int height, const std::string& face, int charset) {
    return FontHandle(CreateFontA(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, BYTE(charset), OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, face.c_str()));
}

bool RegisterInformClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = InformWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kInformDialogClassName;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The read-only page; a plain edit control when Rich Edit is missing, so
// that the announcement is still shown (as plain text).
HWND CreatePage(InformState& state, const std::string& page, bool rightToLeft, HINSTANCE instance) {
    const DWORD exStyle = rightToLeft ? WS_EX_RTLREADING : 0;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_WANTRETURN |
                        (rightToLeft ? ES_RIGHT : 0);
    RECT client{};
    GetClientRect(state.dialog, &client);
    const BoxRect r = LayOutInformDialog(client.right, client.bottom, !state.address.empty()).page;
    HWND control = CreateWindowExA(exStyle, kRichEditClass, "", style, r.left, r.top, r.width, r.height,
                                   state.dialog, nullptr, instance, nullptr);
    const bool rich = control != nullptr;
    if (!rich)
        control = CreateWindowExA(exStyle, "EDIT", "", style, r.left, r.top, r.width, r.height, state.dialog,
                                  nullptr, instance, nullptr);
    if (control == nullptr) return nullptr;
    if (rich) {
        SendMessageA(control, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
        SendMessageA(control, EM_SETBKGNDCOLOR, 0, LPARAM(GetSysColor(COLOR_WINDOW)));
    }
    SendMessageA(control, WM_SETFONT, WPARAM(state.pageFont.get()), FALSE);
    // As given: Rich Edit itself reads a text that begins with an RTF
    // header as RTF.
    SetWindowTextA(control, page.c_str());
    state.page = control;
    return control;
}

HWND CreateButton(InformState& state, const std::string& caption, HINSTANCE instance) {
    RECT client{};
    GetClientRect(state.dialog, &client);
    const BoxRect r = LayOutInformDialog(client.right, client.bottom, true).button;
    const HWND button = CreateWindowExA(0, "Button", caption.c_str(), WS_CHILD | WS_VISIBLE, r.left, r.top,
                                        r.width, r.height, state.dialog, nullptr, instance, nullptr);
    if (button == nullptr) return nullptr;
    SendMessageA(button, WM_SETFONT, WPARAM(state.buttonFont.get()), FALSE);
    SetWindowLongPtrA(button, GWLP_USERDATA, 1);
    SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    state.button = button;
    SetActiveWindow(state.dialog);
    SetFocus(button);
    return button;
}

// Runs until the dialog is destroyed.
void DialogLoop(InformState& state) {
    RunModalLoop(state.dialog, state.done, [](const MSG&) { return false; });
}

// True when the dialog was shown (and has been closed again).
bool ShowDialog(HWND owner, const std::string& title, const std::string& buttonCaption, const std::string& page,
                int width, int height, bool rightToLeft, const std::string& fontFace, int pointSize,
                int charset, InformState& state) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    const ModuleHandle richEdit = LoadSystemLibrary(kRichEditLibrary);
    state.buttonFont = CreateInformFont(-PointsToPixels(pointSize), fontFace, charset);
    state.pageFont = CreateInformFont(kInformPageFontHeight, InformPageFontFace(fontFace), charset);
    if (!RegisterInformClass(instance)) {
        TraceLine("ShowInformDialog: the window class cannot be registered");
        return false;
    }
    const BoxRect r = InformDialogRect(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
    const bool shown = CreateWindowExA(WS_EX_DLGMODALFRAME, kInformDialogClassName, title.c_str(),
                                       WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, r.left, r.top,
                                       r.width, r.height, owner, nullptr, instance, &state) != nullptr;
    if (shown) {
        CreatePage(state, page, rightToLeft, instance);
        if (!state.address.empty()) CreateButton(state, buttonCaption, instance);
        DialogLoop(state);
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
        TraceLine("Inform: address refused, not an http or https address >" + address + "<");
        return false;
    }
    return ShellOpen(Trim(address), std::string(), SW_SHOWNORMAL);
}

bool ShowInformDialog(HWND owner, const std::string& title, const std::string& buttonCaption,
                      const std::string& page, const std::string& address, int width, int height,
                      bool rightToLeft, const std::string& fontFace, int pointSize, int charset) {
    const std::string trimmed = Trim(address);
    if (page.empty()) {
        if (trimmed.empty()) return false;
        // The shell's answer does not count, but a refused address showed
        // nothing.
        OpenInformAddress(trimmed);
        return IsWebAddress(trimmed);
    }
    InformState state;
    state.address = trimmed;
    return ShowDialog(owner, title, buttonCaption, page, width, height, rightToLeft, fontFace, pointSize, charset,
                      state);
}

}  // namespace kv
