#include "inet/http_range.h"

#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

constexpr uint64_t kLargestNumber = 0x7FFFFFFFFFFFFFFFull;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal number at `p` (at least one digit), moving `p` past
// it; false beyond kLargestNumber.
bool ReadNumber(const char*& p, const char* end, uint64_t& value) {
    const char* start = p;
    value = 0;
    for (; p < end && IsDigit(*p); ++p) {
        const uint64_t digit = uint64_t(*p - '0');
        if (value > (kLargestNumber - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return p > start;
}

// Whether `p` stands on `c`, moving past it when it does.
bool Take(const char*& p, const char* end, char c) {
    if (p >= end || *p != c) return false;
    ++p;
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int DaysInMonth(int year, int month) {
    static const unsigned char kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// 0 = Sunday (Sakamoto's method).
int DayOfWeek(int year, int month, int day) {
    static const unsigned char kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

}  // namespace

bool ParseContentRange(const std::string& value, HttpContentRange& range) {
    const char* p = value.data();
    const char* end = p + value.size();
    while (p < end && IsBlank(*p)) ++p;
    while (end > p && IsBlank(end[-1])) --end;
    if (end - p < 6 || !SameText(std::string(p, 6), "bytes ")) return false;
    p += 6;
    HttpContentRange r;
    if (!ReadNumber(p, end, r.first) || !Take(p, end, '-') || !ReadNumber(p, end, r.last) || !Take(p, end, '/'))
        return false;
    if (Take(p, end, '*')) {
        r.completeKnown = false;
    } else {
        if (!ReadNumber(p, end, r.complete)) return false;
        r.completeKnown = true;
    }
    if (p != end || r.first > r.last || (r.completeKnown && r.last >= r.complete)) return false;
    range = r;
    return true;
}

bool IsRestOfFile(const HttpContentRange& range, uint64_t from, uint64_t total) {
    return total > 0 && range.completeKnown && range.complete == total && range.first == from &&
           range.last == total - 1;
}

std::string HttpResumeHeaders(uint64_t from, const std::string& date) {
    return "Range: bytes=" + IntToStr(int64_t(from)) + "-\r\nIf-Range: " + date + "\r\n";
}

std::string HttpDateText(const HttpTime& t) {
    if (t.year < 1601 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
        t.second < 0 || t.second > 59)
        return std::string();
    static const char kDays[] = "SunMonTueWedThuFriSat";
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::string day(kDays + 3 * DayOfWeek(t.year, t.month, t.day), 3);
    const std::string month(kMonths + 3 * (t.month - 1), 3);
    return day + ", " + ZeroPadInt(t.day, 2) + " " + month + " " + ZeroPadInt(t.year, 4) + " " + ZeroPadInt(t.hour, 2) +
           ":" + ZeroPadInt(t.minute, 2) + ":" + ZeroPadInt(t.second, 2) + " GMT";
}

bool ParseHttpTempName(const std::string& target, const std::string& found, uint32_t& sum) {
    const size_t start = target.size() + 1;
    if (found.size() <= start || found.size() > start + 10 || found[start - 1] != '.' ||
        !SameText(found.substr(0, start - 1), target))
        return false;
    const char* p = found.data() + start;
    // No leading zero: the name is the one HttpTempName gives.
    if (*p == '0' && found.size() > start + 1) return false;
    uint64_t value = 0;
    if (!ReadNumber(p, found.data() + found.size(), value) || p != found.data() + found.size() ||
        value > 0xFFFFFFFFull)
        return false;
    sum = uint32_t(value);
    return true;
}

}  // namespace kv
