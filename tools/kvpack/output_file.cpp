/*
 * Gives the builder and the signing commands two ways to write files. A TempOutput writes to
 * finalPath + ".kvpack-tmp", counts the bytes appended so that PatchAt can refuse anything past
 * the end, and moves the file into place only in Commit; its destructor closes the file and
 * deletes the temporary one unless Commit succeeded. The expected order is Open, then any Write,
 * PatchAt and Flush calls, then Commit, or no Commit at all to discard everything. WriteNewFile
 * instead creates its path exclusively, so an existing file is reported as an error rather than
 * replaced.
 */
#include "kvpack/output_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kv::pack {
namespace {

// A 64-bit seek, so offsets past 2 GiB work: _fseeki64 on Windows, fseeko elsewhere.
bool Seek(std::FILE* f, uint64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<long long>(offset), whence) == 0;
#else
    return fseeko(f, off_t(offset), whence) == 0;
#endif
}

// Reads errno as it is now, so it has to be called right after the call that failed.
std::string Reason() { return std::strerror(errno); }

}  // namespace

TempOutput::TempOutput(std::string finalPath)
    : finalPath_(std::move(finalPath)), tempPath_(finalPath_ + ".kvpack-tmp") {}

TempOutput::~TempOutput() {
    if (file_ != nullptr) std::fclose(file_);
    // Runs even when Open failed or the rename failed; an error from std::remove is ignored.
    if (!committed_) std::remove(tempPath_.c_str());
}

bool TempOutput::Open(std::string& error) {
    // "wb" truncates a temporary file left over by an earlier run.
    file_ = std::fopen(tempPath_.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot create " + tempPath_ + ": " + Reason();
        return false;
    }
    size_ = 0;
    return true;
}

bool TempOutput::Write(const void* data, size_t n, std::string& error) {
    if (n == 0) return true;
    // On a short write size_ is not advanced, so Size() counts only the bytes fwrite confirmed.
    if (file_ == nullptr || std::fwrite(data, 1, n, file_) != n) {
        error = "cannot write " + tempPath_ + ": " + Reason();
        return false;
    }
    size_ += n;
    return true;
}

bool TempOutput::PatchAt(uint64_t offset, const void* data, size_t n, std::string& error) {
    // The offset + n > size_ test keeps patches inside what has been written; the seek back to the
    // end afterwards makes the next Write append again.
    if (file_ == nullptr || offset + n > size_ || !Seek(file_, offset, SEEK_SET) ||
        std::fwrite(data, 1, n, file_) != n || !Seek(file_, 0, SEEK_END)) {
        error = "cannot update " + tempPath_ + ": " + Reason();
        return false;
    }
    return true;
}

bool TempOutput::Flush(std::string& error) {
    if (file_ == nullptr || std::fflush(file_) != 0) {
        error = "cannot write " + tempPath_ + ": " + Reason();
        return false;
    }
    return true;
}

bool TempOutput::Close(std::string& error) {
    if (file_ == nullptr) return true;
    // file_ is cleared even when fclose fails, so neither a second Close nor the destructor closes
    // the same stream twice.
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok) error = "cannot write " + tempPath_ + ": " + Reason();
    return ok;
}

bool TempOutput::Commit(std::string& error) {
    if (!Close(error)) return false;
#ifdef _WIN32
    // MOVEFILE_REPLACE_EXISTING is needed because a plain rename on Windows fails when the target
    // exists; POSIX rename replaces the target itself.
    const bool ok = MoveFileExA(tempPath_.c_str(), finalPath_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) error = "cannot rename " + tempPath_ + " to " + finalPath_ + ": error " + std::to_string(GetLastError());
#else
    const bool ok = std::rename(tempPath_.c_str(), finalPath_.c_str()) == 0;
    if (!ok) error = "cannot rename " + tempPath_ + " to " + finalPath_ + ": " + Reason();
#endif
    // Set only on success; after a failed rename the destructor deletes the temporary file.
    committed_ = ok;
    return ok;
}

bool WriteNewFile(const std::string& path, const std::string& bytes, bool ownerOnly, std::string& error) {
#ifdef _WIN32
    (void)ownerOnly;
    // CREATE_NEW fails with ERROR_FILE_EXISTS when the path exists, and a share mode of 0 keeps
    // others from opening the file while it is written.
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = code == ERROR_FILE_EXISTS ? path + " exists already; it is not replaced"
                                          : "cannot create " + path + ": error " + std::to_string(code);
        return false;
    }
    DWORD written = 0;
    // The bytes are counted as written only when one WriteFile call reports the full length.
    const bool wrote = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) != 0 &&
                       written == bytes.size();
    const bool closed = CloseHandle(h) != 0;
    if (!wrote || !closed) {
        error = "cannot write " + path + ": error " + std::to_string(GetLastError());
        DeleteFileA(path.c_str());
        return false;
    }
    return true;
#else
    // O_EXCL makes creation fail with EEXIST when the path exists; the 0600 or 0644 mode is
    // further narrowed by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0644);
    if (fd < 0) {
        error = errno == EEXIST ? path + " exists already; it is not replaced" : "cannot create " + path + ": " + Reason();
        return false;
    }
    size_t done = 0;
    // Retries after EINTR and keeps going after partial writes; a zero or negative result that is
    // not EINTR ends the loop with the file incomplete.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool closed = ::close(fd) == 0;
    // An incomplete or badly closed file is unlinked, so no partial key file is left behind.
    if (done != bytes.size() || !closed) {
        error = "cannot write " + path + ": " + Reason();
        ::unlink(path.c_str());
        return false;
    }
    return true;
#endif
}

}  // namespace kv::pack
