#pragma once
// One file over HTTP, read in chunks on the main thread. The rules that
// need no network are portable: the chunk size, the progress bar's range,
// the name shown, the temporary file's name and which files are leftovers
// of earlier attempts; the transfer itself is in http_download_win.h.
#include <cstdint>
#include <string>

namespace kv {

// The read buffer, and so the largest chunk.
constexpr uint32_t kHttpReadBuffer = 8192;
// The total of a response without Content-Length.
constexpr uint32_t kHttpNoLength = 0xFFFFFFFFu;

// The name shown for a download: the last path element of the address.
std::string HttpShownName(const std::string& url);

// A tenth of the total, at least 1 byte and at most the read buffer.
uint32_t HttpChunkSize(uint32_t total);

// The progress bar's start for a transfer of `total` bytes of which
// `done` have arrived, read in chunks of `chunk`: position done / chunk
// rounded to the nearest, maximum total / chunk rounded up, each plus 1.
struct HttpBarRange {
    int32_t position = 1;
    int32_t maximum = 1;
};
HttpBarRange HttpBarRangeOf(uint64_t done, uint32_t total, uint32_t chunk);

// The file a download writes before it replaces `localFile`: the name, a
// dot and the decimal 32-bit sum (wrapping) of the total and the server's
// time stamp, so that a changed file on the server starts afresh.
std::string HttpTempName(const std::string& localFile, uint32_t total, uint32_t stamp);

// True when `found` (a file name without folder) is a leftover of an
// earlier download to `target` (the same): the target's name, a dot and
// at least one more character, ignoring case. The target itself is none.
bool IsHttpLeftoverName(const std::string& target, const std::string& found);

}  // namespace kv
