// The test HTTP(S) server seen from a Wine process through WinINet, the
// library the downloader speaks through: each serving mode, request
// counts, HTTPS with the installed test authority and refusal of an
// untrusted one, and the server's end with its owner or its lifetime.
// WinINet is loaded here by name, as the stub does; nothing links it.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fresh_process.h"
#include "harness/harness.h"
#include "util/win/owners_win.h"

namespace {

using namespace kv::test;

// The WinINet entry points this test uses, resolved by name.
class WinInet {
public:
    // The module is loaded in the initializer list, so it is set before the body's Resolve calls
    // read it. If the load fails, every pointer stays null and loaded_ turns false.
    WinInet() : module_(LoadLibraryA("wininet.dll")) {
        Resolve(open, "InternetOpenA");
        Resolve(openUrl, "InternetOpenUrlA");
        Resolve(crackUrl, "InternetCrackUrlA");
        Resolve(connect, "InternetConnectA");
        Resolve(openRequest, "HttpOpenRequestA");
        Resolve(sendRequest, "HttpSendRequestA");
        Resolve(queryInfo, "HttpQueryInfoA");
        Resolve(readFile, "InternetReadFile");
        Resolve(closeHandle, "InternetCloseHandle");
    }
    // True only when the library loaded and all nine names resolved. Each test asserts it first
    // because the helpers call these pointers without null checks.
    bool Loaded() const { return loaded_; }

    // Each pointer has the exact type of the declared WinINet function, so calls keep its
    // parameter types and calling convention.
    decltype(&InternetOpenA) open = nullptr;
    decltype(&InternetOpenUrlA) openUrl = nullptr;
    decltype(&InternetCrackUrlA) crackUrl = nullptr;
    decltype(&InternetConnectA) connect = nullptr;
    decltype(&HttpOpenRequestA) openRequest = nullptr;
    decltype(&HttpSendRequestA) sendRequest = nullptr;
    decltype(&HttpQueryInfoA) queryInfo = nullptr;
    decltype(&InternetReadFile) readFile = nullptr;
    decltype(&InternetCloseHandle) closeHandle = nullptr;

private:
    template <typename Fn>
    void Resolve(Fn& fn, const char* name) {
        // Casting through void* turns GetProcAddress's FARPROC into the member's own
        // function-pointer type. A null module skips the lookup entirely.
        fn = module_ ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_.get(), name))) : nullptr;
        // loaded_ only ever moves from true to false, so one missing name makes Loaded false for
        // the object's whole life.
        loaded_ = loaded_ && fn != nullptr;
    }
    kv::ModuleHandle module_;
    bool loaded_ = true;
};

// An Internet handle, closed on destruction.
class InetHandle {
public:
    // Keeps a reference to the WinInet, so that object must outlive every handle made from it.
    // Each test declares it first for that reason.
    InetHandle(const WinInet& inet, HINTERNET h) : inet_(inet), h_(h) {}
    ~InetHandle() {
        // A null handle, which is what a failed open returns, is not passed to close.
        if (h_ != nullptr) inet_.closeHandle(h_);
    }
    // Copying is deleted so that each handle is closed exactly once.
    InetHandle(const InetHandle&) = delete;
    InetHandle& operator=(const InetHandle&) = delete;
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    const WinInet& inet_;
    HINTERNET h_;
};

struct Response {
    bool opened = false;
    // Stays 0 when the session itself could not be opened, or when the URL could not be split.
    DWORD openError = 0;  // GetLastError when the request failed
    DWORD status = 0;
    // The raw header text, absent when the server did not send the header or its value did not fit
    // the buffer.
    std::optional<std::string> contentLength;
    std::optional<std::string> lastModified;
    // The same Last-Modified header as parsed by WinINet, used for field-by-field comparison.
    std::optional<SYSTEMTIME> lastModifiedTime;
    std::string body;
};

