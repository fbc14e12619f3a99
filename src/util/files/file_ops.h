#pragma once
// One file deleted, copied or moved by its path (UTF-8, as every path in
// the program). Each returns whether the system did it and leaves the
// system's last error for LastErrorText when it did not.
#include <string>

namespace kv {

// Deletes the file (not a folder).
bool DeleteFileAt(const std::string& path);
// Copies the file to `to`, replacing a file there.
bool CopyFileOver(const std::string& from, const std::string& to);
// Renames the file to `to` on the same volume, replacing a file there.
bool MoveFileOver(const std::string& from, const std::string& to);

}  // namespace kv
