#pragma once
// The rules of the inform dialog that need no window: where the page and
// the button go in a client area of any size, where the dialog opens, the
// page's font face, and which download addresses the dialog may hand to
// the shell. Pure arithmetic and text work.
#include <string>

#include "dialogs/msgbox_layout.h"

namespace kv {

constexpr int kInformButtonWidth = 160;
constexpr int kInformButtonHeight = 25;
// The button's top edge lies this far above the bottom of the client area.
constexpr int kInformButtonFromBottom = 33;
// With a button, the page ends this far above the bottom; the band below
// it (a dark line, then button face) holds the button.
constexpr int kInformBandHeight = 43;
// The page starts this far from the left edge, at the top.
constexpr int kInformPageLeft = 3;
// The page font's cell height in pixels, whatever the point size.
constexpr int kInformPageFontHeight = 15;

struct InformLayout {
    BoxRect page;
    BoxRect button;  // all zero without a button
};

// The page at (3, 0) filling the client area, less the band when there is
// a button; the button 160 x 25 centred, 33 pixels above the bottom.
// Divisions round toward zero; a client area too small for the page gives
// it no width or height rather than a negative one.
InformLayout LayOutInformDialog(int clientWidth, int clientHeight, bool hasButton);

// The outer rectangle of a dialog of width x height centred on a screen
// of that size (the screen, not the work area), for any sizes.
BoxRect InformDialogRect(int screenWidth, int screenHeight, int width, int height);

// The page's face: "Verdana" for an empty face or exactly "Tahoma", the
// face itself otherwise (the button always gets the face as given).
std::string InformPageFontFace(const std::string& face);

// Whether the dialog may open the address: after trimming, it begins with
// "http://" or "https://" (any case), has something after that, and holds
// no blank, control character or double quote (a quote would end the
// address inside the browser's command line and start new arguments).
// Anything else - a program path, a "file:" address, a share - is refused.
bool IsWebAddress(const std::string& address);

}  // namespace kv
