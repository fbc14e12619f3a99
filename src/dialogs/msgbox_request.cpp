/*
 * Prepares a message-box request: the final style bits, the bold heading put before the text, and
 * the standard captions used when the caller gave none.
 */
#include "dialogs/msgbox_request.h"

#include "dialogs/msgbox_buttons.h"
#include "util/text/field_list.h"
#include "util/text/text_utils.h"

namespace kv {

const char* const kMsgBoxStandardCaptions = "|Error|Attention|Confirm|";

namespace {
constexpr int kHebrewCharset = 177;
constexpr int kArabicCharset = 178;
// MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL.
constexpr uint32_t kFrontEndBits = 0x52000;
}  // namespace

uint32_t MsgBoxStyleFor(BoxMode mode, uint32_t style, int charset) {
    // Hebrew and Arabic character sets switch on right alignment and right-to-left reading.
    if (charset == kHebrewCharset || charset == kArabicCharset) style |= kMsgBoxRightAligned | kMsgBoxRtlReading;
    style |= kFrontEndBits;
    if (mode == kBoxNoClose) style |= kMsgBoxNoCloseFlag;
    return style;
}

std::string MsgBoxTextWithHeading(const std::string& caption, const std::string& text) {
    const std::string heading =
        FieldList::Contains(kMsgBoxStandardCaptions, caption, true, false) ? UpperCase(caption) : caption;
    // ConvertMessageMarkup drops the first "<", leaving a bold heading, two paragraph breaks, the
    // text and a final break.
    std::string shown = "<<b>";
    shown.append(heading).append("</b><P><P>").append(text).append("<P>");
    return shown;
}

std::string CaptionOrDefault(const std::string& caption, int field) {
    // Field 0 is "Error", 1 "Attention", 2 "Confirm".
    return caption.empty() ? FieldList::Get(kMsgBoxStandardCaptions, field) : caption;
}

std::string ButtonCaptionsOrDefault(const std::string& captions) {
    return captions.empty() ? std::string(kMsgBoxDefaultCaptions) : captions;
}

}  // namespace kv
