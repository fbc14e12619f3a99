#include <richedit.h>

#include <algorithm>

#include "dialogs/box_parts_win.h"
#include "dialogs/modal_loop_win.h"
#include "dialogs/msgbox_keys_win.h"
#include "dialogs/msgbox_markup.h"
#include "dialogs/msgbox_win.h"
#include "dialogs/msgbox_window_win.h"
#include "util/system/developer_mode.h"
#include "util/ui/window_helpers_win.h"
#include "util/win/owners_win.h"
#include "util/win/system_library_win.h"

namespace kv {
namespace {

// The process's own reference, taken by the first box and kept until the
// program ends; each box holds one more while it is open.
ModuleHandle g_richEditLibrary;

void HoldRichEditLibrary() {
    if (g_richEditLibrary) return;
    ModuleHandle library = LoadSystemLibrary(kRichEditLibrary);
    // Old systems returned error codes up to 32 in place of a handle.
    if (reinterpret_cast<uintptr_t>(library.get()) > 32) g_richEditLibrary = std::move(library);
}

FontHandle CreateMessageFont() {
    const MsgBoxFontSettings settings = MessageBoxFont();
    return CreateBoxFont(-PointsToPixels(settings.points), settings.name.c_str(), settings.charset);
}

// The system's icon of styles 0x10 to 0x40, else the program's own.
HICON IconFor(uint32_t style, HINSTANCE instance) {
    static const LPCSTR kSystemIcons[] = {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
    const uint32_t kind = (style & 0xF0) >> 4;
    if (kind >= 1 && kind <= 4) return LoadIconA(nullptr, kSystemIcons[kind - 1]);
    return LoadIconA(instance, "MainIcon");
}

BoxExtent WindowExtent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return BoxExtent{r.right - r.left, r.bottom - r.top};
}

void SizeWindow(HWND window, int width, int height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Bold where the markup asks for it; Rich Edit only.
void MarkBold(HWND text, const ConvertedMarkup& markup) {
    for (const BoldRange& range : markup.bold) {
        CHARRANGE selection{range.start - 1, range.end - 1};
        SendMessageA(text, EM_EXSETSEL, 0, LPARAM(&selection));
        CHARFORMATA format{};
        format.cbSize = sizeof(format);
        format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
        format.dwEffects = CFE_BOLD;
        SendMessageA(text, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
    }
    CHARRANGE start{0, 0};
    SendMessageA(text, EM_EXSETSEL, 0, LPARAM(&start));
}

// The read-only text; a plain edit control when Rich Edit is missing, so
// that the message is still shown (without bold).
HWND CreateTextControl(MsgBoxState& state, uint32_t style, const ConvertedMarkup& markup, HINSTANCE instance) {
    const DWORD exStyle = (style & kMsgBoxRtlReading) ? WS_EX_RTLREADING : 0;
    const DWORD ctlStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_WANTRETURN |
                           ((style & kMsgBoxRightAligned) ? ES_RIGHT : 0);
    if (CreateReadOnlyText(state.box, exStyle, ctlStyle, BoxRect{86, 30, 100, 13}, state.font.get(),
                           markup.text.c_str(), instance, state.text))
        MarkBold(state.text, markup);
    return state.text;
}

// Sizes the text control to its text: the estimate first, then, for bold
// text and only with Rich Edit, the widening tries.
void SizeTextControl(MsgBoxState& state, const ConvertedMarkup& markup, bool rich) {
    const ScreenDC dc(state.text);
    if (!dc) return;
    const SelectedObject selected(dc.get(), state.font.get());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc.get(), &metrics);
    const int lineHeight = MsgBoxLineHeight(metrics.tmHeight, metrics.tmExternalLeading, MessageBoxFont().name);
    const BoxExtent estimate = EstimateTextExtent(markup.text, lineHeight, [&](const std::string& line) {
        SIZE size{};
        GetTextExtentPoint32A(dc.get(), line.c_str(), int(line.size()), &size);
        return int(size.cx);
    });
    SizeWindow(state.text, estimate.width + 10, estimate.height);
    if (markup.bold.empty() || !rich) return;

    const int width = WidenForBoldText(estimate.width, estimate.height, [&](int tryWidth) {
        SizeWindow(state.text, tryWidth, estimate.height);
        SendMessageA(state.text, EM_REQUESTRESIZE, 0, 0);
        return state.requested;
    });
    SizeWindow(state.text, width, estimate.height);
}

void PlaceBox(MsgBoxState& state, const std::string& text) {
    const BoxExtent textSize = WindowExtent(state.text);
    const BoxExtent outer = MsgBoxOuterSize(textSize.width, textSize.height, GetSystemMetrics(SM_CXFRAME),
                                            GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION));
    WindowOrigin origin = CenterInWorkArea(outer.width, outer.height);
    // Keeps the box a developer answers most from covering the window
    // whose entry it asks about.
    if (DeveloperMode() && text.find("Do you want to store the new Entry in") != std::string::npos) {
        origin.left += 150;
        origin.top += 150;
    }
    MoveWindow(state.box, origin.left, origin.top, outer.width, outer.height, TRUE);
    ShowWindow(state.box, SW_SHOW);

    RECT client{};
    GetClientRect(state.box, &client);
    const BoxRect place = MsgBoxTextRect(client.right, client.bottom, textSize.width, textSize.height);
    MoveWindow(state.text, place.left, place.top, place.width, place.height, TRUE);
    ShowWindow(state.text, SW_SHOW);
}

void CreateButtons(MsgBoxState& state, uint32_t style, HINSTANCE instance) {
    RECT client{};
    GetClientRect(state.box, &client);
    const int count = int(std::min<size_t>(state.buttons.size(), 3));
    const int defaultIndex = MsgBoxDefaultIndex(style, count);
    for (int i = 0; i < count; ++i) {
        const BoxRect r = MsgBoxButtonRect(client.right, client.bottom, count, i);
        const MsgBoxButton& b = state.buttons[size_t(i)];
        const HWND button = CreateBoxButton(state.box, b.caption.c_str(), r, state.font.get(), b.result, instance);
        if (button == nullptr) break;
        state.slots[i] = button;
    }
    for (int i = 0; i < count && state.slots[i] != nullptr; ++i)
        SendMessageA(state.slots[i], BM_SETSTYLE, i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    if (state.slots[defaultIndex] != nullptr) {
        SetActiveWindow(state.box);
        SetFocus(state.slots[defaultIndex]);
    }
}

// Runs until the box is destroyed; the box's own keys are taken first.
void ModalLoop(MsgBoxState& state) {
    RunModalLoop(
        state.box, state.done,
        [](void* context, const MSG& message) { return FilterMsgBoxKey(*static_cast<MsgBoxState*>(context), message); },
        &state);
}

}  // namespace

int RichMessageBox(HWND owner, const std::string& text, const std::string& title, uint32_t timeoutMs,
                   uint32_t style, const std::string& captions) {
    HoldRichEditLibrary();
    MsgBoxState state;
    state.previousActive = GetActiveWindow();
    if (state.previousActive != nullptr) EnableWindow(state.previousActive, FALSE);
    state.result = kMsgBoxNone;
    state.timeoutMs = timeoutMs;
    state.buttons = MsgBoxButtons(style, captions);

    const HINSTANCE instance = GetModuleHandleA(nullptr);
    state.font = CreateMessageFont();
    const ModuleHandle boxLibrary = LoadSystemLibrary(kRichEditLibrary);
    // A box opened while another is open finds the class registered.
    if (!RegisterBoxClass(instance, MsgBoxWindowProc, kMsgBoxClassName) ||
        CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kMsgBoxClassName, title.c_str(),
                        WS_VISIBLE | WS_CAPTION | WS_SYSMENU, -100, -100, 10, 10, owner, nullptr, instance,
                        &state) == nullptr) {
        RestorePreviousWindow(state);
        return kMsgBoxNone;
    }
    if (style & kMsgBoxNoCloseFlag) {
        EnableMenuItem(GetSystemMenu(state.box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        style &= ~kMsgBoxNoCloseFlag;
    }

    const ConvertedMarkup markup = ConvertMessageMarkup(text);
    if (HWND control = CreateTextControl(state, style, markup, instance)) {
        char className[16] = {};
        GetClassNameA(control, className, sizeof(className));
        SizeTextControl(state, markup, lstrcmpiA(className, kRichEditClass) == 0);
    }
    PlaceBox(state, markup.text);
    state.icon = IconFor(style, instance);
    CreateButtons(state, style, instance);

    ModalLoop(state);
    if (IsWindow(state.box)) DestroyWindow(state.box);
    RestorePreviousWindow(state);
    // Only now is the window gone, so that the class can go too (it fails
    // quietly while an outer box is still open).
    UnregisterClassA(kMsgBoxClassName, instance);
    return state.result;
}

}  // namespace kv
