#pragma once
// The message box's keyboard: Tab and the arrows move between the
// buttons, Enter chooses the focused one, a button's letter (typed, or
// with Alt) chooses it, Escape closes the box without a button.
#include <windows.h>

#include "dialogs/msgbox_window_win.h"

namespace kv {

// The keyboard filter of the modal loop: true when it chose a button and
// the message must not be dispatched.
bool FilterMsgBoxKey(MsgBoxState& state, const MSG& message);

}  // namespace kv
