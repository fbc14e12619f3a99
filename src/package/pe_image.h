#pragma once
// Where a program's own bytes end inside its file, so that bytes appended
// to a program (a package, or what is left of one after an interrupted
// download) can be told from the program itself. Reads only the headers
// of a PE file; no system calls.
#include <cstdint>

#include "package/byte_source.h"

namespace kv {

struct PeImageExtent {
    // The first byte after the image's own data: the headers, every
    // section's raw data and a COFF symbol table with its strings.
    uint64_t imageEnd = 0;
    // The certificate table (a signature) the security directory names;
    // size 0 when there is none.
    uint64_t certificateAt = 0;
    uint64_t certificateSize = 0;
};

// Reads the extent of the PE file in `src` through the headers that
// e_lfanew names. False when it is not a whole PE image: no "MZ" or
// "PE\0\0", a header or the section table that does not fit, or section
// data that runs past the end of the file.
bool ReadPeImageExtent(const ByteSource& src, PeImageExtent& extent);

// The bytes of the file after its image, not counting a certificate table
// that ends the file (nor the alignment of at most 7 bytes before it):
// 0 for a program as linked or as signed. False as ReadPeImageExtent.
bool AppendedByteCount(const ByteSource& src, uint64_t& count);

}  // namespace kv
