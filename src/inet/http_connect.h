#pragma once
// Where an HTTP request goes: the address it opens, and the host, port
// and path of a request with credentials. Portable; the requests
// themselves are in http_connect_win.h.
#include <cstdint>
#include <string>

namespace kv {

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

}  // namespace kv
