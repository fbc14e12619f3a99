/*
 * POSIX half of the run log: an append-mode file write, the local wall clock and a short numeric
 * thread id, which the portable formatter builds each line from.
 */
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

#include "util/trace/run_log.h"

namespace kv {

bool AppendLogFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // True only when both the open and the write succeeded, since a failed open leaves the stream
    // failed too.
    return bool(out);
}

LogClock LocalClockNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

uint32_t CurrentThreadId() {
    // Reduced modulo 100000 so the id never has more than five digits, the width FormatLogLine
    // right-aligns it to.
    return uint32_t(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000u);
}

}  // namespace kv
