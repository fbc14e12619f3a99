#pragma once
// The unpacker's destination folder. Internal to the unpacker.
#include <string>

#include "package/unpack.h"

namespace kv::unpack {

// Creates the folder and its missing parents. False, after the folder
// message with the system's reason, when there is no folder to create (no
// name) or it could not be made.
bool CreateDestination(const std::string& destDir, UnpackReporter& reporter);

}  // namespace kv::unpack
