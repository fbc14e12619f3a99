#include "harness/http_server.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>

#include "harness/deadline.h"
#include "harness/files.h"
#include "harness/process.h"
#include "harness/ui_automation.h"
#include "util/win/owners_win.h"

namespace kv::test {
namespace {

// The interpreter of Debian's python3 package (./run installs it); named
// by its full path, since Wine looks programs up on the Windows path.
constexpr char kPython[] = "/usr/bin/python3";
constexpr char kScript[] = KV_SOURCE_DIR "/tests/servers/kvhttpd.py";
// Made by the server at its first HTTPS start, kept in the build tree.
constexpr char kCertDir[] = KV_BUILD_DIR "/test-certs";

// Start-up includes making the certificates on a first HTTPS start.
constexpr unsigned kStartMs = 60000;
constexpr unsigned kControlMs = 10000;
constexpr unsigned kInstallMs = 60000;
// Without a lease by then (the owner died while starting it) the server ends.
constexpr unsigned kLeaseWaitS = 60;

std::string ValueOf(const std::string& text, const std::string& key) {
    const std::string prefix = key + "=";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, prefix.size(), prefix) == 0) return text.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 1;
    }
    return std::string();
}

unsigned short PortValue(const std::string& text) {
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return n > 0 && n < 65536 ? static_cast<unsigned short>(n) : 0;
}

std::string WithoutLeadingSlash(const std::string& path) {
    size_t at = 0;
    while (at < path.size() && (path[at] == '/' || path[at] == '\\')) ++at;
    return path.substr(at);
}

}  // namespace

