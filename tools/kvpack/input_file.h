#pragma once
// Reading a whole input file (the stub, a language INI, a page) into memory.
#include <cstdint>
#include <string>

namespace kv::pack {

// Largest file read whole, and largest content piece of one entry: zlib's
// lengths are 32-bit on Windows and a block's length is a signed 32-bit word.
constexpr uint64_t kLargestEntrySize = 1u << 30;

// The file's bytes; false with `error` saying why when it cannot be opened
// or read or is larger than kLargestEntrySize.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// The folder part of a path, with its separator, on either system: where
// the files published or installed beside an input are looked for.
std::string InputFolderOf(const std::string& path);

}  // namespace kv::pack
