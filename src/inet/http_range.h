#pragma once
// What a resumed download says and checks, without the network: the
// Content-Range of a 206 answer, the request's Range and If-Range lines,
// the HTTP date those carry, and which leftover name a partial file has.
#include <cstdint>
#include <string>

namespace kv {

// A Content-Range value "bytes FIRST-LAST/COMPLETE" (COMPLETE may be "*":
// unknown). The unit is matched without regard to case, blanks around the
// value are allowed, nothing else is: no sign, no blank inside a number,
// no number beyond 2^63 - 1, FIRST <= LAST, and LAST < COMPLETE when
// COMPLETE is known. The unsatisfied form "bytes */N" is not a range.
struct HttpContentRange {
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t complete = 0;
    bool completeKnown = false;
};
bool ParseContentRange(const std::string& value, HttpContentRange& range);

// Whether a 206 answer with `range` is the rest of a file of `total` bytes
// of which the first `from` are here: it starts at `from`, ends with the
// last byte, and says the file has `total` bytes.
bool IsRestOfFile(const HttpContentRange& range, uint64_t from, uint64_t total);

// The request lines asking for the bytes from `from` on, if the file is
// still the one last modified at `date` (an HTTP date):
// "Range: bytes=FROM-\r\nIf-Range: DATE\r\n".
std::string HttpResumeHeaders(uint64_t from, const std::string& date);

// A time in the form of HTTP dates: "Sun, 06 Nov 1994 08:49:37 GMT"
// (the day of the week worked out from the date). Empty for a date
// outside 1601..9999 or a field out of its range.
struct HttpTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..days of that month
    int hour = 0;
    int minute = 0;
    int second = 0;  // 0..59
};
std::string HttpDateText(const HttpTime& time);

// The stamp sum of a partial file named by HttpTempName for `target` (the
// same name without folder): the target's name, a dot and 1 to 10 decimal
// digits of a 32-bit number without a leading zero, ignoring case of the
// name. False for any
// other name (a leftover that is no partial file of this scheme).
bool ParseHttpTempName(const std::string& target, const std::string& found, uint32_t& sum);

}  // namespace kv
