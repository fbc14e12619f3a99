/*
 * Holds the download rules that need no network (shown name, chunk size, bar range, temporary
 * name, leftover test), which the Windows transfer calls.
 */
#include "inet/http_download.h"

#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace kv {

std::string HttpShownName(const std::string& url) { return ExtractFileName(ReplaceChar(url, '/', '\\')); }

uint32_t HttpChunkSize(uint32_t total) {
    const uint32_t tenth = total / 10;
    // E.g. 50000 bytes give 5000, 5 bytes give 1, and kHttpNoLength gives 8192.
    return tenth < 1 ? 1 : (tenth > kHttpReadBuffer ? kHttpReadBuffer : tenth);
}

HttpBarRange HttpBarRangeOf(uint64_t done, uint32_t total, uint32_t chunk) {
    HttpBarRange range;
    if (chunk == 0) return range;
    // E.g. done 12000, total 50000, chunk 5000: position 14500/5000+1 = 3, maximum 54999/5000+1 =
    // 11.
    range.position = int32_t((done + chunk / 2) / chunk + 1);
    range.maximum = int32_t((uint64_t(total) + chunk - 1) / chunk + 1);
    return range;
}

std::string HttpTempName(const std::string& localFile, uint32_t total, uint32_t stamp) {
    return localFile + "." + std::to_string(uint32_t(total + stamp));
}

bool IsHttpLeftoverName(const std::string& target, const std::string& found) {
    // The size test needs a character after the dot, so "a.exe." is no leftover of "a.exe".
    return found.size() > target.size() + 1 && StartsWith(target + ".", found, true);
}

}  // namespace kv
