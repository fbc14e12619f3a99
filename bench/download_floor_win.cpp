// kvbench_download_floor URL FILE [READ_BYTES]: the floor for the stub's
// download on this platform. Saves the URL through the system's Internet
// library the plainest way: one session and one request with the stub's
// flags, reads of READ_BYTES (default 8192) into one buffer, each written
// at once to one file that stays open from the first byte to the last.
// Prints "floor_ms=<ms> floor_bytes=<bytes> read=<bytes per read>"; the
// time runs from the session's opening to the file's closing, as the
// stub's "DownloadTime" runs over its whole transfer call.
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

int Fail(const char* what) {
    std::fprintf(stderr, "kvbench_download_floor: %s failed (error %lu)\n", what, GetLastError());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kvbench_download_floor URL FILE [READ_BYTES]\n");
        return 2;
    }
    const long readBytes = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 8192;
    if (readBytes < 1 || readBytes > 16 * 1048576) return Fail("the read size");
    std::vector<char> buffer(static_cast<size_t>(readBytes));

    const double started = NowMs();
    const HINTERNET session = InternetOpenA("kvbench-floor", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (session == nullptr) return Fail("InternetOpen");
    const HINTERNET request =
        InternetOpenUrlA(session, argv[1], nullptr, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    if (request == nullptr) return Fail("InternetOpenUrl");
    const HANDLE file = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail("CreateFile");
    unsigned long long total = 0;
    for (;;) {
        DWORD n = 0;
        if (!InternetReadFile(request, buffer.data(), DWORD(buffer.size()), &n)) return Fail("InternetReadFile");
        if (n == 0) break;
        DWORD written = 0;
        if (!WriteFile(file, buffer.data(), n, &written, nullptr) || written != n) return Fail("WriteFile");
        total += n;
    }
    CloseHandle(file);
    InternetCloseHandle(request);
    InternetCloseHandle(session);
    const double elapsed = NowMs() - started;
    std::printf("floor_ms=%.1f floor_bytes=%llu read=%ld\n", elapsed, total, readBytes);
    return 0;
}
