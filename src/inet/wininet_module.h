#pragma once
// The system's Internet library, loaded at the first download and kept
// until the stub main window goes.
namespace kv {

// Releases the library and forgets it and every entry point bound in it;
// nothing is loaded until the first download, so until then this does
// nothing. No transfer runs afterwards (a later one would load it again).
void UnloadWinINet();

}  // namespace kv
