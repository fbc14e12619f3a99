#pragma once
// The parts the stub's own boxes are built of: their window class, their
// font, the read-only text and the push buttons.
#include <windows.h>

#include "dialogs/msgbox_layout.h"
#include "util/win/owners_win.h"

namespace kv {

// Rich Edit 1.0, loaded from the system folder while a box is open.
// (Pointers to literals: the same text elsewhere in the program is then
// stored once.)
constexpr const char* kRichEditLibrary = "RICHED32.DLL";
constexpr const char* kRichEditClass = "RICHEDIT";

// Registers a box's window class (redrawn on resizing, double clicks,
// arrow cursor, button-face background); a class already registered (a
// box opened while another is open) counts as registered.
bool RegisterBoxClass(HINSTANCE instance, WNDPROC procedure, const char* className);

// A Swiss font of the face, pixel height (negative: character height) and
// character set.
FontHandle CreateBoxFont(int height, const char* face, int charset);

// A read-only Rich Edit control at `r` in `parent`, or a plain edit
// control when Rich Edit is missing, so that the text is still shown; it
// is stored in `control` before it gets any message of ours (the parent
// may hear from it meanwhile), then given the font and the text. A Rich
// Edit control reports its resize requests and has the window colour.
// True when the control is Rich Edit; `control` is null when neither
// could be created.
bool CreateReadOnlyText(HWND parent, DWORD exStyle, DWORD style, const BoxRect& r, HFONT font, const char* text,
                        HINSTANCE instance, HWND& control);

// A push button with the caption at `r` in `parent`, in the font, that
// carries `result` as its window's user data. Null when it could not be
// created.
HWND CreateBoxButton(HWND parent, const char* caption, const BoxRect& r, HFONT font, LONG_PTR result,
                     HINSTANCE instance);

// A one-pixel line across the client area at `y`, `width` pixels long.
void HorizontalLine(HDC dc, int y, int width, COLORREF colour);

}  // namespace kv
