/*
 * Win32 parts of the stub's boxes: the window class, the font, a read-only text control that falls
 * back from Rich Edit to plain edit, buttons that carry their result, and a separator line.
 */
#include "dialogs/box_parts_win.h"

#include <richedit.h>

namespace kv {

bool RegisterBoxClass(HINSTANCE instance, WNDPROC procedure, const char* className) {
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system-colour background is given as the colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

FontHandle CreateBoxFont(int height, const char* face, int charset) {
    // Width 0 lets the system match the width to the height, and weight 0 takes the default
    // weight.
    return FontHandle(CreateFontA(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, BYTE(charset), OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, face));
}

bool CreateReadOnlyText(HWND parent, DWORD exStyle, DWORD style, const BoxRect& r, HFONT font, const char* text,
                        HINSTANCE instance, HWND& control) {
    bool rich = true;
    // Rich Edit is tried first; once it fails, rich is false, so a plain EDIT control returns
    // false even when it is created.
    for (const char* className : {kRichEditClass, "EDIT"}) {
        control = CreateWindowExA(exStyle, className, "", style, r.left, r.top, r.width, r.height, parent, nullptr,
                                  instance, nullptr);
        if (control != nullptr) break;
        rich = false;
    }
    if (control == nullptr) return false;
    if (rich) {
        SendMessageA(control, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
        SendMessageA(control, EM_SETBKGNDCOLOR, 0, LPARAM(GetSysColor(COLOR_WINDOW)));
    }
    SendMessageA(control, WM_SETFONT, WPARAM(font), FALSE);
    SetWindowTextA(control, text);
    return rich;
}

HWND CreateBoxButton(HWND parent, const char* caption, const BoxRect& r, HFONT font, LONG_PTR result,
                     HINSTANCE instance) {
    const HWND button = CreateWindowExA(0, "Button", caption, WS_CHILD | WS_VISIBLE, r.left, r.top, r.width,
                                        r.height, parent, nullptr, instance, nullptr);
    if (button == nullptr) return nullptr;
    SendMessageA(button, WM_SETFONT, WPARAM(font), FALSE);
    // The result travels with the button's handle.
    SetWindowLongPtrA(button, GWLP_USERDATA, result);
    return button;
}

void HorizontalLine(HDC dc, int y, int width, COLORREF colour) {
    const PenHandle pen(CreatePen(PS_SOLID, 1, colour));
    // Declared after the pen, so it is destroyed first, before the pen it selected.
    const SelectedObject selected(dc, pen.get());
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, width, y);
}

}  // namespace kv
