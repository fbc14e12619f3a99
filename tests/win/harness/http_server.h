#pragma once
// The test HTTP(S) server (tests/servers/kvhttpd.py) run from a Windows
// test: a real server on 127.0.0.1 that serves a fresh folder, with
// behaviours set per path and request counts the test can read.
//
// Wine starts a host program named in CreateProcess (the Python
// interpreter here) but hands back no process handle, so the server is
// watched through sockets instead: the owner holds a lease connection on
// the server's control port, and the server ends when that connection
// closes, when the owner asks it to, when the owning process ends (the
// system closes its sockets), and in any case after its lifetime.
#include <optional>
#include <string>
#include <vector>

#include "harness/loopback_http.h"
#include "harness/paths.h"

namespace kv::test {

enum class HttpServerKind {
    Http,            // http://127.0.0.1:PORT/
    Https,           // https://localhost:PORT/, issued by the test authority,
                     // which the harness installs into the prefix's root store
    HttpsUntrusted,  // https://localhost:PORT/, issued by an authority that
                     // is installed nowhere
};

// What the server does for one path; the defaults are a plain server's.
struct HttpRule {
    int status = 0;            // 0: 200, or 404 for a missing file and the error page
    bool sendLength = true;    // false: no Content-Length, the body ends when
                               // the connection closes
    bool errorPage = false;    // the HTML 404 page instead of the file
    // Unset: the file's time; empty: no Last-Modified header; else this text.
    std::optional<std::string> lastModified;
    long long cutAfter = -1;   // >= 0: only this many body bytes, then the
                               // connection closes (the length announces all)
    unsigned trickleBytes = 0;  // > 0: the body goes out this many bytes at
    unsigned trickleMs = 0;     // a time, this many ms apart
    bool chunked = false;       // chunked transfer coding, no Content-Length
                                // (cut: without the last chunk)
    // Set: a Retry-After header with this text.
    std::optional<std::string> retryAfter;
};

class HttpServer {
public:
    // Starts a server of that kind on a fresh folder and waits (bounded)
    // until it serves; it ends by itself after `lifetime_s` seconds at the
    // latest. Ready() tells whether it came up, Failure() why not.
    explicit HttpServer(HttpServerKind kind = HttpServerKind::Http, unsigned lifetime_s = 300);
    // Stops the server, waits (bounded) until its ports are closed, and
    // removes the folders.
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool Ready() const { return port_ != 0 && lease_; }
    // Why the server is not ready, with its log.
    std::string Failure() const;

    // "http://127.0.0.1:PORT/" or "https://localhost:PORT/".
    std::string BaseUrl() const;
    // BaseUrl() + path (a leading "/" of path is dropped).
    std::string Url(const std::string& path) const;
    // The content port (0 when not ready).
    unsigned short Port() const { return port_; }
    // The served folder (Windows path, no trailing backslash).
    std::string Folder() const;
    // Writes a file into the served folder at `path` ("a/b.bin" or
    // "/a/b.bin"), creating its folders.
    bool AddFile(const std::string& path, const std::string& bytes);

    // Sets the rule of a path ("/a/b.bin"), replacing an earlier one.
    bool SetRule(const std::string& path, const HttpRule& rule);
    // Forgets every rule, count and logged request.
    bool Reset();
    // Requests of the path received so far (of that method, "GET" or
    // "HEAD", when given); -1 when the server cannot be asked. A request
    // is counted before its answer is sent.
    int Count(const std::string& path, const std::string& method = std::string()) const;
    // One entry per request received: method, target as sent, User-Agent,
    // separated by tabs.
    std::vector<std::string> Requests() const;
    // Asks the server to end now; true when its ports closed by the
    // deadline.
    bool Stop(unsigned deadline_ms = 10000);
    // The server's log.
    std::string Log() const;

    // The test authority's certificate (PEM, Windows path) and the
    // installation of it into the prefix's root store (once per process).
    static std::string AuthorityCertificate();
    static bool InstallAuthority(std::string& failure);

private:
    bool Start(unsigned lifetime_s);
    bool Control(const std::string& target, std::string& body) const;

    HttpServerKind kind_;
    WinsockUser winsock_;
    TempDir dir_;
    unsigned short port_ = 0;
    unsigned short control_ = 0;
    Socket lease_;
    std::string failure_;
};

}  // namespace kv::test
