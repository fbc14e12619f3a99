#include "inet/bytes_rate.h"

#include "util/system/clock.h"
#include "util/text/exact_decimal.h"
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

// Two decimals with '.', whatever the user's locale; empty when longer
// than 63 characters, as it always was.
std::string TwoDecimals(double value) {
    const std::string text = FixedPointText(value, 2);
    return text.size() < 64 ? text : std::string();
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

std::string TBytesRate::LineWithLastRate(int32_t total, int32_t done) const {
    std::string line = CountsText(total, done);
    if (!rateText_.empty()) line += "   -   " + rateText_ + " KB/Sec";
    return line;
}

std::string TBytesRate::ProgressText(int32_t total, int32_t done, uint32_t lastChunk) {
    return ProgressText(total, done, lastChunk, TickCountMs());
}

std::string TBytesRate::ProgressText(int32_t total, int32_t done, uint32_t lastChunk, uint32_t nowMs) {
    RateText(lastChunk, nowMs);
    return LineWithLastRate(total, done);
}

}  // namespace kv
