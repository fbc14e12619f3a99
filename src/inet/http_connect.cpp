#include "inet/http_connect.h"

#include "util/text/text_numbers.h"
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
        rest = url.substr(sizeof kHttps - 1);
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

}  // namespace kv
