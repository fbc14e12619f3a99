// kvbench_extract_floor PACKAGE DESTDIR: the floor for the stub's
// extraction on this platform, a 32-bit Windows program run under the same
// Wine as the stub. It walks the package's blocks as the stub does, skips
// the header blocks, inflates each compressed block whole with the same
// zlib build into one buffer kept from entry to entry, and writes each
// file entry with the plainest calls: the block read in pieces of 64 KiB,
// the file opened (created when missing) and written at its end in one
// call, and closed. No window, no message pumping, no file dates, no progress.
// Prints "floor_ms=<ms> floor_bytes=<bytes written> entries=<n>
// largest=<bytes of the largest entry, inflated>"; the time
// runs from the trailer's reading to the last file's closing, as the
// stub's "UnCompressTime" runs over its unpacker.
#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "package/package_reader.h"
#include "util/system/clock.h"
#include "util/text/field_list.h"
#include "util/win/owners_win.h"

namespace {

// Writes of at most this size (WRITE_BYTES to try others).
constexpr DWORD kWritePiece = 65536;

int Fail(const char* what) {
    std::fprintf(stderr, "kvbench_extract_floor: %s failed (error %lu)\n", what, GetLastError());
    return 1;
}

// Reads of 64 KiB: under the emulator a piece that stays in the cache
// copies faster than one large read of the whole block.
bool ReadAt(HANDLE file, uint64_t offset, void* dst, DWORD n) {
    constexpr DWORD kPiece = 65536;
    for (DWORD done = 0; done < n;) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset + done);
        at.OffsetHigh = DWORD((offset + done) >> 32);
        const DWORD want = n - done < kPiece ? n - done : kPiece;
        DWORD got = 0;
        if (!ReadFile(file, static_cast<char*>(dst) + done, want, &got, &at) || got != want) return false;
        done += got;
    }
    return true;
}

// Inflates one zlib stream whole into `out` (its size grows by doubling
// and is kept for the next entry); the inflated length in `produced`.
bool Inflate(const unsigned char* in, size_t inSize, std::vector<unsigned char>& out, size_t& produced) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    if (out.size() < inSize * 2 + 4096) out.resize(inSize * 2 + 4096);
    z.next_in = const_cast<unsigned char*>(in);
    z.avail_in = uInt(inSize);
    int rc = Z_OK;
    produced = 0;
    while (rc == Z_OK) {
        if (produced == out.size()) out.resize(out.size() * 2);
        z.next_out = out.data() + produced;
        z.avail_out = uInt(out.size() - produced);
        const uInt offered = z.avail_out;
        rc = inflate(&z, Z_NO_FLUSH);
        produced += offered - z.avail_out;
        if (rc == Z_BUF_ERROR && z.avail_out == 0) rc = Z_OK;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

bool Append(const std::string& path, const unsigned char* data, DWORD size, DWORD piece) {
    kv::FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    bool ok = SetFilePointer(file.get(), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
    for (DWORD done = 0; ok && done < size;) {
        const DWORD want = size - done < piece ? size - done : piece;
        DWORD written = 0;
        ok = WriteFile(file.get(), data + done, want, &written, nullptr) && written == want;
        done += want;
    }
    return file.close() && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kvbench_extract_floor PACKAGE DESTDIR [WRITE_BYTES]\n");
        return 2;
    }
    const DWORD piece = argc == 4 ? DWORD(std::strtoul(argv[3], nullptr, 10)) : kWritePiece;
    if (piece == 0) return Fail("the write size");
    const std::string dest = argv[2];
    const int64_t started = kv::MillisecondsNow();
    kv::TPackTrailer trailer;
    if (!kv::ReadTrailer(argv[1], trailer) || trailer.Magic != kv::kPackMagic) return Fail("reading the trailer");
    kv::FileHandle package(
        CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!package) return Fail("opening the package");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(package.get(), &size)) return Fail("GetFileSizeEx");
    const uint64_t end = uint64_t(size.QuadPart);
    uint64_t pos = trailer.PackageStart;
    uint64_t written = 0;
    size_t largest = 0;
    unsigned block = 0, entries = 0;
    std::vector<unsigned char> raw, inflated;
    while (end - pos > kv::kTrailerRecordSize) {
        unsigned char word[4];
        if (!ReadAt(package.get(), pos, word, 4)) return Fail("reading a length");
        int32_t n = 0;
        std::memcpy(&n, word, 4);
        const uint32_t m = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
        if (m > end - pos - 4) return Fail("a block past the end");
        if (raw.size() < m) raw.resize(m);
        if (m != 0 && !ReadAt(package.get(), pos + 4, raw.data(), m)) return Fail("reading a block");
        pos += 4 + uint64_t(m);
        if (++block <= trailer.HeaderCount) continue;
        const unsigned char* entry = raw.data();
        size_t length = m;
        if (n > 0) {
            if (!Inflate(raw.data(), m, inflated, length)) return Fail("inflating a block");
            entry = inflated.data();
        }
        if (length > largest) largest = length;
        const unsigned char* zero = static_cast<const unsigned char*>(std::memchr(entry, 0, length));
        if (zero == nullptr || zero == entry) continue;
        const std::string header(reinterpret_cast<const char*>(entry), size_t(zero - entry));
        std::string name = kv::FieldList::Get(header, 0);
        name = name.substr(0, name.find('*'));
        const DWORD contentSize = DWORD(length - size_t(zero + 1 - entry));
        if (!Append(dest + "\\" + name, zero + 1, contentSize, piece)) return Fail("writing a file");
        written += contentSize;
        ++entries;
    }
    package.close();
    const long long elapsed = kv::MillisecondsNow() - started;
    std::printf("floor_ms=%lld floor_bytes=%llu entries=%u largest=%lu\n", elapsed,
                (unsigned long long)written, entries, (unsigned long)largest);
    return 0;
}
