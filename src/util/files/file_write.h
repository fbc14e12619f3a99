#pragma once
// Writing whole texts to files. Large texts go in about ten chunks of at
// most 1 MiB, so that no single write call asks the system for a buffer
// of many megabytes, small ones in one call. Paths are 8-bit texts in the
// system code page; nothing here raises: failures show in the result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Texts longer than this are written in chunks.
constexpr size_t ChunkedWriteThreshold = 1048576;
constexpr size_t MaxWriteChunk = 1048576;
constexpr size_t MinWriteChunk = 1024;

// The chunk size for a text of `total` bytes: total / 10, at least 1024
// bytes (never more than the text) and at most 1 MiB.
size_t WriteChunkSize(size_t total);

// Writes `data` through `write(const char* p, size_t n) -> size_t written`:
// one call for a text up to the threshold (none for an empty one),
// otherwise chunks of WriteChunkSize in order, stopping at the first call
// that writes nothing. Returns the number of bytes written.
template <class Write>
size_t WriteWholeText(std::string_view data, Write&& write) {
    if (data.size() <= ChunkedWriteThreshold) {
        return data.empty() ? 0 : write(data.data(), data.size());
    }
    const size_t chunk = WriteChunkSize(data.size());
    size_t done = 0;
    while (done < data.size()) {
        const size_t left = data.size() - done;
        const size_t n = write(data.data() + done, left < chunk ? left : chunk);
        if (n == 0) break;
        done += n;
    }
    return done;
}

// Writes `data` to the file, created or emptied first, or appended to the
// existing file with `append`; texts above 1 MiB go in chunks of at most
// 1 MiB. A non-zero `fileDate` (packed date in the high and time in the
// low 16 bits, local time) becomes the file's date once everything is
// written. True when every byte was written (an empty text counts as
// written in full; a file that cannot be opened does not).
bool WriteFileText(const std::string& path, std::string_view data, int32_t fileDate, bool append);
// Writes `data` to a file that did not exist before: nothing at the name
// (a file, a folder or a link) is ever written through. True when the
// file was created and every byte written.
bool WriteNewFile(const std::string& path, const std::string& data);
// Appends `text` to the file (created when missing), in one write; the
// date as for WriteFileText. True when every byte was written.
bool AppendTextFile(const std::string& path, const std::string& text, int32_t fileDate);

}  // namespace kv
