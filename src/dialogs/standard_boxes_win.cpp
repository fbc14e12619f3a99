/*
 * Implements the standard boxes over RichMessageBox. ShowMessageBox turns the mode, style and
 * character set into the box's style, and in heading mode puts the caption in front of the text.
 * It takes the owner from the mode or the active window and fills empty button captions with
 * defaults. The four shortcuts each fix an icon and button set, a default caption field and, for
 * errors and OK/Cancel questions, no time-out. They differ only in what they report back.
 */
#include "dialogs/standard_boxes_win.h"

#include "dialogs/msgbox_win.h"
#include "util/ui/message_pump.h"

namespace kv {

namespace {
// Standard MessageBox flags: the icon sits in bits 4..7 and the button set in bits 0..3, so
// MB_ICONQUESTION (32) | MB_YESNO (4) is 36.
constexpr uint32_t kErrorStyle = MB_ICONHAND | MB_OK;               // 16
constexpr uint32_t kWarningStyle = MB_ICONEXCLAMATION | MB_OK;      // 48
constexpr uint32_t kYesNoStyle = MB_ICONQUESTION | MB_YESNO;        // 36
constexpr uint32_t kOkCancelStyle = MB_ICONQUESTION | MB_OKCANCEL;  // 33
// A change to any of these sums then fails at compile time.
static_assert(kErrorStyle == 16 && kWarningStyle == 48 && kYesNoStyle == 36 && kOkCancelStyle == 33,
              "the shortcuts' styles");

// A shortcut's box: its caption when the caller gave none is the standard
// caption in field `captionField`.
int ShowStandardBox(BoxMode mode, const std::string& text, const std::string& caption, int captionField,
                    uint32_t timeoutMs, uint32_t style, int charset, const std::string& captions) {
    // The defaulted caption is also the one shown as a heading in heading mode.
    return ShowMessageBox(mode, text, CaptionOrDefault(caption, captionField), timeoutMs, style, charset, captions);
}
}  // namespace

int ShowMessageBox(BoxMode mode, const std::string& text, const std::string& caption, uint32_t timeoutMs,
                   uint32_t style, int charset, const std::string& captions) {
    const uint32_t boxStyle = MsgBoxStyleFor(mode, style, charset);
    const std::string shown = mode == kBoxWithHeading ? MsgBoxTextWithHeading(caption, text) : text;
    // A mode that is a window handle (see OwnedBy) owns the box; otherwise the window active at
    // the call does, which may be null.
    const HWND owner = ModeIsOwner(mode) ? reinterpret_cast<HWND>(mode) : GetActiveWindow();
    const int result = RichMessageBox(owner, shown, caption, timeoutMs, boxStyle, ButtonCaptionsOrDefault(captions));
    // Lets the windows below repaint before the caller goes on.
    WaitMs(0, 100);
    return result;
}

void ShowError(BoxMode mode, const std::string& text, const std::string& caption, int charset,
               const std::string& captions) {
    ShowStandardBox(mode, text, caption, kCaptionError, 0, kErrorStyle, charset, captions);
}

void ShowWarning(BoxMode mode, const std::string& text, const std::string& caption, uint32_t timeoutMs,
                 int charset, const std::string& captions) {
    ShowStandardBox(mode, text, caption, kCaptionAttention, timeoutMs, kWarningStyle, charset, captions);
}

bool AskYesNo(BoxMode mode, const std::string& text, const std::string& caption, uint32_t timeoutMs, int charset,
              const std::string& captions) {
    // Any result other than Yes gives false, a box closed without a button (0) included; a
    // time-out counts as the first button.
    return ShowStandardBox(mode, text, caption, kCaptionConfirm, timeoutMs, kYesNoStyle, charset, captions) ==
           kMsgBoxYes;
}

bool AskOkCancel(BoxMode mode, const std::string& text, const std::string& caption, int charset,
                 const std::string& captions) {
    // Cancel and a box closed without a button both give false.
    return ShowStandardBox(mode, text, caption, kCaptionConfirm, 0, kOkCancelStyle, charset, captions) == kMsgBoxOk;
}

}  // namespace kv
