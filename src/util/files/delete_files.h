#pragma once
// Deleting files by pattern and whole folder trees, never through a link:
// anyone may plant one in a folder that an elevated setup is about to
// delete, pointing at what they want deleted.
#include <string>

namespace kv {

// Deletes the files matching `pattern` (read-only, hidden and system files
// too; folders are left alone), first setting their attributes to normal
// with `clearAttributes`. A link among them is removed as RemoveLink does.
// True when at least one file matched, whether or not it could be deleted.
bool DeleteFiles(const std::string& pattern, bool clearAttributes);
// Deletes the folder with everything in it. A link found inside, at any
// depth, is removed itself (RemoveLink) and never entered; a link given
// as the folder likewise: what a link points at is never touched. True
// when the folder existed and is gone now.
bool DeleteTree(const std::string& folder, bool clearAttributes);

}  // namespace kv
