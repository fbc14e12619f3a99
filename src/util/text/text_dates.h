#pragma once
// Dates and times as texts.
#include <cstdint>
#include <string>

namespace kv {

// A time value counts days since 30 December 1899; its fraction is the
// time of day (for dates before then the fraction still counts forward
// from midnight). A value of exactly -1 stands for "now" (local time,
// NowValue in util/system/clock.h).

constexpr double TimeNow = -1.0;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// The proleptic Gregorian date of a whole day count since 30 December
// 1899 (the time value's days), for any count whose year fits; and back.
void CivilFromDayValue(int64_t days, int64_t& year, int& month, int& day);
int64_t DayValueFromCivil(int64_t year, int month, int day);
// The days of `month` (1..12) of `year` in the proleptic Gregorian
// calendar.
int DaysInMonth(int64_t year, int month);

// 0 when a field is out of range (years 1..9999).
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int msec = 0);
// False for values outside years 1..9999 (and NaN).
bool DecodeDateTime(double t, DateTimeParts& parts);
// "09-DEC-2026"; empty for an unreadable time value.
std::string DateText(double t);
// DateText + separator + "HH:NN:SS" (':' = locale time separator).
std::string DateTimeText(const std::string& separator, double t);
// "dd/mm/yy HH:NN:SS" ("yyyy" with `longYear`), '/' and ':' as the
// locale's date and time separators.
std::string TimestampText(bool longYear, double t);

}  // namespace kv
