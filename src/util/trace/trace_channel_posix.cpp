// Native half of the trace channel: a replaceable sink instead of the
// viewer window, and the debug file written with POSIX calls.
#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <utility>

#include "util/trace/trace_channel.h"
#include "util/trace/trace_channel_posix.h"

namespace kv {
namespace {

// A function-local static exists on first call regardless of static initialisation order; it must
// be recursive because TraceLine holds the lock while TraceWrite takes it again.
std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
}

// Empty by default, in which case TraceSendChunk drops every chunk.
std::function<void(std::string_view)>& Sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

// Nothing to install natively: the lock and the sink are created on first use.
void TraceStartup() {}

void TraceLockEnter() { Lock().lock(); }
void TraceLockLeave() { Lock().unlock(); }

void SetTraceSinkForTests(std::function<void(std::string_view)> sink) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    Sink() = std::move(sink);
}

// The chunk sender calls this with the trace lock held, the same lock SetTraceSinkForTests takes,
// so the sink cannot change mid-call.
void TraceSendChunk(std::string_view chunk) {
    if (Sink()) Sink()(chunk);
}

bool AppendDebugFile(const std::string& path, const std::string& text) {
    // O_APPEND puts every write at the current end even if another writer appended meanwhile; 0644
    // applies only when the file is created.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.get() < 0) return false;
    size_t done = 0;
    // write may take fewer bytes than asked, so this loops until all are out; a zero or negative
    // return ends with false.
    while (done < text.size()) {
        const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

const std::string& ProcessIdText() {
    static const std::string text = std::to_string(getpid());
    return text;
}

}  // namespace kv
