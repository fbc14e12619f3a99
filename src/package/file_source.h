#pragma once
// A ByteSource over a file on disk, opened shared for reading so that a
// running program can read its own image and files others hold open.
#include <memory>
#include <string>

#include "package/byte_source.h"

namespace kv {

// The open file, or nullptr when it cannot be opened. The size is taken
// once at opening; the file stays open until the source is destroyed.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path);

// The same, but while the source lives no other opener may write, rename
// or delete the file (readers are let in): what was checked through it is
// what a later reader of the path gets. Natively the same as
// OpenFileSource.
std::unique_ptr<ByteSource> OpenHeldFileSource(const std::string& path);

}  // namespace kv
