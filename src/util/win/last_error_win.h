#pragma once
// The one formatter of the system's error texts.
#include <string>

namespace kv {

// The system's message for this thread's last error code, without its
// line end (empty when the system has none); a fixed text for codes with
// the highest bit set. Leaves the last error unchanged.
std::string LastErrorText();

}  // namespace kv
