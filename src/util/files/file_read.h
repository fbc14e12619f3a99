#pragma once
// Seeking, sizes and reading a slice of a file. Handles are the system's
// file handles (HANDLE, passed as void* so that this header needs no
// system headers). Nothing here raises: failures show in the result.
#include <cstdint>
#include <string>

namespace kv {

// Origins for FileSeek64.
constexpr int SeekFromStart = 0;
constexpr int SeekFromCurrent = 1;
constexpr int SeekFromEnd = 2;

// Moves the file pointer; the new position, or -1 when the move failed.
int64_t FileSeek64(void* handle, int origin, int64_t offset);
// The size of the first directory entry matching `path` (wildcards
// allowed, every kind of entry included); 0 when nothing matches.
int64_t FileSizeByName(const std::string& path);
// The size of an open file; -1 when it cannot be read.
int64_t FileSizeByHandle(void* handle);
// `count` bytes (0 = up to the end) from `offset`, as far as the file
// reaches; empty when the file is missing, the offset is outside the file
// or the read comes back short.
std::string ReadFilePart(const std::string& path, int64_t count, int64_t offset);

}  // namespace kv
