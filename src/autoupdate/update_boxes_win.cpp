/*
 * Passes the agent's MsgBox settings (titles, character set and button caption) to the standard
 * boxes, so the three update boxes share one look.
 */
#include "autoupdate/update_boxes_win.h"

#include "dialogs/standard_boxes_win.h"
#include "package/agent_settings.h"

namespace kv {

bool AskUpdateQuestion(BoxMode mode, const std::string& text) {
    return AskYesNo(mode, text, MsgBoxConfirm(), 0, int(MsgBoxCharSet()), MsgBoxBtnText());
}

void ShowUpdateNotice(BoxMode mode, const std::string& text) {
    ShowWarning(mode, text, MsgBoxAttention(), 0, int(MsgBoxCharSet()), MsgBoxBtnText());
}

void ShowUpdateError(BoxMode mode, const std::string& text) {
    ShowError(mode, text, MsgBoxError(), int(MsgBoxCharSet()), MsgBoxBtnText());
}

}  // namespace kv
