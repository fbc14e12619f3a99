/*
 * Parses and builds the text of ranged requests and answers without any network. ParseContentRange
 * walks a trimmed value with the cursor helpers ReadNumber, Take and IsBytesUnit, and checks the
 * range's order only once every field is read; IsRestOfFile then compares the result with what is
 * held. HttpDateText checks a calendar time before passing it to the seconds-based overload, and
 * ParseHttpTempName reads back the sum that HttpTempName put in a name.
 */
#include "inet/http_range.h"

#include "inet/http_date.h"
#include "util/text/text_dates.h"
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
        // The test keeps value * 10 + digit within kLargestNumber without ever computing a product
        // that overflows.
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

// "bytes " at `p`, its letters in either case, compared in place.
bool IsBytesUnit(const char* p) {
    static const char kUnit[] = "BYTES ";
    for (size_t i = 0; i + 1 < sizeof kUnit; ++i) {
        // Only lowercase letters are folded; the caller has already checked that six characters
        // are there to read.
        const char c = p[i] >= 'a' && p[i] <= 'z' ? char(p[i] - 32) : p[i];
        if (c != kUnit[i]) return false;
    }
    return true;
}

}  // namespace

bool ParseContentRange(const std::string& value, HttpContentRange& range) {
    const char* p = value.data();
    const char* end = p + value.size();
    while (p < end && IsBlank(*p)) ++p;
    while (end > p && IsBlank(end[-1])) --end;
    if (end - p < 6 || !IsBytesUnit(p)) return false;
    // The unit's single blank is one of the six, so a second blank before the number fails.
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
    // Trailing text fails, and "bytes 0-99/100" passes while "bytes 0-100/100" does not.
    if (p != end || r.first > r.last || (r.completeKnown && r.last >= r.complete)) return false;
    range = r;
    return true;
}

bool IsRestOfFile(const HttpContentRange& range, uint64_t from, uint64_t total) {
    // Checking total first keeps total - 1 from wrapping when total is 0.
    return total > 0 && range.completeKnown && range.complete == total && range.first == from &&
           range.last == total - 1;
}

std::string HttpResumeHeaders(uint64_t from, const std::string& date) {
    // From 1000 this gives "Range: bytes=1000-" followed by the If-Range line with the date as
    // given.
    return Concat({"Range: bytes=", IntToStr(int64_t(from)), "-\r\nIf-Range: ", date, "\r\n"});
}

std::string HttpDateText(const HttpTime& t) {
    if (t.year < 1601 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
        t.second < 0 || t.second > 59)
        return std::string();
    return HttpDateText(UnixSecondsOf(t.year, t.month, t.day, t.hour, t.minute, t.second));
}

bool ParseHttpTempName(const std::string& target, const std::string& found, uint32_t& sum) {
    const size_t start = target.size() + 1;
    // For the target "a.zip" the dot must sit at index 5, with 1 to 10 characters after it, as in
    // "a.zip.4096".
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
