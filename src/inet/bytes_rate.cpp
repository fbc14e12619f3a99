#include "inet/bytes_rate.h"

#include <cstdio>

#include "util/system/clock.h"
#include "util/text/text_numbers.h"

namespace kv {
namespace {

// Moves every entry one place to the front, dropping the oldest, and puts
// `value` last.
template <size_t N>
void Push(std::array<uint32_t, N>& history, uint32_t value) {
    for (size_t i = 0; i + 1 < N; ++i) history[i] = history[i + 1];
    history[N - 1] = value;
}

// The newest entries after the first one: the bytes of the reads that the
// span from the first tick to the newest one covers.
template <size_t N>
uint64_t SumAfterFirst(const std::array<uint32_t, N>& history) {
    uint64_t sum = 0;
    for (size_t i = 1; i < N; ++i) sum += history[i];
    return sum;
}

// Two decimals with '.', whatever the user's locale (the C library's
// conversion is not locale-bound here: the program never sets a locale).
std::string TwoDecimals(double value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.2f", value);
    return n > 0 && size_t(n) < sizeof text ? std::string(text, size_t(n)) : std::string();
}

}  // namespace

TBytesRate::TBytesRate(bool showKB, bool showMB) : showKB_(showKB), showMB_(showMB) { Reset(); }

TBytesRate TBytesRate::ForDownload(uint32_t total) { return TBytesRate(total > kShowKBAbove, total > kShowMBAbove); }

void TBytesRate::Reset() {
    ticks_.fill(0);
    bytes_.fill(0);
    rateText_.clear();
    lastRateTime_ = 0;
}

std::string TBytesRate::RateText(uint32_t lastChunk) { return RateText(lastChunk, TickCountMs()); }

std::string TBytesRate::RateText(uint32_t lastChunk, uint32_t nowMs) {
    Push(ticks_, nowMs);
    const uint32_t span = nowMs - ticks_[0];  // ticks wrap: unsigned difference
    Push(bytes_, lastChunk);
    const uint64_t byteSum = SumAfterFirst(bytes_);
    if (ticks_[0] != 0 && span != 0 && uint32_t(nowMs - lastRateTime_) > kRateIntervalMs) {
        lastRateTime_ = nowMs;
        rateText_ = TwoDecimals(double(byteSum) / (double(span) / 1000.0) / 1024.0);
    }
    return rateText_;
}

std::string TBytesRate::CountsText(int32_t total, int32_t done) const {
    if (showMB_) return MBText(true, 1, done) + "/" + MBText(true, 1, total) + " MB";
    if (showKB_) return KBText(true, 1, done) + "/" + KBText(true, 1, total) + " KB";
    return IntToStr(done) + "/" + IntToStr(total) + " BytesArr";
}

std::string TBytesRate::ProgressText(int32_t total, int32_t done, uint32_t lastChunk) {
    return ProgressText(total, done, lastChunk, TickCountMs());
}

std::string TBytesRate::ProgressText(int32_t total, int32_t done, uint32_t lastChunk, uint32_t nowMs) {
    std::string line = CountsText(total, done);
    const std::string rate = RateText(lastChunk, nowMs);
    if (!rate.empty()) line += "   -   " + rate + " KB/Sec";
    return line;
}

}  // namespace kv
