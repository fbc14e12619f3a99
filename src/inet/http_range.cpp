#include "inet/http_range.h"

#include "util/text/text_utils.h"

namespace kv {
namespace {

constexpr uint64_t kLargestNumber = 0x7FFFFFFFFFFFFFFFull;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal number at `at` (at least one digit), moving `at` past
// it; false beyond kLargestNumber.
bool ReadNumber(const std::string& text, size_t& at, uint64_t& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && IsDigit(text[at])) {
        const uint64_t digit = uint64_t(text[at] - '0');
        if (value > (kLargestNumber - digit) / 10) return false;
        value = value * 10 + digit;
        ++at;
    }
    return at > start;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday (Sakamoto's method).
int DayOfWeek(int year, int month, int day) {
    static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

std::string TwoDigits(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

}  // namespace

bool ParseContentRange(const std::string& value, HttpContentRange& range) {
    size_t begin = 0;
    size_t end = value.size();
    while (begin < end && IsBlank(value[begin])) ++begin;
    while (end > begin && IsBlank(value[end - 1])) --end;
    const std::string text = value.substr(begin, end - begin);
    static const std::string kUnit = "bytes ";
    if (text.size() < kUnit.size() || !SameText(text.substr(0, kUnit.size()), kUnit)) return false;
    size_t at = kUnit.size();
    HttpContentRange r;
    if (!ReadNumber(text, at, r.first) || at >= text.size() || text[at] != '-') return false;
    ++at;
    if (!ReadNumber(text, at, r.last) || at >= text.size() || text[at] != '/') return false;
    ++at;
    if (text.substr(at) == "*") {
        at = text.size();
    } else {
        if (!ReadNumber(text, at, r.complete)) return false;
        r.completeKnown = true;
    }
    if (at != text.size() || r.first > r.last) return false;
    if (r.completeKnown && r.last >= r.complete) return false;
    range = r;
    return true;
}

bool IsRestOfFile(const HttpContentRange& range, uint64_t from, uint64_t total) {
    return total > 0 && range.completeKnown && range.complete == total && range.first == from &&
           range.last == total - 1;
}

std::string HttpResumeHeaders(uint64_t from, const std::string& date) {
    return "Range: bytes=" + std::to_string(from) + "-\r\nIf-Range: " + date + "\r\n";
}

std::string HttpDateText(const HttpTime& t) {
    if (t.year < 1601 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
        t.second < 0 || t.second > 59)
        return std::string();
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(kDays[DayOfWeek(t.year, t.month, t.day)]) + ", " + TwoDigits(t.day) + " " +
           kMonths[t.month - 1] + " " + std::to_string(t.year) + " " + TwoDigits(t.hour) + ":" +
           TwoDigits(t.minute) + ":" + TwoDigits(t.second) + " GMT";
}

bool ParseHttpTempName(const std::string& target, const std::string& found, uint32_t& sum) {
    const size_t start = target.size() + 1;
    if (found.size() <= start || found.size() > start + 10 || !SameText(found.substr(0, start), target + "."))
        return false;
    uint64_t value = 0;
    for (size_t i = start; i < found.size(); ++i) {
        if (!IsDigit(found[i])) return false;
        value = value * 10 + uint64_t(found[i] - '0');
    }
    if (value > 0xFFFFFFFFull) return false;
    sum = uint32_t(value);
    return true;
}

}  // namespace kv
