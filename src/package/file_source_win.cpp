#include "package/file_source.h"

#include <windows.h>

#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

class WinFileSource final : public ByteSource {
public:
    WinFileSource(FileHandle h, uint64_t size) : h_(std::move(h)), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* dst, size_t n) const override {
        if (offset >= size_) return 0;
        if (n > size_ - offset) n = size_t(size_ - offset);
        LARGE_INTEGER pos;
        pos.QuadPart = LONGLONG(offset);
        if (!::SetFilePointerEx(h_.get(), pos, nullptr, FILE_BEGIN)) return 0;
        size_t done = 0;
        while (done < n) {
            const DWORD want = DWORD(n - done > 0x10000000u ? 0x10000000u : n - done);
            DWORD got = 0;
            if (!::ReadFile(h_.get(), static_cast<char*>(dst) + done, want, &got, nullptr) || got == 0) break;
            done += got;
        }
        return done;
    }

private:
    FileHandle h_;
    uint64_t size_;
};

std::unique_ptr<ByteSource> OpenWithSharing(const std::string& path, DWORD share) {
    FileHandle h(
        ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return nullptr;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(h.get(), &size)) return nullptr;
    return std::make_unique<WinFileSource>(std::move(h), uint64_t(size.QuadPart));
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path) {
    // Deletion shared too: a download held by its writer's handle (which
    // keeps every other writer out) is read through here.
    return OpenWithSharing(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

std::unique_ptr<ByteSource> OpenHeldFileSource(const std::string& path) {
    // Readers only: the other openers of a package (its reader, the
    // unpacker, the checksum) ask for nothing more.
    return OpenWithSharing(path, FILE_SHARE_READ);
}

}  // namespace kv