// Queries into a 512-byte buffer with index 0, meaning the first occurrence. On success, size
// holds the value's length without the terminator, so the string is exactly the value. A missing
// or longer header fails the query and gives nullopt.
std::optional<std::string> Header(const WinInet& inet, HINTERNET request, DWORD which) {
    char buf[512];
    DWORD size = sizeof buf;
    DWORD index = 0;
    if (!inet.queryInfo(request, which, buf, &size, &index)) return std::nullopt;
    return std::string(buf, size);
}

// The headers and the whole body (as far as the server sent it).
void ReadResponse(const WinInet& inet, HINTERNET request, Response& r) {
    // Set as soon as a request handle reached here. Status stays 0 if the status query fails.
    r.opened = true;
    DWORD status = 0;
    DWORD size = sizeof status;
    DWORD index = 0;
    // HTTP_QUERY_FLAG_NUMBER makes WinINet return the status code as a DWORD rather than as text.
    if (inet.queryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, &index)) {
        r.status = status;
    }
    r.contentLength = Header(inet, request, HTTP_QUERY_CONTENT_LENGTH);
    r.lastModified = Header(inet, request, HTTP_QUERY_LAST_MODIFIED);
    SYSTEMTIME time{};
    // size and index are in/out parameters, so both are reset before the second query.
    size = sizeof time;
    index = 0;
    // HTTP_QUERY_FLAG_SYSTEMTIME parses the HTTP date into a SYSTEMTIME, which the tests compare
    // with the file's write time.
    if (inet.queryInfo(request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &time, &size, &index)) {
        r.lastModifiedTime = time;
    }
    char buf[4096];
    for (;;) {
        DWORD n = 0;
        // A successful read of 0 bytes marks the end of the data. A failed read also stops the
        // loop but keeps what arrived, which is how the early-close test sees a short body.
        if (!inet.readFile(request, buf, sizeof buf, &n) || n == 0) break;
        r.body.append(buf, n);
    }
}

