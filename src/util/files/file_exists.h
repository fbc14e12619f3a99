#pragma once
// Whether files and folders exist, and making a folder with its missing
// parents. Paths are UTF-8, as everywhere in the program.
#include <string>

namespace kv {

// True when a file (not a folder) exists at the path.
bool FileExists(const std::string& path);
// True when a folder (not a file) exists at the path.
bool FolderExists(const std::string& path);
// Creates the folder and every missing parent; true when it exists then.
// A drive ("C:") or a name without a parent ends the climb.
bool MakeFolderWithParents(const std::string& folder);

}  // namespace kv
