/*
 * Performs HTTP through the Inet wrappers: a connection check, a probe request, a size query from
 * Content-Length, and opening a request with or without credentials. It also sets time-outs and
 * words an error code. HTTP_OpenURL returns its handles in an HttpRequest for the caller; on
 * failure that request's handles are empty and the thread's last error is the one of the failing
 * call.
 */
#include "inet/http_connect_win.h"

#include "inet/http_connect.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/win/last_error_win.h"

namespace kv {

bool InternetConnected(std::string& errorText) {
    DWORD flags = 0;  // the kind of connection is not used
    // The error text is read right after the failing call, before anything else can replace the
    // thread's last error.
    const bool connected = InetGetConnectedState(&flags) != FALSE;
    errorText = connected ? std::string() : LastErrorText();
    return connected;
}

bool InternetConnected() {
    std::string ignored;
    return InternetConnected(ignored);
}

void HTTP_ProbeURL(const std::string& url) {
    const InetHandle session(InetOpen(kHttpProbeAgent));
    if (!session) return;
    // The URL goes to InetOpenUrl as given, without HttpAddressForOpen.
    const InetHandle request(InetOpenUrl(session.get(), url, kHttpFreshFlags));
}

int32_t HTTP_GetFileSize(const std::string& url) {
    const InetHandle session(InetOpen(kHttpProbeAgent));
    if (!session) return -1;
    const InetHandle request(InetOpenUrl(session.get(), HttpAddressForOpen(url), kHttpFreshFlags));
    if (!request) return -1;
    DWORD length = 0;
    DWORD size = sizeof length;
    // A missing header or failed query gives -1, and a length above 2147483647 turns negative in
    // the cast to int32_t.
    const int32_t result =
        InetQueryInfo(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size)
            ? int32_t(length)
            : -1;
    TraceLine(Concat({"HTTP_GetFileSize=", IntToStr(result), "  ", url}));
    return result;
}

HttpRequest HTTP_OpenURL(HINTERNET session, const std::string& url, const std::string& headers) {
    HttpRequest r;
    r.request = InetHandle(InetOpenUrl(session, HttpAddressForOpen(url), kHttpFreshFlags, headers));
    return r;
}

HttpRequest HTTP_OpenURL(HINTERNET session, const std::string& url, const std::string& user,
                         const std::string& password, const std::string& headers) {
    // Without a user name the request takes the plain path with HttpAddressForOpen's address; a
    // password alone is ignored.
    if (user.empty()) return HTTP_OpenURL(session, url, headers);
    const HttpAuthTarget target = HttpAuthTargetOf(url);
    HttpRequest r;
    r.connection = InetHandle(InetConnect(session, target.host, target.port, user, password));
    if (!r.connection) return r;
    const DWORD flags = kHttpFreshFlags | (target.secure ? INTERNET_FLAG_SECURE : 0);
    r.request = InetHandle(InetOpenRequest(r.connection.get(), "GET", "/" + target.path, flags));
    // GetLastError is saved before the handles are closed and restored afterwards, so the caller
    // can still word the error; a failed connect returns earlier with both handles empty.
    if (!r.request || !InetSendRequest(r.request.get(), headers)) {
        const DWORD error = GetLastError();
        r.request.close();
        r.connection.close();
        SetLastError(error);
    }
    return r;
}

void HTTP_SetTimeouts(HINTERNET handle, DWORD ms) {
    static const DWORD kOptions[] = {
        INTERNET_OPTION_CONNECT_TIMEOUT,      INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT,
        INTERNET_OPTION_CONTROL_SEND_TIMEOUT, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT,
        INTERNET_OPTION_CONTROL_SEND_TIMEOUT, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT,
        INTERNET_OPTION_DATA_SEND_TIMEOUT,
    };
    for (const DWORD option : kOptions) {
        // Each option gets the same ms, and return values are ignored, so one rejected option does
        // not stop the others.
        DWORD value = ms;
        InetSetOption(handle, option, &value, sizeof value);
    }
}

std::string HttpFailureDetail(DWORD error) {
    // Empty for 0; otherwise the Inet error text in parentheses after a space, or the number when
    // there is no text, so 12002 without text gives " (error 12002)".
    if (error == 0) return std::string();
    const std::string text = InetErrorText(error);
    return " (" + (text.empty() ? "error " + std::to_string(error) : text) + ")";
}

}  // namespace kv
