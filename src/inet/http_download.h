#pragma once
// One file over HTTP, read in chunks on the main thread. The rules that
// need no network are portable: the chunk size, the progress bar's range,
// the name shown, the temporary file's name and which files are leftovers
// of earlier attempts; the transfer itself is in http_download_win.h.
#include <cstdint>
#include <string>

namespace kv {

// The largest chunk: the bar steps once for each chunk of data.
constexpr uint32_t kHttpReadBuffer = 8192;
// The most one read asks for: whole chunks, so that a full read ends on a
// step of the bar.
constexpr uint32_t kHttpReadBlock = 65536;
// The progress line is formatted anew at most this often (about twenty
// times a second); the steps between keep the last one.
constexpr uint32_t kHttpLineIntervalMs = 50;
// The total of a response without Content-Length.
constexpr uint32_t kHttpNoLength = 0xFFFFFFFFu;

// The name shown for a download: the last path element of the address.
std::string HttpShownName(const std::string& url);

// A tenth of the total, at least 1 byte and at most the read buffer.
uint32_t HttpChunkSize(uint32_t total);

// How much one read asks for with chunks of `chunk` bytes: as many whole
// chunks as kHttpReadBlock holds, at least one.
uint32_t HttpReadSize(uint32_t chunk);

// A read waits until it has all it asked for, so its size follows the
// server's pace: the next read after one of `size` bytes that took
// `tookMs` asks for twice as much after a quick one (under 20 ms), half
// after a slow one (over 100 ms), else the same; always whole chunks,
// from one chunk up to HttpReadSize(chunk). The first read asks for one
// chunk.
uint32_t HttpNextReadSize(uint32_t size, uint32_t tookMs, uint32_t chunk);
uint32_t HttpFirstReadSize(uint32_t chunk);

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