// RELOAD fetches from the server rather than the cache, and NO_CACHE_WRITE keeps responses out of
// it. Every call therefore reaches the server, which the request counts rely on.
constexpr DWORD kFreshFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// GET as the downloader does it (one call with the whole URL).
Response Get(const WinInet& inet, const std::string& url) {
    Response r;
    // The agent string "kv-test" is sent as the user agent and appears in the server's request
    // log.
    const InetHandle session(inet, inet.open("kv-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return r;
    // One call picks HTTP or HTTPS from the URL's scheme, connects and sends the request. A TLS
    // refusal shows up here as a null handle.
    const InetHandle request(inet, inet.openUrl(session.get(), url.c_str(), nullptr, 0, kFreshFlags, 0));
    if (!request) {
        // Read before returning, because the destructors that close the session run afterwards and
        // could change the thread's last error.
        r.openError = GetLastError();
        return r;
    }
    ReadResponse(inet, request.get(), r);
    return r;
}

// Any verb, through a connection and a request of its own.
Response Request(const WinInet& inet, const std::string& verb, const std::string& url) {
    Response r;
    // InternetCrackUrlA copies the host and path into these buffers. Each length field gives the
    // buffer size going in. A URL that does not fit makes it fail, and r returns with opened false
    // and openError 0.
    char host[256] = {};
    char path[1024] = {};
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    if (!inet.crackUrl(url.c_str(), 0, 0, &parts)) return r;
    // Unlike the one-call Get, the secure flag must be passed to HttpOpenRequestA explicitly;
    // nPort is the URL's port or the scheme's default.
    const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0;
    // Each handle is opened only if its parent exists, so any failure leaves the request null.
    // Destruction runs in reverse: request, then connection, then session.
    const InetHandle session(inet, inet.open("kv-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    const InetHandle connection(inet, session ? inet.connect(session.get(), host, parts.nPort, nullptr, nullptr,
                                                             INTERNET_SERVICE_HTTP, 0, 0)
                                              : nullptr);
    const InetHandle request(inet, connection ? inet.openRequest(connection.get(), verb.c_str(), path, nullptr,
                                                                 nullptr, nullptr, kFreshFlags | secure, 0)
                                              : nullptr);
    // HttpOpenRequestA only builds the request; sending it is what connects. For HEAD,
    // ReadResponse then reads no body bytes.
    if (!request || !inet.sendRequest(request.get(), nullptr, 0, nullptr, 0)) {
        r.openError = GetLastError();
        return r;
    }
    ReadResponse(inet, request.get(), r);
    return r;
}

// Deterministic bytes from seed plus an offset in 0..60. With seed 'A' (65): i=0 gives 'A', i=1
// gives 72 ('H'), and i=13 gives (91+1)%61=31, so 96 ('`'). Varied bytes keep a shifted or cut
// body from comparing equal by chance.
std::string Pattern(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(seed + (i * 7 + i / 13) % 61);
    return s;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Milliseconds and weekday are ignored because an HTTP date carries whole seconds only.
bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// File times are UTC, and FileTimeToSystemTime does no zone conversion, so the result is directly
// comparable with the GMT header.
std::optional<SYSTEMTIME> FileWriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    SYSTEMTIME time;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToSystemTime(&data.ftLastWriteTime, &time)) {
        return std::nullopt;
    }
    return time;
}

// Expected in every error-page body, including the one served with status 200.
const char kPageTitle[] = "<TITLE>404 Not Found</TITLE>";

TEST(HttpServer, ServesEachModeAsAClientSeesIt) {
    const WinInet inet;
    ASSERT_TRUE(inet.Loaded());
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();

    struct Case {
        const char* path;
        HttpRule rule;
        DWORD status;
        bool bodyIsFile;          // else the HTML 404 page
        bool announcesLength;     // Content-Length equals the body's size
        const char* lastModified;  // exact header; "" none; nullptr the file's time
    };
    // Each rule starts from a default HttpRule and sets only the fields named below it.
    HttpRule noLength;
    noLength.sendLength = false;
    HttpRule stamped;
    stamped.lastModified = "Tue, 15 Nov 1994 08:12:31 GMT";
    HttpRule unstamped;
    unstamped.lastModified = "";
    HttpRule pageWith200;
    pageWith200.errorPage = true;
    pageWith200.status = 200;
    HttpRule pageWith404;
    pageWith404.errorPage = true;
    HttpRule trickle;
    // Whatever pacing these values produce, the case still expects the whole body, its length and
    // the file's time.
    trickle.trickleBytes = 97;
    trickle.trickleMs = 5;
    const Case cases[] = {
        {"/plain.bin", HttpRule(), 200, true, true, nullptr},
        {"/sub/dir/no-length.bin", noLength, 200, true, false, nullptr},
        {"/stamped.info", stamped, 200, true, true, "Tue, 15 Nov 1994 08:12:31 GMT"},
        {"/unstamped.info", unstamped, 200, true, true, ""},
        {"/page-200.exe", pageWith200, 200, false, true, ""},
        {"/page-404.exe", pageWith404, 404, false, true, ""},
        {"/missing.exe", HttpRule(), 404, false, true, ""},
        {"/trickle.bin", trickle, 200, true, true, nullptr},
    };
    // The seed moves on for each case, so every file differs in size and content: 'A' gives
    // 1000+65*3 = 1195 bytes, 'B' gives 1198.
    char seed = 'A';
    for (const Case& c : cases) {
        const std::string content = Pattern(1000 + size_t(seed) * 3, seed);
        ++seed;
        // /missing.exe gets a rule but no file, and the case expects the 404 page.
        if (std::string(c.path) != "/missing.exe") {
            ASSERT_TRUE(server.AddFile(c.path, content)) << c.path;
        }
        ASSERT_TRUE(server.SetRule(c.path, c.rule)) << c.path;

        const Response r = Get(inet, server.Url(c.path));
        ASSERT_TRUE(r.opened) << c.path << " error " << r.openError;
        EXPECT_EQ(r.status, c.status) << c.path;
        if (c.bodyIsFile) {
            EXPECT_TRUE(r.body == content) << c.path << ": " << r.body.size() << " bytes";
        } else {
            EXPECT_TRUE(Contains(r.body, "<HTML><HEAD>") && Contains(r.body, kPageTitle)) << c.path << ": " << r.body;
        }
        if (c.announcesLength) {
            // value_or("none") turns a missing header into a failed comparison instead of an
            // exception.
            EXPECT_EQ(r.contentLength.value_or("none"), std::to_string(r.body.size())) << c.path;
        } else {
            EXPECT_FALSE(r.contentLength) << c.path << ": " << *r.contentLength;
        }
        if (c.lastModified == nullptr) {
            // c.path + 1 drops the leading slash so the path can be joined under the server's
            // folder.
            const auto written = FileWriteTime(server.Folder() + "\\" + std::string(c.path + 1));
            ASSERT_TRUE(written && r.lastModifiedTime) << c.path << ": " << r.lastModified.value_or("none");
            EXPECT_TRUE(SameSecond(*written, *r.lastModifiedTime)) << c.path << ": " << *r.lastModified;
        } else if (*c.lastModified == '\0') {
            EXPECT_FALSE(r.lastModified) << c.path << ": " << *r.lastModified;
        } else {
            // Checks the exact header text, then the year and second fields, to confirm WinINet
            // parsed it.
            EXPECT_EQ(r.lastModified.value_or("none"), c.lastModified) << c.path;
            ASSERT_TRUE(r.lastModifiedTime) << c.path;
            EXPECT_EQ(r.lastModifiedTime->wYear, 1994);
            EXPECT_EQ(r.lastModifiedTime->wSecond, 31);
        }
    }
}

TEST(HttpServer, EarlyCloseDeliversFewerBytesThanAnnounced) {
    const WinInet inet;
    ASSERT_TRUE(inet.Loaded());
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(5000, 'a');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    HttpRule cut;
    // The header still announces all 5000 bytes while the body stops at 1200. ReadResponse keeps
    // what arrived.
    cut.cutAfter = 1200;
    ASSERT_TRUE(server.SetRule("/setup.exe", cut));

    // AddFile and Url take the path without its leading slash, while SetRule and Count key on it
    // with the slash.
    const Response r = Get(inet, server.Url("setup.exe"));
    ASSERT_TRUE(r.opened) << r.openError;
    EXPECT_EQ(r.status, 200u);
    EXPECT_EQ(r.contentLength.value_or("none"), "5000");
    EXPECT_TRUE(r.body == content.substr(0, 1200)) << r.body.size() << " bytes";

    // The connection it closed is not reused: the next request is whole.
    ASSERT_TRUE(server.SetRule("/setup.exe", HttpRule()));
    EXPECT_TRUE(Get(inet, server.Url("setup.exe")).body == content);
}

TEST(HttpServer, CountsEveryRequestByPathAndMethod) {
    const WinInet inet;
    ASSERT_TRUE(inet.Loaded());
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    ASSERT_TRUE(server.AddFile("agent/app.info", "[Info]\r\n"));
    // No request has been made yet.
    EXPECT_EQ(server.Count("/agent/app.info"), 0);

    EXPECT_EQ(Get(inet, server.Url("agent/app.info")).status, 200u);
    EXPECT_EQ(server.Count("/agent/app.info"), 1);
    EXPECT_EQ(Get(inet, server.Url("agent//app.info")).status, 200u);  // one path, however many slashes
    const Response head = Request(inet, "HEAD", server.Url("agent/app.info"));
    EXPECT_EQ(head.status, 200u);
    // The length of "[Info]\r\n" is 6 + 2 = 8 bytes, announced even though HEAD returns no body.
    EXPECT_EQ(head.contentLength.value_or("none"), "8");
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(Get(inet, server.Url("agent/other.info")).status, 404u);

    // Two GETs, one of them with the doubled slash, plus the HEAD. The 404 on other.info is
    // counted under its own path.
    EXPECT_EQ(server.Count("/agent/app.info"), 3);
    EXPECT_EQ(server.Count("/agent/app.info", "GET"), 2);
    EXPECT_EQ(server.Count("/agent/app.info", "HEAD"), 1);
    EXPECT_EQ(server.Count("/agent/other.info"), 1);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // The log keeps each request's path as sent, doubled slash included, even though counts merge
    // it; fields are method, path and user agent, separated by tabs.
    EXPECT_EQ(requests[1], "GET\t/agent//app.info\tkv-test");
    EXPECT_EQ(requests[2], "HEAD\t/agent/app.info\tkv-test");

    // Afterwards both the counts and the request list start empty.
    ASSERT_TRUE(server.Reset());
    EXPECT_EQ(server.Count("/agent/app.info"), 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpServer, HttpsToLocalhostWithTheInstalledAuthority) {
    const WinInet inet;
    ASSERT_TRUE(inet.Loaded());
    HttpServer server(HttpServerKind::Https);
    ASSERT_TRUE(server.Ready()) << server.Failure();
    EXPECT_EQ(server.BaseUrl(), "https://localhost:" + std::to_string(server.Port()) + "/");
    const std::string content = Pattern(3000, 'k');
    ASSERT_TRUE(server.AddFile("secure/setup.exe", content));

    const Response r = Get(inet, server.Url("secure/setup.exe"));
    // The server's log is appended so a failed TLS handshake can be read from the server side.
    ASSERT_TRUE(r.opened) << "error " << r.openError << "\n" << server.Log();
    EXPECT_EQ(r.status, 200u);
    EXPECT_TRUE(r.body == content) << r.body.size() << " bytes";
    EXPECT_EQ(server.Count("/secure/setup.exe"), 1);
}

TEST(HttpServer, HttpsWithAnUntrustedAuthorityIsRefused) {
    const WinInet inet;
    ASSERT_TRUE(inet.Loaded());
    HttpServer server(HttpServerKind::HttpsUntrusted);
    ASSERT_TRUE(server.Ready()) << server.Failure();
    ASSERT_TRUE(server.AddFile("setup.exe", "MZ"));

    const Response r = Get(inet, server.Url("setup.exe"));
    EXPECT_FALSE(r.opened);
    // WinINet's error for a certificate chain ending at an untrusted root. The server's count of 0
    // shows no HTTP request got past the handshake.
    EXPECT_EQ(r.openError, DWORD(ERROR_INTERNET_INVALID_CA));
    EXPECT_EQ(server.Count("/setup.exe"), 0);  // refused before any request
}

TEST(HttpServer, EndsWithItsOwnerAndAfterItsLifetime) {
    const WinInet inet;
    ASSERT_TRUE(inet.Loaded());
    std::string url;
    {
        HttpServer server;
        ASSERT_TRUE(server.Ready()) << server.Failure();
        ASSERT_TRUE(server.AddFile("a.txt", "a"));
        url = server.Url("a.txt");
        ASSERT_EQ(Get(inet, url).body, "a");
    }
    const Response after = Get(inet, url);
    EXPECT_FALSE(after.opened);
    // Nothing is listening on the port any more.
    EXPECT_EQ(after.openError, DWORD(ERROR_INTERNET_CANNOT_CONNECT));

    // The second argument is a lifetime in seconds, matching the log line checked below.
    HttpServer shortLived(HttpServerKind::Http, 5);
    ASSERT_TRUE(shortLived.Ready()) << shortLived.Failure();
    const unsigned short port = shortLived.Port();
    // Polls for up to 30000 ms, well past the 5-second lifetime, until loopback connections to the
    // port are refused.
    EXPECT_TRUE(WaitUntil(30000, [&] { return LoopbackRefuses(port, 1000); })) << shortLived.Log();
    EXPECT_TRUE(Contains(shortLived.Log(), "lifetime of 5 s reached")) << shortLived.Log();
}

// A test process that ends without running any destructor leaves no
// server behind: the system closes its lease, and the server ends.
constexpr char kOrphanSuite[] = "HttpServerOwnerKilled";
// Carries the result file's path from the parent test into the fresh child process.
constexpr char kOrphanFileVariable[] = "KV_HTTPD_ORPHAN_FILE";

TEST(HttpServerOwnerKilled, StartsAServerAndDies) {
    // Runs only inside the child started by RunFresh; in an ordinary run it is skipped.
    if (!InFreshRun(kOrphanSuite)) GTEST_SKIP() << "runs in a fresh process of HttpServer.EndsWhenItsOwnerIsKilled";
    char file[MAX_PATH + 1] = {};
    const DWORD n = GetEnvironmentVariableA(kOrphanFileVariable, file, sizeof file);
    // n is the length without terminator on success, or the size needed when too small. The bounds
    // reject both an unset and an overlong value.
    ASSERT_TRUE(n > 0 && n < sizeof file);
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    // Writes the port, a newline, then the served folder, which is the format the parent parses.
    ASSERT_TRUE(WriteWholeFile(file, std::to_string(server.Port()) + "\n" + server.Folder()));
    // Ends the process with exit code 0 without running any destructor, so the server object never
    // gets to stop itself.
    TerminateProcess(GetCurrentProcess(), 0);
}

TEST(HttpServer, EndsWhenItsOwnerIsKilled) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string file = dir.File("orphan.txt");
    // Set before RunFresh so the child inherits it, and cleared afterwards so later tests do not
    // see it.
    SetEnvironmentVariableA(kOrphanFileVariable, file.c_str());
    // The suite ends its process before GoogleTest can report; the file
    // it writes shows that it ran.
    const FreshRun run = RunFresh(kOrphanSuite, 120000);
    SetEnvironmentVariableA(kOrphanFileVariable, nullptr);
    ASSERT_TRUE(run.ended && run.exitCode == 0);
    const std::string text = ReadWholeFile(file);
    const size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos) << text;
    // atoi reads the leading digits and stops at the newline.
    const int port = std::atoi(text.c_str());
    ASSERT_GT(port, 0) << text;
    // The dead process's folders are left to remove here.
    const std::string served = text.substr(newline + 1);
    // The served folder's parent, up to its last backslash, holds server.log and is removed below.
    const std::string serverDir = served.substr(0, served.rfind('\\'));

    const WinsockUser winsock;
    ASSERT_TRUE(winsock.Started());
    EXPECT_TRUE(WaitUntil(30000, [&] { return LoopbackRefuses(static_cast<unsigned short>(port), 1000); }));
    const std::string log = ReadWholeFile(serverDir + "\\server.log");
    // Confirms the server stopped because the lease ended, not for some other reason.
    EXPECT_TRUE(Contains(log, "stopping: lease ended")) << log;
    RemoveTree(serverDir);
}

}  // namespace

