/*
 * Converts time values (a double counting days since 30 December 1899, its fraction the time of
 * day) into calendar fields and back, and prints them as date and timestamp texts. EncodeDateTime
 * checks every field, then adds the day count from DayValueFromCivil to the day fraction.
 * DecodeDateTime splits a value into whole days and rounded milliseconds and gets the date from
 * CivilFromDayValue. The three text builders go through DecodeOrNow, so each reads the clock for
 * TimeNow and returns an empty text for a value outside years 1 to 9999.
 */
#include "util/text/text_dates.h"

#include <cmath>
#include <cstdio>

#include "util/system/clock.h"
#include "util/text/field_list.h"
#include "util/text/locale_seps.h"
#include "util/text/text_numbers.h"

namespace kv {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// Only a value exactly equal to TimeNow reads the clock; every other value, negative ones
// included, is decoded as given.
bool DecodeOrNow(double t, DateTimeParts& parts) {
    return DecodeDateTime(t == TimeNow ? NowValue() : t, parts);
}

std::string TimeOfDayText(const DateTimeParts& p) {
    const char sep = LocaleTimeSeparator();
    return ZeroPadInt(p.hour, 2) + sep + ZeroPadInt(p.minute, 2) + sep + ZeroPadInt(p.second, 2);
}

}  // namespace

// month must be 1..12 because it indexes kDays directly; February gets 29 by the Gregorian rule,
// so 1900 has 28 days and 2000 has 29.
int DaysInMonth(int64_t year, int month) {
    static const unsigned char kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || msec < 0 || msec > 999)
        return 0;
    const double date = double(DayValueFromCivil(year, month, day));
    const double time =
        double((int64_t(hour) * 3600 + minute * 60 + second) * 1000 + msec) / double(kMsPerDay);
    // Before day 0 the fraction still counts forward from midnight, so it
    // makes the value more negative.
    return date >= 0 ? date + time : date - time;
}

bool DecodeDateTime(double t, DateTimeParts& parts) {
    // Outside 0001-01-01 .. 9999-12-31 (and NaN) nothing is printed.
    if (!(t > -693594.0 && t < 2958466.0)) return false;
    int64_t days = int64_t(t);  // toward zero
    // The fraction is taken without its sign and rounded to whole milliseconds; a fraction that
    // rounds to a full day is carried into the day count, so the hour never reaches 24.
    int64_t ms = std::llround(std::fabs(t - double(days)) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++days;
    }
    DateTimeParts p;
    int64_t year = 0;
    CivilFromDayValue(days, year, p.month, p.day);
    p.year = int(year);
    if (p.year < 1 || p.year > 9999) return false;
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    parts = p;
    return true;
}

namespace {

std::string DateTextOf(const DateTimeParts& p) {
    static const char kMonths[] = "||JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC|";
    return ZeroPadInt(p.day, 2) + '-' + FieldList::Get(kMonths, p.month) + '-' + ZeroPadInt(p.year, 4);
}

}  // namespace

std::string DateText(double t) {
    DateTimeParts p;
    return DecodeOrNow(t, p) ? DateTextOf(p) : std::string();
}

std::string DateTimeText(const std::string& separator, double t) {
    // Decoded once so that date and time come from the same instant.
    DateTimeParts p;
    if (!DecodeOrNow(t, p)) return std::string();
    return DateTextOf(p) + separator + TimeOfDayText(p);
}

std::string TimestampText(bool longYear, double t) {
    DateTimeParts p;
    if (!DecodeOrNow(t, p)) return std::string();
    const char sep = LocaleDateSeparator();
    const std::string year = longYear ? ZeroPadInt(p.year, 4) : ZeroPadInt(p.year % 100, 2);
    return ZeroPadInt(p.day, 2) + sep + ZeroPadInt(p.month, 2) + sep + year + ' ' + TimeOfDayText(p);
}

namespace {

// Days from 1 March of year 0 (proleptic Gregorian) to 30 December 1899.
constexpr int64_t kEpochShift = 693899;

// Division that rounds toward minus infinity, which the era step needs for counts before 1 March
// of year 0: FloorDiv(-1, 400) is -1 where -1 / 400 is 0, and FloorDiv(7, 2) stays 3.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// The usual era-based conversions, counting from 1 March of year 0.
void CivilFromDayValue(int64_t days, int64_t& year, int& month, int& day) {
    // Day 0 traced: z = 693899, era = 4, doe = 109511, yoe = 299, doy = 304, mp = 9, giving day
    // 30, month 12 and year 299 + 1600 = 1899. Months count from March (mp 0), so January and
    // February are moved into the next year.
    const int64_t z = days + kEpochShift;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

// The inverse walk, for 1 January 1900: year becomes 1899 in the March-based count, era 4, yoe
// 299, mp 10, doy 306, doe 109513, and 4 * 146097 + 109513 - 693899 = 2.
int64_t DayValueFromCivil(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(year, 400);
    const int64_t yoe = year - era * 400;
    const int64_t mp = month > 2 ? month - 3 : month + 9;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - kEpochShift;
}

}  // namespace kv
