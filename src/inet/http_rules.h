#pragma once
// The rules of the HTTP downloader that need no network: the address a
// request opens, the chunk size, the progress bar's range, the temporary
// file's name and which files are leftovers of earlier attempts.
#include <cstdint>
#include <string>

namespace kv {

// The read buffer, and so the largest chunk.
constexpr uint32_t kHttpReadBuffer = 8192;
// The total of a response without Content-Length.
constexpr uint32_t kHttpNoLength = 0xFFFFFFFFu;

// The address a request without credentials opens: one that begins with
// "https://" (any case) as it stands; otherwise "http://" is put in front
// unless it occurs somewhere in the text (any case).
std::string HttpAddressForOpen(const std::string& url);

// Where a request with credentials goes.
struct HttpAuthTarget {
    std::string host;
    uint16_t port = 80;
    std::string path;     // after the host's "/", without it
    bool secure = false;  // the address began with "https://"
};
// A leading "https://" (any case) is cut and makes the request secure on
// port 443; otherwise every "http://" (any case) is removed. The text
// before the first "/" is the host, the text after it the path; without
// a "/" both are empty. A host ending in ":" and a port number 1..65535
// gives that port.
HttpAuthTarget HttpAuthTargetOf(const std::string& url);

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

// Words for the library's errors that a user meets most, for systems
// whose message tables lack them (certificate, name, connection and
// time-out errors); empty for other codes.
std::string HttpErrorFallbackText(uint32_t code);

}  // namespace kv
