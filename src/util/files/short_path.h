#pragma once
// The short (8.3) form of a path, and the form of a path that an 8-bit
// text can hold: where a path must go into an 8-bit settings file or a
// batch script, a path whose letters the code page lacks goes in its
// short form, which the file system gives every long name on a volume
// that keeps short names. A volume without short names (an NTFS volume
// with their generation switched off, most network shares) has no such
// form: such a path cannot be stored in 8 bits at all.
#include <string>

namespace kv {

// The system's short form of an existing path (UTF-8); empty when the
// path does not exist or the query fails. On a volume without short names
// the system hands the long form back.
std::string ShortPathOf(const std::string& path);

// The 8-bit (ANSI) text that names `path` (UTF-8): the path itself when
// every letter has an ANSI form, else its short form when that has one.
// False, with `ansi` empty, when neither does (the path does not exist,
// or its volume keeps no short names).
bool AnsiPathOf(const std::string& path, std::string& ansi);

}  // namespace kv
