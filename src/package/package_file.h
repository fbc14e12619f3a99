#pragma once
// What a setup file carries: a package, nothing (the stub as built), or
// the remains of a package that lost its end (an interrupted download,
// the most common damage). Told apart by the bytes after the program
// image, since a file cut short has lost the trailer that would say so.
#include <string>

#include "package/byte_source.h"

namespace kv {

enum class PackageFileKind {
    Package,   // a trailer with the package magic and readable header blocks
    BareStub,  // a whole program with nothing appended (a signature aside)
    Damaged,   // anything else: bytes after the program but no valid
               // package, a program cut inside its image, no program at
               // all, or no file
};

PackageFileKind ClassifyPackageFile(const ByteSource& src);
PackageFileKind ClassifyPackageFile(const std::string& path);

}  // namespace kv
