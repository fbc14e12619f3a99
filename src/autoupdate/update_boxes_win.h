#pragma once
// The agent's boxes: the standard boxes with the MsgBox
// settings of the installed settings file (its titles, button captions
// and character set).
#include <string>

#include "dialogs/msgbox_request.h"

namespace kv {

// The confirmation box (title Confirm); true for Yes.
bool AskUpdateQuestion(BoxMode mode, const std::string& text);
// The attention box (title Attention), one button.
void ShowUpdateNotice(BoxMode mode, const std::string& text);
// The error box (title Error), one button.
void ShowUpdateError(BoxMode mode, const std::string& text);

}  // namespace kv
