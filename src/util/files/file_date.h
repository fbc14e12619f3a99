#pragma once
// A file's date in the packed form the package entries carry.
#include <cstdint>
#include <string>

namespace kv {

// The file's last write time as a packed local DOS date (high 16 bits)
// and time (low 16 bits), the form of WriteFileText's `fileDate`; 0 when
// it cannot be read.
int32_t FileDosDateTime(const std::string& path);

}  // namespace kv
