#pragma once
// The stub's own message box, under the standard boxes
// (standard_boxes_win.h). Every question and error the stub shows is one
// of these: a caption, a blue
// stripe with an icon, a Rich Edit text with the mark-up of
// msgbox_markup.h, and up to three buttons whose captions come from a
// field list so that packages and settings files can translate them.
// Main thread only; the box is modal in the calling thread and pumps the
// messages of all its windows while it is open.
#include <windows.h>

#include <cstdint>
#include <string>

#include "dialogs/msgbox_buttons.h"
#include "dialogs/msgbox_font.h"

namespace kv {

// Shows the box and returns the result code of the button chosen (1 OK,
// 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No), that of the first
// button when the time-out (ms, 0 = none) passes, 0 when it was closed
// without a button. The window that was active is disabled meanwhile.
// `style`: button set (& 0xF), icon (& 0xF0), default button
// ((>> 8) & 0xF), 0x80000 right-aligned, 0x100000 right-to-left reading,
// 0x10000000 Close greyed. `captions`: the seven-field caption list.
int RichMessageBox(HWND owner, const std::string& text, const std::string& title, uint32_t timeoutMs,
                   uint32_t style, const std::string& captions);

}  // namespace kv
