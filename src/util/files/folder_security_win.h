#pragma once
// The elevated process's own folders: whether this process is elevated,
// and a descriptor that lets no one but Administrators and SYSTEM change
// a folder's contents.
#include <windows.h>

#include <string>

#include "util/win/owners_win.h"

namespace kv {

// True when the process token is elevated (an administrator past the
// consent prompt, or one that needs none). False when the system cannot
// tell (before Vista, or the token cannot be read).
bool ProcessIsElevated();

// A security descriptor allocated by the system (LocalAlloc), freed on
// destruction.
using SecurityDescriptor = LocalMemory;

// Full control for Administrators and SYSTEM, read and run for everyone
// else; inherited by everything made inside, nothing inherited from the
// parent. The text form, for tests and traces.
constexpr const char* AdminsOnlyWriteSddl = "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)";

// The descriptor of AdminsOnlyWriteSddl; empty when it cannot be made.
SecurityDescriptor AdminsOnlyWriteDescriptor();

// Gives an existing plain folder the descriptor's access list, protected
// from the parent's and passed on to what is inside. Refused (false) when
// the entry at the name is a link or a file; true on success.
bool ApplyFolderDescriptor(const std::string& folder, const SecurityDescriptor& descriptor);

}  // namespace kv