// Wine starts the server's interpreter (a host program) without filling in
// the handles it hands back: what stands there may be the value of a live
// handle of this process, which must stay open. The real pair is closed.
TEST(HostStartHandles, OnlyTheStartedProcessAndThreadAreClosed) {
    // A live event's value is placed in both handle fields; after CloseHostStartHandles the event
    // must still be open.
    const kv::KernelHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    PROCESS_INFORMATION stale{};
    stale.hProcess = event.get();
    stale.hThread = event.get();
    stale.dwProcessId = 6551592;  // as seen: stack contents, no id
    stale.dwThreadId = 6551592;
    CloseHostStartHandles(stale);
    DWORD flags = 0;
    // GetHandleInformation succeeds only on an open handle.
    EXPECT_TRUE(GetHandleInformation(event.get(), &flags));

    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION started{};
    char self[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    std::string line = QuoteArg(self);
    // A suspended start of this same executable gives a real process and thread pair without
    // running any of its code.
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                               &started));
    // A copy is kept so the handle value can still be probed after CloseHostStartHandles.
    const HANDLE process = started.hProcess;
    // The child is ended and waited for so that no process is left behind.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 60000);
    CloseHostStartHandles(started);
    // Failure here shows the real process handle was closed.
    EXPECT_FALSE(GetHandleInformation(process, &flags));
}
