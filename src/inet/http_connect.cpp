#include "inet/http_connect.h"

#include "util/text/text_utils.h"

namespace kv {
namespace {

constexpr char kHttp[] = "http://";
constexpr char kHttps[] = "https://";

bool IsHttps(const std::string& url) { return StartsWith(kHttps, url, true); }

}  // namespace

std::string HttpAddressForOpen(const std::string& url) {
    // "https://..." contains no "http://", so the old rule alone made it
    // "http://https://...".
    if (IsHttps(url)) return url;
    return PosText(kHttp, url) > 0 ? url : kHttp + url;
}

HttpAuthTarget HttpAuthTargetOf(const std::string& url) {
    HttpAuthTarget target;
    std::string rest;
    if (IsHttps(url)) {
        // sizeof kHttps - 1 is 8, the prefix's length without its terminating null.
        rest = url.substr(sizeof kHttps - 1);
        target.secure = true;
        target.port = 443;
    } else {
        // Every occurrence goes, not only a leading one.
        rest = ReplaceTextIgnoreCase(url, kHttp, "", 0, 0, false);
    }
    const size_t slash = rest.find('/');
    // Without a slash, host and path stay empty and the port keeps its default.
    if (slash == std::string::npos) return target;
    target.host = rest.substr(0, slash);
    target.path = rest.substr(slash + 1);
    // The last colon counts: "example.org:8080" gives port 8080 and host "example.org".
    // Non-digits, more than five digits or port 0 leave the host whole and the port unchanged.
    const size_t colon = target.host.rfind(':');
    if (colon != std::string::npos) {
        // One to five decimal digits, read in place.
        const size_t digits = target.host.size() - colon - 1;
        bool decimal = digits >= 1 && digits <= 5;
        uint32_t port = 0;
        for (size_t i = colon + 1; decimal && i < target.host.size(); ++i) {
            const char c = target.host[i];
            decimal = c >= '0' && c <= '9';
            // Five digits at most keep the sum below 100000, so it cannot overflow; 65536..99999
            // are then rejected below.
            port = port * 10 + uint32_t(c - '0');
        }
        if (decimal && port >= 1 && port <= 65535) {
            target.port = uint16_t(port);
            target.host.resize(colon);
        }
    }
    return target;
}

}  // namespace kv
