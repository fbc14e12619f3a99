#pragma once
// The date form of HTTP header values (Retry-After, Last-Modified, Date):
// portable, for texts that come from any server.
#include <cstdint>
#include <string>

namespace kv {

// Reads an HTTP date in any of its three forms, exactly as written (the
// names are case-sensitive, the zone is "GMT", single blanks):
//   "Sun, 06 Nov 1994 08:49:37 GMT"    the preferred form
//   "Sunday, 06-Nov-94 08:49:37 GMT"   the obsolete form with a two-digit year
//   "Sun Nov  6 08:49:37 1994"         the C library's form
// The day name must be the date's own and the year within 1 to 9999; the
// second may be 60 (a leap second, read as 59). A two-digit year is the
// latest year with those digits that is not more than 50 years after
// `nowUnix`. True with
// `unixSeconds` (seconds since 1 January 1970, UTC) set; false for any
// other text, which leaves it alone.
bool ParseHttpDate(const std::string& text, int64_t nowUnix, int64_t& unixSeconds);

// Seconds since 1970 (UTC) of a date and time of the proleptic Gregorian
// calendar, its fields within their ranges.
int64_t UnixSecondsOf(int64_t year, int month, int day, int hour, int minute, int second);

// The preferred form of a time (seconds since 1970, UTC), for years
// 1 to 9999; empty outside them.
std::string HttpDateText(int64_t unixSeconds);

}  // namespace kv
