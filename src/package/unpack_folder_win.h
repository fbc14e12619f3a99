#pragma once
// The unpacker's destination folder. Internal to the unpacker.
#include <string>

#include "package/unpack.h"

namespace kv::unpack {

// Creates the folder and its missing parents. False, after the folder
// message, only when there is no folder to create (no name); a creation
// that merely fails is left for the first file write to report.
bool CreateDestination(const std::string& destDir, UnpackReporter& reporter);

}  // namespace kv::unpack
