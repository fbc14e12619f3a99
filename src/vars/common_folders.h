#pragma once
// The system folders that folder variables name besides the shell's
// special folders (the 16-bit system folder, the fonts folder, the origin
// folder), as rules over a VariableSource: no trailing backslash unless
// the value is a drive root.
#include <string>

#include "vars/variable_source.h"

namespace kv {

// The 16-bit system folder: the system folder without its last "32" when
// that folder exists, else the Windows folder's "System" when that
// exists, else the system folder.
std::string System16FolderFrom(VariableSource& source);

// The fonts folder: the user's shell folder "Fonts" from the registry
// when it exists, else the Windows folder's "Fonts".
std::string FontFolderFrom(VariableSource& source);

// The folder of the origin executable; the running program's folder when
// that has none.
std::string OriginFolderFrom(VariableSource& source);

}  // namespace kv
