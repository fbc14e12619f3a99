/*
 * Loads a whole input file through the package's byte source, refusing anything over
 * kLargestEntrySize, and finds the folder beside an input.
 */
#include "kvpack/input_file.h"

#include <memory>

#include "package/file_source.h"

namespace kv::pack {

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    if (!src) {
        error = "cannot open " + path;
        return false;
    }
    // Checked before allocating, so an oversized file never gets a buffer.
    if (src->Size() > kLargestEntrySize) {
        error = path + " is too large";
        return false;
    }
    bytes.assign(size_t(src->Size()), '\0');
    if (!bytes.empty() && src->ReadAt(0, &bytes[0], bytes.size()) != bytes.size()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

std::string InputFolderOf(const std::string& path) {
    // Backslash, slash and colon all count, so "C:stub.exe" gives "C:". A bare name gives "".
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace kv::pack
