/*
 * Text and arithmetic rules that the downloader applies: addresses for plain and authenticated
 * requests, the shown name, chunk and bar sizes, the temporary name, leftover matching and
 * fallback error words. None of them keeps state. HttpChunkSize gives the chunk that
 * HttpBarRangeOf divides by, and IsHttpLeftoverName matches the names that HttpTempName builds.
 */
#include "inet/http_rules.h"

#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

constexpr const char* kHttp = "http://";
constexpr const char* kHttps = "https://";

}  // namespace

std::string HttpAddressForOpen(const std::string& url) {
    // "https://..." contains no "http://", so the old rule alone made it
    // "http://https://...".
    if (StartsWith(kHttps, url, true)) return url;
    return PosText(kHttp, url) > 0 ? url : kHttp + url;
}

HttpAuthTarget HttpAuthTargetOf(const std::string& url) {
    HttpAuthTarget target;
    std::string rest;
    if (StartsWith(kHttps, url, true)) {
        rest = url.substr(std::string(kHttps).size());
        target.secure = true;
        target.port = 443;
    } else {
        rest = ReplaceTextIgnoreCase(url, kHttp, "", 0, 0, false);
    }
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return target;
    target.host = rest.substr(0, slash);
    target.path = rest.substr(slash + 1);
    const size_t colon = target.host.rfind(':');
    if (colon != std::string::npos) {
        const std::string digits = target.host.substr(colon + 1);
        int64_t port = 0;
        if (!digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos &&
            TryStrToInt64(digits, port) && port >= 1 && port <= 65535) {
            target.port = uint16_t(port);
            target.host.resize(colon);
        }
    }
    return target;
}

std::string HttpShownName(const std::string& url) { return ExtractFileName(ReplaceChar(url, '/', '\\')); }

uint32_t HttpChunkSize(uint32_t total) {
    const uint32_t tenth = total / 10;
    // Examples: a total of 5 gives 1, 50000 gives 5000, and 100000 or kHttpNoLength give 8192.
    return tenth < 1 ? 1 : (tenth > kHttpReadBuffer ? kHttpReadBuffer : tenth);
}

HttpBarRange HttpBarRangeOf(uint64_t done, uint32_t total, uint32_t chunk) {
    HttpBarRange range;
    if (chunk == 0) return range;
    // With done 2500, total 10000 and chunk 1000, position is 3 + 1 = 4 and maximum is 10 + 1 =
    // 11; a chunk of 0 keeps both at 1.
    range.position = int32_t((done + chunk / 2) / chunk + 1);
    range.maximum = int32_t((uint64_t(total) + chunk - 1) / chunk + 1);
    return range;
}

std::string HttpTempName(const std::string& localFile, uint32_t total, uint32_t stamp) {
    // The 32-bit cast makes the sum wrap, so Candidate can take the stamp off again by
    // subtraction.
    return localFile + "." + std::to_string(uint32_t(total + stamp));
}

std::string HttpErrorFallbackText(uint32_t code) {
    static const struct {
        uint32_t code;
        const char* text;
    } kTexts[] = {
        {12002, "The operation timed out"},
        {12007, "The server name could not be resolved"},
        {12029, "The attempt to connect to the server failed"},
        {12030, "The connection with the server was ended"},
        {12031, "The connection with the server was reset"},
        {12037, "The server's security certificate has expired or is not yet valid"},
        {12038, "The server's security certificate was issued for another host name"},
        {12044, "The server asks for a client certificate"},
        {12045, "The server's security certificate was issued by an authority that is not trusted"},
        {12057, "The revocation of the server's security certificate could not be checked"},
        {12169, "The server's security certificate is invalid"},
        {12170, "The server's security certificate has been revoked"},
        {12175, "A secure connection to the server could not be made"},
    };
    for (const auto& t : kTexts)
        if (t.code == code) return t.text;
    return std::string();
}

bool IsHttpLeftoverName(const std::string& target, const std::string& found) {
    // For the target "a.zip", "A.ZIP.tmp" is a leftover, while "a.zip." and "a.zip" are not.
    return found.size() > target.size() + 1 && StartsWith(target + ".", found, true);
}

}  // namespace kv
