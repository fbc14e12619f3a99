#pragma once
// The system's Internet library, loaded at the first download and kept
// until the stub main window goes, and the words for its errors.
#include <cstdint>
#include <string>

namespace kv {

// Releases the library and forgets it and every entry point bound in it;
// nothing is loaded until the first download, so until then this does
// nothing. No transfer runs afterwards (a later one would load it again).
void UnloadWinINet();

// Words for the library's errors that a user meets most, for systems
// whose message tables lack them (certificate, name, connection and
// time-out errors); empty for other codes.
std::string HttpErrorFallbackText(uint32_t code);

}  // namespace kv
