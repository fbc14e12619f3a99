#pragma once
// Ejecting the medium of a CD-ROM drive, so that the next disk of a
// multi-disk setup can be inserted.
#include <string>

namespace kv {

// Asks the CD-ROM drive holding `path` to eject its medium; false for
// paths on other drive types (no device is opened then).
bool EjectCD(const std::string& path);

}  // namespace kv
