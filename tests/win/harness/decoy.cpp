#include "harness/decoy.h"

#include <windows.h>

#include "harness/files.h"
#include "harness/paths.h"

namespace kv::test {

std::string DecoyProgram() { return BuildDir() + "\\tests\\win\\decoy\\kv_decoy.exe"; }

Decoy::Decoy(const std::string& path) : path_(path) {
    DeleteFileA((path_ + ".ran").c_str());
    planted_ = CopyFileTo(DecoyProgram(), path_);
}

Decoy::~Decoy() {
    DeleteFileA(path_.c_str());
    DeleteFileA((path_ + ".ran").c_str());
}

bool Decoy::Ran() const { return FileExists(path_ + ".ran"); }

std::string Decoy::Runs() const { return ReadWholeFile(path_ + ".ran"); }

}  // namespace kv::test
