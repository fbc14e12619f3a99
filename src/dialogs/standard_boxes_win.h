#pragma once
// The standard boxes: every error, warning and question of the setup and
// the agent, over the stub's own message box (msgbox_win.h), in the mode,
// character set and captions of the package or the settings that asked.
// Main thread only.
#include <windows.h>

#include <cstdint>
#include <string>

#include "dialogs/msgbox_buttons.h"
#include "dialogs/msgbox_request.h"

namespace kv {

// The one way the system shows a box: mode 0 adds the caption as a heading,
// mode 2 greys Close, a mode above 2 is the owner window (otherwise the
// active window owns the box); character sets 177 and 178 read right to
// left; empty captions give the defaults. Returns the box's result code
// after letting pending messages through for 100 ms.
int ShowMessageBox(BoxMode mode, const std::string& text, const std::string& caption, uint32_t timeoutMs,
                   uint32_t style, int charset, const std::string& captions);

// Stop icon, OK; caption "Error" when empty.
void ShowError(BoxMode mode, const std::string& text, const std::string& caption = std::string(),
               int charset = DEFAULT_CHARSET, const std::string& captions = std::string());
// Exclamation icon, OK; caption "Attention" when empty.
void ShowWarning(BoxMode mode, const std::string& text, const std::string& caption = std::string(),
                 uint32_t timeoutMs = 0, int charset = DEFAULT_CHARSET,
                 const std::string& captions = std::string());
// Question icon, Yes and No; true for Yes. Caption "Confirm" when empty.
bool AskYesNo(BoxMode mode, const std::string& text, const std::string& caption = std::string(),
              uint32_t timeoutMs = 0, int charset = DEFAULT_CHARSET, const std::string& captions = std::string());
// Question icon, OK and Cancel; true for OK. Caption "Confirm" when empty.
bool AskOkCancel(BoxMode mode, const std::string& text, const std::string& caption = std::string(),
                 int charset = DEFAULT_CHARSET, const std::string& captions = std::string());

// A window handle as the mode argument.
inline BoxMode OwnedBy(HWND window) { return reinterpret_cast<BoxMode>(window); }

}  // namespace kv