HttpServer::HttpServer(HttpServerKind kind, unsigned lifetime_s) : kind_(kind) {
    if (!Start(lifetime_s)) {
        lease_.close();
        port_ = 0;
    }
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(unsigned lifetime_s) {
    if (!winsock_.Started()) {
        failure_ = "Winsock could not be started";
        return false;
    }
    if (!dir_.Valid() || !CreateDirectoryA(Folder().c_str(), nullptr)) {
        failure_ = "no folder for the server";
        return false;
    }
    const std::string readyFile = dir_.File("ready.txt");
    const std::string logFile = dir_.File("server.log");
    const std::string root = UnixPath(Folder());
    const std::string ready = UnixPath(readyFile);
    const std::string log = UnixPath(logFile);
    if (root.empty() || ready.empty() || log.empty()) {
        failure_ = "no host path for " + dir_.Path() + " (the server needs Wine)";
        return false;
    }
    std::string cmd = QuoteArg(WinPath(kPython)) + " " + QuoteArg(kScript) + " --root " + QuoteArg(root) +
                      " --ready " + QuoteArg(ready) + " --log " + QuoteArg(log) + " --lifetime " +
                      std::to_string(lifetime_s) + " --lease-wait " + std::to_string(kLeaseWaitS);
    if (kind_ != HttpServerKind::Http) {
        cmd += std::string(" --tls ") + (kind_ == HttpServerKind::Https ? "trusted" : "untrusted") +
               " --cert-dir " + QuoteArg(kCertDir);
    }

    // The server's output goes to its log from the first byte on; it also
    // drops every other descriptor it inherits from this process.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const FileHandle input(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       OPEN_EXISTING, 0, nullptr));
    const FileHandle output(CreateFileA(logFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherit, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!input || !output) {
        failure_ = "cannot open the server's log";
        return false;
    }
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input.get();
    si.hStdOutput = output.get();
    si.hStdError = output.get();
    PROCESS_INFORMATION pi{};
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        failure_ = "cannot start " + cmd + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHostStartHandles(pi);

    std::string readyText;
    if (!WaitForFile(readyFile, kStartMs) || !ReadWholeFile(readyFile, readyText)) {
        failure_ = "the server did not report its ports within " + std::to_string(kStartMs / 1000) + " s: " + cmd;
        return false;
    }
    port_ = PortValue(ValueOf(readyText, "port"));
    control_ = PortValue(ValueOf(readyText, "control"));
    if (port_ == 0 || control_ == 0) {
        failure_ = "unreadable ready file: " + readyText;
        return false;
    }

    std::string answer;
    const Deadline deadline(kControlMs);
    lease_ = ConnectLoopback(control_, deadline.RemainingMs());
    if (!lease_ || !SendAll(lease_, "GET /lease HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", deadline.RemainingMs()) ||
        !ReceiveUntil(lease_, "leased\n", deadline.RemainingMs(), answer)) {
        failure_ = "the server gave no lease: " + answer;
        return false;
    }
    if (kind_ != HttpServerKind::Http && !InstallAuthority(failure_)) return false;
    return true;
}

bool HttpServer::Stop(unsigned deadline_ms) {
    if (control_ == 0) return true;
    const Deadline deadline(deadline_ms);
    std::string ignored;
    Control("/stop", ignored);
    lease_.close();
    const unsigned short control = control_;
    const unsigned short port = port_;
    const bool gone = WaitUntil(deadline.RemainingMs(), [&] {
        return LoopbackRefuses(control, 1000) && (port == 0 || LoopbackRefuses(port, 1000));
    });
    port_ = 0;
    control_ = 0;
    return gone;
}

std::string HttpServer::Failure() const {
    return failure_ + "\nserver log:\n" + Log();
}

std::string HttpServer::BaseUrl() const {
    const char* scheme = kind_ == HttpServerKind::Http ? "http://127.0.0.1:" : "https://localhost:";
    return scheme + std::to_string(port_) + "/";
}

std::string HttpServer::Url(const std::string& path) const { return BaseUrl() + WithoutLeadingSlash(path); }

std::string HttpServer::Folder() const { return dir_.File("www"); }

bool HttpServer::AddFile(const std::string& path, const std::string& bytes) {
    std::string relative = WithoutLeadingSlash(path);
    for (char& c : relative) {
        if (c == '/') c = '\\';
    }
    for (size_t at = relative.find('\\'); at != std::string::npos; at = relative.find('\\', at + 1)) {
        const std::string folder = Folder() + "\\" + relative.substr(0, at);
        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return WriteWholeFile(Folder() + "\\" + relative, bytes);
}

bool HttpServer::SetRule(const std::string& path, const HttpRule& rule) {
    std::string target = "/rule?path=" + UrlEncode(path);
    if (rule.status != 0) target += "&status=" + std::to_string(rule.status);
    if (!rule.sendLength) target += "&length=0";
    if (rule.errorPage) target += "&error_page=1";
    if (rule.chunked) target += "&chunked=1";
    if (rule.lastModified) target += "&last_modified=" + UrlEncode(*rule.lastModified);
    if (rule.cutAfter >= 0) target += "&cut=" + std::to_string(rule.cutAfter);
    if (rule.retryAfter) target += "&retry_after=" + UrlEncode(*rule.retryAfter);
    if (rule.trickleBytes > 0) {
        target += "&trickle_bytes=" + std::to_string(rule.trickleBytes) + "&trickle_ms=" + std::to_string(rule.trickleMs);
    }
    std::string body;
    return Control(target, body);
}

bool HttpServer::Reset() {
    std::string body;
    return Control("/reset", body);
}

int HttpServer::Count(const std::string& path, const std::string& method) const {
    std::string target = "/count?path=" + UrlEncode(path);
    if (!method.empty()) target += "&method=" + UrlEncode(method);
    std::string body;
    if (!Control(target, body) || body.empty()) return -1;
    return std::atoi(body.c_str());
}

std::vector<std::string> HttpServer::Requests() const {
    std::vector<std::string> lines;
    std::string body;
    if (!Control("/requests", body)) return lines;
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        lines.push_back(body.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string HttpServer::Log() const { return dir_.Valid() ? ReadWholeFile(dir_.File("server.log")) : std::string(); }

bool HttpServer::Control(const std::string& target, std::string& body) const {
    int status = 0;
    return control_ != 0 && LoopbackGet(control_, target, kControlMs, status, body) && status == 200;
}

std::string HttpServer::AuthorityCertificate() { return WinPath(std::string(kCertDir) + "/ca.pem"); }

bool HttpServer::InstallAuthority(std::string& failure) {
    // Before this process's first HTTPS connection: under Wine a process
    // that met a certificate while its authority was missing keeps
    // refusing it after the authority is installed. Once per process; the
    // store keeps it for later processes of the prefix.
    static std::mutex mutex;
    static bool installed = false;
    const std::lock_guard<std::mutex> lock(mutex);
    if (installed) return true;
    const std::string cmd = QuoteArg(ToolPath("kvcertinstall")) + " " + QuoteArg(AuthorityCertificate());
    uint32_t code = 99;
    if (!RunProcess(cmd, std::string(), kInstallMs, code) || code != 0) {
        failure = "installing the test authority failed (exit code " + std::to_string(code) + "): " + cmd;
        return false;
    }
    installed = true;
    return true;
}

}  // namespace kv::test
