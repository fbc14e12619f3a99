#pragma once
// The main window's status line.
#include <string>

namespace kv {

// Restyles and refills the status line: right-aligned right-to-left
// reading for the character sets 177 and 178, a new font of that face and
// character set with the point size's pixel height, then the text.
void SetMainStatus(const std::string& text, const std::string& fontName, int charset, int pointSize);

}  // namespace kv
