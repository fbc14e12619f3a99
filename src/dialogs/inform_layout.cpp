/*
 * The inform dialog's geometry, centring, page font face and address check, free of window calls
 * so they hold for any client or screen size.
 */
#include "dialogs/inform_layout.h"

#include <algorithm>
#include <cstdint>

#include "util/text/text_utils.h"

namespace kv {

InformLayout LayOutInformDialog(int clientWidth, int clientHeight, bool hasButton) {
    InformLayout layout;
    layout.page.left = kInformPageLeft;
    layout.page.top = 0;
    // With a client of 400 x 300 and a button, the page is 397 x 257 at (3, 0) and the button is
    // at ((400 - 160) / 2, 300 - 33) = (120, 267).
    layout.page.width = std::max(0, clientWidth - kInformPageLeft);
    layout.page.height = std::max(0, hasButton ? clientHeight - kInformBandHeight : clientHeight);
    if (hasButton) {
        layout.button.left = (clientWidth - kInformButtonWidth) / 2;
        layout.button.top = clientHeight - kInformButtonFromBottom;
        layout.button.width = kInformButtonWidth;
        layout.button.height = kInformButtonHeight;
    }
    return layout;
}

BoxRect InformDialogRect(int screenWidth, int screenHeight, int width, int height) {
    // The size comes from the downloaded information: any int. Half the
    // difference of two ints always fits an int, the difference may not.
    const auto centre = [](int screen, int size) { return int((int64_t(screen) - size) / 2); };
    // A 1920 x 1080 screen and an 800 x 600 dialog give the origin (560, 240).
    return BoxRect{centre(screenWidth, width), centre(screenHeight, height), width, height};
}

std::string InformPageFontFace(const std::string& face) {
    return face.empty() || face == "Tahoma" ? std::string("Verdana") : face;
}

bool IsWebAddress(const std::string& address) {
    const std::string text = Trim(address);
    size_t schemeLength = 0;
    if (StartsWith("http://", text, true))
        schemeLength = 7;
    else if (StartsWith("https://", text, true))
        schemeLength = 8;
    else
        return false;
    if (text.size() == schemeLength) return false;
    // The whole trimmed text is scanned, scheme included; bytes up to 32, 127 and '"' refuse it,
    // while bytes above 127 pass.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u <= 32 || u == 127 || c == '"';
    });
}

}  // namespace kv
