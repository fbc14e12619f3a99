// The downloader's rules that need no network: addresses, chunk sizes, the
// bar's range, the temporary name and what counts as a leftover.
#include <gtest/gtest.h>

#include <string>

#include "inet/http_connect.h"
#include "inet/http_download.h"
#include "inet/wininet_module.h"

namespace kv {
namespace {

TEST(HttpAddress, HttpsStaysAndHttpIsAddedOnlyWhenAbsentEverywhere) {
    const struct {
        const char* url;
        const char* opened;
    } cases[] = {
        {"example.com/files/setup.exe", "http://example.com/files/setup.exe"},
        {"http://example.com/a", "http://example.com/a"},
        {"HTTP://example.com/a", "HTTP://example.com/a"},
        {"ftp://mirror/http://example.com/a", "ftp://mirror/http://example.com/a"},  // anywhere counts
        {"https://example.com/a", "https://example.com/a"},
        {"HTTPS://example.com/a", "HTTPS://example.com/a"},
        {"hTtPs://localhost:4443/setup.exe", "hTtPs://localhost:4443/setup.exe"},
        {"example.com/https://x", "http://example.com/https://x"},  // only a leading https:// stands
        {"", "http://"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpAddressForOpen(c.url), c.opened) << c.url;
}

TEST(HttpAuthTarget, HostPortPathAndScheme) {
    const struct {
        const char* url;
        const char* host;
        uint16_t port;
        const char* path;
        bool secure;
    } cases[] = {
        {"http://example.com/dir/setup.exe", "example.com", 80, "dir/setup.exe", false},
        {"example.com/setup.exe", "example.com", 80, "setup.exe", false},
        {"HTTP://127.0.0.1:8080/a/b", "127.0.0.1", 8080, "a/b", false},
        {"http://a/http://b/c", "a", 80, "b/c", false},  // every http:// goes
        {"https://localhost/setup.exe", "localhost", 443, "setup.exe", true},
        {"HTTPS://localhost:4443/x", "localhost", 4443, "x", true},
        {"http://host:99999/x", "host:99999", 80, "x", false},  // not a port
        {"http://host:/x", "host:", 80, "x", false},
        {"http://host:1/x", "host", 1, "x", false},
        {"http://host:65535/x", "host", 65535, "x", false},
        {"http://host:08080/x", "host", 8080, "x", false},
        {"http://host:0/x", "host:0", 80, "x", false},
        {"http://host:65536/x", "host:65536", 80, "x", false},
        {"http://host:008080/x", "host:008080", 80, "x", false},  // more than five digits
        {"http://host:80a/x", "host:80a", 80, "x", false},
        {"http://host:+80/x", "host:+80", 80, "x", false},
        {"http://h:1:2/x", "h:1", 2, "x", false},  // the last colon
        {"http://example.com", "", 80, "", false},  // no "/": neither host nor path
    };
    for (const auto& c : cases) {
        const HttpAuthTarget t = HttpAuthTargetOf(c.url);
        EXPECT_EQ(t.host, c.host) << c.url;
        EXPECT_EQ(t.port, c.port) << c.url;
        EXPECT_EQ(t.path, c.path) << c.url;
        EXPECT_EQ(t.secure, c.secure) << c.url;
    }
}

TEST(HttpShownName, LastPathElement) {
    EXPECT_EQ(HttpShownName("http://h/dir/setup.exe"), "setup.exe");
    EXPECT_EQ(HttpShownName("http://h/dir//setup.exe"), "setup.exe");
    EXPECT_EQ(HttpShownName("http://h/dir/"), "");
}

TEST(HttpChunk, ATenthWithinOneAnd8192) {
    const struct {
        uint32_t total;
        uint32_t chunk;
    } cases[] = {
        {1, 1}, {9, 1}, {10, 1}, {19, 1}, {50, 5}, {81919, 8191}, {81920, 8192}, {1048576, 8192},
        {kHttpNoLength, 8192},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpChunkSize(c.total), c.chunk) << c.total;
}

TEST(HttpReadSize, WholeChunksUpTo64KiB) {
    const struct {
        uint32_t chunk;
        uint32_t read;
    } cases[] = {
        {1, 65536}, {5, 65535}, {8191, 65528}, {8192, 65536}, {65536, 65536}, {70000, 70000}, {0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpReadSize(c.chunk), c.read) << c.chunk;
}

TEST(HttpReadSize, FollowsTheServersPaceInWholeChunks) {
    const struct {
        uint32_t size;
        uint32_t tookMs;
        uint32_t chunk;
        uint32_t next;
    } cases[] = {
        {8192, 0, 8192, 16384},    // quick: twice as much
        {8192, 19, 8192, 16384},
        {8192, 20, 8192, 8192},    // in between: the same
        {8192, 100, 8192, 8192},
        {16384, 101, 8192, 8192},  // slow: half
        {8192, 500, 8192, 8192},   // never below one chunk
        {65536, 0, 8192, 65536},   // never above the block
        {500, 0, 500, 1000},
        {1500, 101, 500, 500},     // half of three chunks is one whole one
        {65500, 0, 500, 65500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpNextReadSize(c.size, c.tookMs, c.chunk), c.next) << c.size << " " << c.tookMs << " " << c.chunk;
    EXPECT_EQ(HttpFirstReadSize(8192), 8192u);
    EXPECT_EQ(HttpFirstReadSize(5), 5u);
}

TEST(HttpBarRange, PositionRoundedAndMaximumRoundedUpEachPlusOne) {
    const struct {
        uint64_t done;
        uint32_t total;
        int32_t position;
        int32_t maximum;
    } cases[] = {
        {0, 50, 1, 11},               // 50 bytes in chunks of 5
        {0, 51, 1, 12},               // a last short chunk counts
        {0, 1048576, 1, 129},         // 1 MB in chunks of 8192
        {0, kHttpNoLength, 1, 524289},  // no length
        {12, 50, 3, 11},
        {13, 50, 4, 11},
    };
    for (const auto& c : cases) {
        const HttpBarRange r = HttpBarRangeOf(c.done, c.total, HttpChunkSize(c.total));
        EXPECT_EQ(r.position, c.position) << c.done << "/" << c.total;
        EXPECT_EQ(r.maximum, c.maximum) << c.done << "/" << c.total;
    }
}

TEST(HttpTempName, TotalPlusStampWrapsAt32Bits) {
    EXPECT_EQ(HttpTempName("C:\\T\\setup.exe", 50, 0), "C:\\T\\setup.exe.50");
    EXPECT_EQ(HttpTempName("C:\\T\\setup.exe", 1000, 0x5A2B1C3D), "C:\\T\\setup.exe.1512775717");
    EXPECT_EQ(HttpTempName("setup.exe", kHttpNoLength, 2), "setup.exe.1");
    // Another server time stamp, another name.
    EXPECT_NE(HttpTempName("s.exe", 5000, 0x5A2B1C3D), HttpTempName("s.exe", 5000, 0x5A2B1C3E));
}

TEST(HttpLeftover, TheTargetsNameADotAndMoreButNotTheTarget) {
    const struct {
        const char* found;
        bool leftover;
    } cases[] = {
        {"setup.exe.123", true}, {"SETUP.EXE.4294967295", true}, {"setup.exe.x", true},
        {"setup.exe", false},    {"setup.exe.", false},          {"setup.exe2", false},
        {"xsetup.exe.1", false}, {"setup.ex.1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsHttpLeftoverName("setup.exe", c.found), c.leftover) << c.found;
}

TEST(HttpErrorWords, CertificateAndConnectionErrorsAreWorded) {
    EXPECT_EQ(HttpErrorFallbackText(12045),
              "The server's security certificate was issued by an authority that is not trusted");
    EXPECT_EQ(HttpErrorFallbackText(12038), "The server's security certificate was issued for another host name");
    EXPECT_EQ(HttpErrorFallbackText(12029), "The attempt to connect to the server failed");
    EXPECT_EQ(HttpErrorFallbackText(12001), "");
    EXPECT_EQ(HttpErrorFallbackText(0), "");
}

}  // namespace
}  // namespace kv
