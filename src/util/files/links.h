#pragma once
// Links (junctions, symbolic links, other reparse points) told apart from
// plain folders, and removed as themselves.
#include <string>

namespace kv {

// True when the entry at the path is itself a link: a junction, a
// symbolic link or another reparse point, to a folder or to a file.
bool IsLink(const std::string& path);
// True when a plain folder is at the path: a folder that is not a link.
bool IsPlainFolder(const std::string& path);
// Removes the link at the path itself, never what it points at. Nothing
// is deleted unless the entry, opened as itself, is a reparse point: a
// system that can only open a link's target (Wine, whose links are the
// host's symbolic links) keeps the link. True when the link was removed.
bool RemoveLink(const std::string& path);

}  // namespace kv
