#pragma once
// The inform dialog: a page announcing a new version, shown in a
// resizable window with a read-only Rich Edit page and, when the
// publisher gave a download address, one button that opens that address
// in the system's default handler and closes the window. Main thread
// only; the dialog runs its own message loop, which serves every window
// of the thread (the agent's timer keeps ticking) and does not disable
// the owner.
#include <windows.h>

#include <string>

namespace kv {

// The window class of the dialog.
extern const char kInformDialogClassName[];  // "KRichEditBox"

// Shows `page` (plain text, or RTF when it begins with an RTF header) and
// returns true once the user has closed the dialog, whatever he did. An
// empty page with an address opens the address without a window and
// returns true. An empty page without an address shows nothing and
// returns false.
//
// `address` is trimmed; without one the dialog has no button and no
// button band. Only web addresses (IsWebAddress, inform_layout.h) are
// ever opened: any other is refused with a trace line, the button then
// only closes the dialog, and an empty page with such an address returns
// false (nothing was shown).
//
// `width` x `height` is the outer size, centred on the primary screen.
// `rightToLeft` aligns the page right with right-to-left reading.
// `fontFace`, `pointSize` and `charset` give the button's font; the page
// gets a 15-pixel font of the same character set, "Verdana" when the face
// is empty or "Tahoma", the face itself otherwise.
bool ShowInformDialog(HWND owner, const std::string& title, const std::string& buttonCaption,
                      const std::string& page, const std::string& address, int width, int height,
                      bool rightToLeft, const std::string& fontFace, int pointSize, int charset);

// Hands a web address to the shell (no parameters, shown normally); any
// other address is refused with a trace line. True when the shell
// accepted it.
bool OpenInformAddress(const std::string& address);

}  // namespace kv
