/*
 * Arithmetic for the message box's size and the places of its text and buttons, from measurements
 * the caller supplies.
 */
#include "dialogs/msgbox_layout.h"

#include <algorithm>

#include "util/text/text_utils.h"

namespace kv {

int MsgBoxLineHeight(int tmHeight, int tmExternalLeading, const std::string& fontName) {
    return tmHeight + tmExternalLeading + (SameTextTrimmed(fontName, "MS PGothic") ? 1 : 0);
}

BoxExtent MsgBoxOuterSize(int textWidth, int textHeight, int frameX, int frameY, int captionHeight) {
    // Short texts get wider and taller margins: 150 x 26 with frame 4 and caption 23 gives width
    // max(360, 150 + 54 + 128 + 8 = 340) = 360 and height 26 + 36 + 90 + 8 + 23 = 183.
    const int marginX = textWidth < 200 ? 64 : 32;
    const int marginY = textHeight < 39 ? 45 : 32;
    BoxExtent e;
    e.width = std::max(kMsgBoxMinWidth, textWidth + kMsgBoxStripeWidth + 2 * marginX + 2 * frameX);
    e.height = textHeight + 36 + 2 * marginY + 2 * frameY + captionHeight;
    return e;
}

BoxRect MsgBoxTextRect(int clientWidth, int clientHeight, int textWidth, int textHeight) {
    BoxRect r;
    // C++ division truncates toward zero, as the layout asks.
    r.left = (clientWidth - kMsgBoxStripeWidth - textWidth) / 2 + kMsgBoxStripeWidth;
    r.top = (clientHeight - 36 - textHeight) / 2;
    r.width = textWidth;
    // The text runs down to 39 pixels above the bottom, clear of the buttons, whose top is 29
    // above it.
    r.height = clientHeight - r.top - 39;
    return r;
}

BoxRect MsgBoxButtonRect(int clientWidth, int clientHeight, int count, int index) {
    BoxRect r;
    // Three buttons in a client 400 wide get left edges 180, 250 and 320.
    r.left = clientWidth - 80 - kMsgBoxButtonWidth * (count - 1 - index);
    r.top = clientHeight - 29;
    r.width = kMsgBoxButtonWidth;
    r.height = kMsgBoxButtonHeight;
    return r;
}

}  // namespace kv
