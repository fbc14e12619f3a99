#pragma once
// Paths as texts: their parts, and the one trailing-backslash rule every
// folder query goes through, so that callers can append names without
// doubling or dropping separators.
#include <string>

namespace kv {

// The part after the last '\', '/' or ':'.
std::string ExtractFileName(const std::string& path);
// The part up to and including the last '\' or ':'.
std::string ExtractFilePath(const std::string& path);
// The path with its extension (from the last '.' of the file name) replaced
// by `ext`, or with `ext` appended when it has none.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// Doubled backslashes collapsed, a leading network prefix kept; with
// `removeTrailing` one trailing backslash removed.
std::string CleanPath(const std::string& path, bool removeTrailing);
// File-name part without its last extension (with `all`, without every one).
std::string FileNameWithoutExt(const std::string& path, bool all);

// One trailing '\' (not the second byte of a double-byte character) is
// removed unless the path would then be 2 characters or fewer, so a drive
// root such as "C:\" keeps it; with `trailing`, a '\' is then appended
// when the path does not end in one. An empty path stays empty.
std::string TrailingBackslashRule(const std::string& path, bool trailing);

}  // namespace kv
