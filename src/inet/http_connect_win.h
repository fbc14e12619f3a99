#pragma once
// The connected-state test and HTTP requests through the Internet
// library: the probe, the size query, opening a download's request and
// its time-outs. Main thread only; every handle opened here is closed
// before the call returns, except the request handed to the caller.
#include <cstdint>
#include <string>

#include "inet/wininet_module_win.h"

namespace kv {

// The user-agent names: of the probe and the size query, of a download.
constexpr const char* kHttpProbeAgent = "HTTP_Connect_2";
constexpr const char* kHttpDownloadAgent = "HTTP_Connect_3";
// Every time-out of a download's Internet handle.
constexpr DWORD kHttpDownloadTimeoutMs = 180000;
// Every request of the stub: fresh from the server, not a cached copy,
// and not stored in the system's Internet cache either (a setup would
// otherwise take its room twice). Certificate errors are never ignored:
// no INTERNET_FLAG_IGNORE_CERT_* flag is ever passed.
constexpr DWORD kHttpFreshFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// Whether the system reports an Internet connection. When it does not,
// `errorText` gets the system's message for the last error code; when it
// does, `errorText` is emptied.
bool InternetConnected(std::string& errorText);
bool InternetConnected();

// Opens a request for the URL as given (agent "HTTP_Connect_2", no extra
// headers, kHttpFreshFlags: it reaches the server and leaves nothing in
// the Internet cache, whose index is shared by every process of the user)
// and closes it again; the answer is not used. Neither the size query nor
// a download needs it: their own request reaches the server the same way.
void HTTP_ProbeURL(const std::string& url);

// The Content-Length of the URL (one request; the address rule of
// HttpAddressForOpen, a fresh answer), taken as a signed 32-bit number;
// -1 when the library, the handle or the URL cannot be opened or the
// header is absent. Whenever the URL opened, the trace line
// "HTTP_GetFileSize=<n>  <url>" is written.
int32_t HTTP_GetFileSize(const std::string& url);

// An open request, with the connection it was made on for a request with
// credentials; the request is closed first.
struct HttpRequest {
    InetHandle connection;
    InetHandle request;
    explicit operator bool() const { return static_cast<bool>(request); }
};

// Opens the URL on the session: without a user name by the address rule
// of HttpAddressForOpen, with kHttpFreshFlags; with one, a "GET" for the
// host and path of HttpAuthTargetOf sent with those credentials (secure
// for "https://"). Empty when it cannot be opened or sent, with the last
// error of the failing call.
// `headers` are sent with the request ("Name: value\r\n" each).
HttpRequest HTTP_OpenURL(HINTERNET session, const std::string& url, const std::string& headers = std::string());
HttpRequest HTTP_OpenURL(HINTERNET session, const std::string& url, const std::string& user,
                         const std::string& password, const std::string& headers = std::string());

// Sets the connect, control receive, control send (those two twice),
// data receive and data send time-outs of the handle, in this order.
void HTTP_SetTimeouts(HINTERNET handle, DWORD ms);

// How a failed open is worded: the library's message for the last error
// in brackets (" (...)"), or the error number when it has none; empty
// for no error.
std::string HttpFailureDetail(DWORD error);

}  // namespace kv
