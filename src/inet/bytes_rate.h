#pragma once
// The progress line of a download: the byte counts of the transfer in
// bytes, KB or MB, followed by the transfer rate over the last reads once
// there is one (e.g. "1,234.5/10,240.0 KB   -   87.31 KB/Sec").
#include <array>
#include <cstdint>
#include <string>

namespace kv {

class TBytesRate {
public:
    // How many reads the histories keep; the rate covers the newest four.
    static constexpr int kHistory = 5;
    // The rate text changes at most this often.
    static constexpr uint32_t kRateIntervalMs = 500;

    // A download shows its counts in KB when its total is above the first
    // and in MB when it is above the second.
    static constexpr uint32_t kShowKBAbove = 102400;
    static constexpr uint32_t kShowMBAbove = 10485760;

    // Counts in MB with `showMB`, else in KB with `showKB`, else in bytes.
    TBytesRate(bool showKB, bool showMB);
    // The units for a download of `total` bytes, compared unsigned: the
    // 4294967295 of an absent length shows in MB.
    static TBytesRate ForDownload(uint32_t total);

    // Forgets every read and the rate.
    void Reset();

    // The line for one read of a transfer of `total` bytes of which `done`
    // have arrived, the last read having delivered `lastChunk`: "done/total"
    // in the chosen unit, then "   -   " and the rate in "KB/Sec" once
    // RateText has one. The counts are taken as signed 32-bit values, so
    // the 4294967295 of an absent length shows as -1 (-0.0 in KB or MB).
    // Records the read at the system's tick.
    std::string ProgressText(int32_t total, int32_t done, uint32_t lastChunk);
    // The same with the read recorded at the tick `nowMs`.
    std::string ProgressText(int32_t total, int32_t done, uint32_t lastChunk, uint32_t nowMs);

    // The line for `done` of `total` bytes as ProgressText words it, with
    // the rate as last computed; records nothing.
    std::string LineWithLastRate(int32_t total, int32_t done) const;

    // Records one read of `lastChunk` bytes at the system's tick and returns
    // the rate in KB per second over the newest four reads, with two
    // decimals and '.' ("87.31"); empty until five reads have been
    // recorded. The text is recomputed only when more than 500 ms have
    // passed since it last was, and kept when the four reads took no time.
    std::string RateText(uint32_t lastChunk);
    // The same with the read recorded at the tick `nowMs`.
    std::string RateText(uint32_t lastChunk, uint32_t nowMs);

private:
    using History = std::array<uint32_t, kHistory>;

    std::string CountsText(int32_t total, int32_t done) const;

    History ticks_{};  // tick of each of the last reads, oldest first; [0] == 0: fewer than five
    History bytes_{};  // bytes of each of the last reads, oldest first
    bool showKB_ = false;
    bool showMB_ = false;
    std::string rateText_;
    uint32_t lastRateTime_ = 0;  // tick of the last rate computation
};

}  // namespace kv
